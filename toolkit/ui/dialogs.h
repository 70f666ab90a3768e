#pragma once
// The toolkit's message box and input box. Texts are code page 936 byte strings.
#include <windows.h>

#include <string>

namespace tk {

// Results of MessageBox.
enum : int { kOk = 0, kCancel = 1, kAbort = 2, kRetry = 3, kIgnore = 4, kYes = 5, kNo = 6 };

// Modal message box (type as MessageBoxA's: 16 stop + OK, 33 question + OK/Cancel,
// 36 question + Yes/No, ...). Without an owner it is task-modal.
int MessageBox(const std::string& text, UINT type, const std::string& title, HWND owner);

// Modal input box owned by the active window. On OK stores the typed text in `value` and
// returns true; on Cancel (or Esc, or the close box) leaves it and returns false.
// Modes: 1 text, 2 whole numbers, 3 numbers with a decimal point, 4 hidden (password).
bool InputBox(const std::string& prompt, const std::string& title, const std::string& initial, std::string& value,
              int mode = 1);

// Ids of the input box's controls (for the test driver).
enum : int { kInputPromptId = 200, kInputEditId = 201 };

}  // namespace tk
