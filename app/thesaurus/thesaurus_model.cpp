#include "app/thesaurus/thesaurus_model.h"

#include "app/thesaurus/store.h"
#include "toolkit/files.h"

namespace app {

namespace {

const char kReplyKey[] = "回答";

}  // namespace

RowChange DiffRows(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  RowChange change;
  size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
    ++tail;
  change.first = head;
  change.removed = before.size() - head - tail;
  change.inserted.assign(after.begin() + static_cast<std::ptrdiff_t>(head),
                         after.end() - static_cast<std::ptrdiff_t>(tail));
  return change;
}

void ApplyRowChange(std::vector<std::string>& rows, const RowChange& change) {
  auto at = rows.begin() + static_cast<std::ptrdiff_t>(change.first);
  at = rows.erase(at, at + static_cast<std::ptrdiff_t>(change.removed));
  rows.insert(at, change.inserted.begin(), change.inserted.end());
}

void Thesaurus::Load(const std::string& path) {
  path_ = path;
  committed_.clear();
  readable_ = tk::IsBlank(path) || tk::ReadExistingFile(path, &committed_);
  ini_ = tk::IniFile(committed_);
  keywords_ = KeywordsOfBytes(committed_);
}

std::string Thesaurus::ReplyValue(const std::string& storedKeyword) const {
  if (tk::IsBlank(storedKeyword)) return {};
  return ini_.Value(storedKeyword, kReplyKey);
}

std::vector<std::string> Thesaurus::Replies(const std::string& storedKeyword) const {
  return SplitReplies(ReplyValue(storedKeyword));
}

tk::SaveResult Thesaurus::Commit(RowChange* change) {
  std::string bytes = ini_.Bytes();
  tk::SaveResult saved = tk::SaveFileAtomically(path_, bytes, replace_);
  if (!saved) {
    ini_ = tk::IniFile(committed_);
    return saved;
  }
  committed_ = std::move(bytes);
  std::vector<std::string> keywords = KeywordsOfBytes(committed_);
  RowChange rows = DiffRows(keywords_, keywords);
  keywords_ = std::move(keywords);
  if (change) *change = std::move(rows);
  return saved;
}

tk::SaveResult Thesaurus::SaveEntry(const std::string& typedKeyword, const std::vector<std::string>& replies,
                                    RowChange* change) {
  if (tk::IsBlank(path_)) return {tk::SaveFailure::BlankPath, 0};
  if (!readable_) return {tk::SaveFailure::Unreadable, 0};
  ini_.SetValue(EscapeKeyword(typedKeyword), kReplyKey, JoinReplies(replies));
  return Commit(change);
}

tk::SaveResult Thesaurus::DeleteEntry(const std::string& storedKeyword, RowChange* change) {
  if (tk::IsBlank(path_)) return {tk::SaveFailure::BlankPath, 0};
  if (!readable_) return {tk::SaveFailure::Unreadable, 0};
  if (!ini_.DeleteSection(storedKeyword)) {
    if (change) *change = RowChange();
    return {};
  }
  return Commit(change);
}

Thesaurus& LoadedThesaurus() {
  static Thesaurus thesaurus;
  return thesaurus;
}

std::string ReplyText(const std::string& storedKeyword, size_t index) {
  std::vector<std::string> replies = LoadedThesaurus().Replies(storedKeyword);
  return index < replies.size() ? replies[index] : std::string();
}

}  // namespace app
