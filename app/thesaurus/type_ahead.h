#pragma once
// Type-ahead in a list, as Explorer's lists do it: typed characters build a prefix, and the
// next row that begins with it is selected; after a second without typing the prefix starts
// afresh. Texts are code page 936; letters match without regard to case.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr DWORD kTypeAheadResetMs = 1000;

struct TypeAhead {
  std::string prefix;
  DWORD lastTyped = 0;
  std::string pendingLead;  // the lead byte of a double-byte character typed in two messages
};

// Takes one typed character (one or two bytes) at time `now` and returns the row to select:
// a fresh one-character prefix (or one character typed over and over) moves on from the row
// after `current`, a longer prefix searches from `current` itself; -1 when no row matches.
int TypeAheadRow(TypeAhead& state, const std::string& character, DWORD now, int current,
                 const std::vector<std::string>& rows);
int TypeAheadRow(TypeAhead& state, const std::string& character, DWORD now, int current,
                 const std::vector<std::string_view>& rows);

// Feeds one byte of a WM_CHAR message; returns the whole character once it is complete
// (a lead byte waits for its trail byte), otherwise an empty text.
std::string CharacterOfByte(TypeAhead& state, unsigned char byte);

}  // namespace app
