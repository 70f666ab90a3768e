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
// The same with a text in UTF-16, for texts that name a path (any character of it shows).
int MessageBox(const std::wstring& text, UINT type, const std::string& title, HWND owner);

// Modal input box owned by `owner`. On OK stores the typed text in `value` and returns true;
// on Cancel (or Esc, or the close box) leaves it and returns false.
// Modes: 1 text, 2 whole numbers, 3 numbers with a decimal point, 4 hidden (password).
bool InputBox(HWND owner, const std::string& prompt, const std::string& title, const std::string& initial, std::string& value,
              int mode = 1);

// The system's Open or Save As dialog. `filter` holds pairs of a description and patterns,
// each part ended by "|" ("CSV 文件 (*.csv)|*.csv|所有文件|*.*|"); `extension` (without the
// dot) is added to a typed name that has none. True and the chosen path when the user chose
// one; a Save As dialog asks before a file is replaced. When the system's dialogs cannot be
// loaded, a message box says so and the answer is false.
bool ChooseFile(HWND owner, bool save, const std::string& title, const std::string& filter,
                const std::string& extension, const std::wstring& suggested, std::wstring* path);

// Ids of the input box's controls (for the test driver).
enum : int { kInputPromptId = 200, kInputEditId = 201 };

}  // namespace tk
