#include "app/thesaurus/type_ahead.h"

#include "toolkit/base/text.h"

namespace app {

namespace {

char Folded(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

// A prefix is whole characters and rows start at a character, so a byte comparison finds
// exactly the rows that begin with the typed characters.
bool BeginsWith(std::string_view row, const std::string& prefix) {
  if (row.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Folded(row[i]) != Folded(prefix[i])) return false;
  return true;
}

template <typename Rows>
int FindFrom(const Rows& rows, const std::string& prefix, int start) {
  const int count = static_cast<int>(rows.size());
  for (int k = 0; k < count; ++k) {
    int row = ((start + k) % count + count) % count;
    if (BeginsWith(rows[static_cast<size_t>(row)], prefix)) return row;
  }
  return -1;
}

bool IsRepeatOf(const std::string& prefix, const std::string& character) {
  if (character.empty() || prefix.size() % character.size() != 0) return false;
  for (size_t i = 0; i < prefix.size(); i += character.size())
    if (prefix.compare(i, character.size(), character) != 0) return false;
  return true;
}

template <typename Rows>
int RowOf(TypeAhead& state, const std::string& character, DWORD now, int current, const Rows& rows) {
  if (character.empty()) return -1;
  if (state.prefix.empty() || now - state.lastTyped > kTypeAheadResetMs) state.prefix.clear();
  state.lastTyped = now;
  state.prefix += character;
  if (rows.empty()) return -1;
  if (state.prefix.size() == character.size()) return FindFrom(rows, state.prefix, current + 1);
  int row = FindFrom(rows, state.prefix, current < 0 ? 0 : current);
  // "aaa" with no row beginning so: step through the rows beginning with "a", as Explorer does.
  if (row < 0 && IsRepeatOf(state.prefix, character)) row = FindFrom(rows, character, current + 1);
  return row;
}

}  // namespace

int TypeAheadRow(TypeAhead& state, const std::string& character, DWORD now, int current,
                 const std::vector<std::string>& rows) {
  return RowOf(state, character, now, current, rows);
}

int TypeAheadRow(TypeAhead& state, const std::string& character, DWORD now, int current,
                 const std::vector<std::string_view>& rows) {
  return RowOf(state, character, now, current, rows);
}

std::string CharacterOfByte(TypeAhead& state, unsigned char byte) {
  if (!state.pendingLead.empty()) {
    std::string character = state.pendingLead + static_cast<char>(byte);
    state.pendingLead.clear();
    return character;
  }
  if (tk::IsLeadByte936(byte)) {
    state.pendingLead.assign(1, static_cast<char>(byte));
    return {};
  }
  return std::string(1, static_cast<char>(byte));
}

}  // namespace app
