#include "app/thesaurus/thesaurus_model.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "app/thesaurus/foreign_encoding.h"
#include "app/thesaurus/store.h"
#include "toolkit/base/files.h"
#include "toolkit/base/handle.h"
#include "toolkit/base/text.h"

namespace app {

namespace {

const char kReplyKey[] = "回答";

}  // namespace

std::vector<std::string> CopyRows(const KeywordRows& rows) { return {rows.begin(), rows.end()}; }

void ApplyRowChange(std::vector<std::string>& rows, const RowChange& change) {
  auto at = rows.begin() + static_cast<std::ptrdiff_t>(change.first);
  at = rows.erase(at, at + static_cast<std::ptrdiff_t>(change.removed));
  rows.insert(at, change.inserted.begin(), change.inserted.end());
}

namespace {

bool HasLoneCr(std::string_view bytes) {
  for (size_t at = bytes.find('\r'); at != std::string::npos; at = bytes.find('\r', at + 1))
    if (at + 1 >= bytes.size() || bytes[at + 1] != '\n') return true;
  return false;
}

}  // namespace

bool Thesaurus::DiskHolds(const std::vector<std::string_view>& pieces) const {
  tk::FileHandle f;
  size_t size = 0;
  if (tk::OpenToReadWhole(path_, &f, &size) != tk::OpenedToRead::Open) return false;
  size_t total = 0;
  for (std::string_view piece : pieces) total += piece.size();
  if (size != total) return false;
  // Compared a block at a time: no copy of the whole file is made for the common answer. The
  // block lives for the call only, so that an idle program does not keep it.
  std::vector<char> block(256 << 10);
  size_t piece = 0, at = 0;
  for (size_t left = total; left > 0;) {
    const size_t done = std::min(left, block.size());
    if (!tk::ReadExactly(f.get(), block.data(), done)) return false;
    left -= done;
    for (size_t i = 0; i < done;) {
      while (at == pieces[piece].size()) {
        ++piece;
        at = 0;
      }
      const size_t n = std::min<size_t>(done - i, pieces[piece].size() - at);
      if (std::memcmp(block.data() + i, pieces[piece].data() + at, n) != 0) return false;
      i += n;
      at += n;
    }
  }
  char extra = 0;
  DWORD more = 0;
  return ReadFile(f.get(), &extra, 1, &more, nullptr) && more == 0;  // nothing was appended meanwhile
}

namespace {

// Whether the pieces joined are exactly the bytes.
bool PiecesAre(const std::vector<std::string_view>& pieces, std::string_view bytes) {
  size_t at = 0;
  for (std::string_view piece : pieces) {
    if (piece.size() > bytes.size() - at || std::memcmp(bytes.data() + at, piece.data(), piece.size()) != 0) return false;
    at += piece.size();
  }
  return at == bytes.size();
}

}  // namespace

bool Thesaurus::ModelIs(std::string_view bytes) const { return PiecesAre(ini_.Pieces(), bytes); }

bool Thesaurus::ReloadIfChangedOnDisk(std::vector<std::string>* rowsBefore, const std::string* onDisk) {
  if (onDisk) {
    if (readable_ && !foreign_ && present_ && ModelIs(*onDisk)) return false;
    *rowsBefore = CopyRows(keywords_);
    Take(tk::HeldBytes(*onDisk), true, true);
    return true;
  }
  const bool present = GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (readable_ && !foreign_ && present == present_ && (!present || DiskHolds(ini_.Pieces()))) return false;
  Reload(rowsBefore);
  return true;
}

void Thesaurus::Reload(std::vector<std::string>* rowsBefore) {
  const bool present = GetFileAttributesW(path_.c_str()) != INVALID_FILE_ATTRIBUTES;
  tk::HeldBytes bytes;
  const bool readable = tk::ReadExistingFileHeld(path_, &bytes);
  *rowsBefore = CopyRows(keywords_);
  Take(std::move(bytes), readable, present);
}

void Thesaurus::Load(const std::wstring& path) {
  path_ = path;
  tk::HeldBytes bytes;
  const bool blank = tk::IsBlank(path);
  const bool readable = blank || tk::ReadExistingFileHeld(path, &bytes);
  Take(std::move(bytes), readable, !blank && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES);
}

Thesaurus::Thesaurus(const Thesaurus& other) { *this = other; }

Thesaurus::Thesaurus(Thesaurus&& other) { *this = std::move(other); }

Thesaurus& Thesaurus::operator=(const Thesaurus& other) {
  if (this == &other) return *this;
  path_ = other.path_;
  version_ = other.version_;
  readable_ = other.readable_;
  foreign_ = other.foreign_;
  present_ = other.present_;
  ini_ = other.ini_;
  rowsByPart_ = other.rowsByPart_;
  replace_ = other.replace_;
  MakeRows();
  return *this;
}

Thesaurus& Thesaurus::operator=(Thesaurus&& other) {
  if (this == &other) return *this;
  path_ = std::move(other.path_);
  version_ = other.version_;
  readable_ = other.readable_;
  foreign_ = other.foreign_;
  present_ = other.present_;
  ini_ = std::move(other.ini_);
  rowsByPart_ = other.rowsByPart_;
  replace_ = other.replace_;
  // A short text moves by copy: views into the other's bytes would not follow it.
  MakeRows();
  other.ini_ = tk::IniFile();
  other.MakeRows();
  return *this;
}

void Thesaurus::Take(tk::HeldBytes bytes, bool readable, bool present) {
  ++version_;
  readable_ = readable;
  present_ = present;
  foreign_ = IsForeignUtf8(bytes.View());
  if (foreign_) bytes = tk::HeldBytes(ConvertUtf8To936(bytes.View()).bytes);
  rowsByPart_ = bytes.View().find('\0') == std::string_view::npos && !HasLoneCr(bytes.View());
  ini_ = tk::IniFile(std::move(bytes));
  MakeRows();
}

size_t Thesaurus::AppendRows(size_t part, KeywordRows& rows) {
  if (!ini_.PartEdited(part)) return AppendKeywords(ini_.PartBytes(part), rows);
  KeywordRows views;
  AppendKeywords(ini_.PartBytes(part), views);
  if (views.empty()) {
    partCopies_.erase(part);
    return 0;
  }
  std::vector<std::string>& copies = partCopies_[part];
  copies.assign(views.begin(), views.end());
  for (const std::string& row : copies) rows.emplace_back(row);
  return copies.size();
}

void Thesaurus::MakeRows() {
  keywords_.clear();
  partRows_.clear();
  partCopies_.clear();
  wholeCopy_.clear();
  const size_t parts = ini_.PartCount();
  if (rowsByPart_) {
    partRows_.resize(parts);
    keywords_.reserve(parts);  // a row for each section, as a rule
    for (size_t i = 0; i < parts; ++i) partRows_[i] = AppendRows(i, keywords_);
  } else {
    bool edited = false;
    for (size_t i = 0; i < parts && !edited; ++i) edited = ini_.PartEdited(i);
    const std::vector<std::string_view> pieces = ini_.Pieces();
    if (edited || pieces.size() > 1) {
      wholeCopy_ = ini_.Bytes();
      keywords_ = KeywordViewsOfBytes(wholeCopy_);
    } else if (!pieces.empty()) {
      keywords_ = KeywordViewsOfBytes(pieces.front());
    }
  }
  keywords_.shrink_to_fit();
}

tk::SaveResult Thesaurus::Refusal() const {
  if (!readable_) return {tk::SaveFailure::Unreadable, 0};
  if (foreign_) return {tk::SaveFailure::OtherEncoding, 0};
  return {};
}

std::string Thesaurus::ReplyValue(const std::string& storedKeyword) const {
  if (tk::IsBlank(storedKeyword)) return {};
  return ini_.Value(storedKeyword, kReplyKey);
}

std::vector<std::string> Thesaurus::Replies(const std::string& storedKeyword) const {
  return SplitReplies(ReplyValue(storedKeyword));
}

RowChange Thesaurus::UpdateRows(const std::vector<size_t>& changedParts) {
  if (!rowsByPart_) {
    std::string bytes = ini_.Bytes();
    RowChange change = DiffRows(keywords_, KeywordViewsOfBytes(bytes));
    wholeCopy_ = std::move(bytes);
    keywords_ = KeywordViewsOfBytes(wholeCopy_);
    return change;
  }
  // The rows of the parts from the first changed to the last, before and after the change:
  // the rows before still view the bytes as read or their copies, which the change left alone.
  partRows_.resize(ini_.PartCount(), 0);
  const size_t first = changedParts.front(), last = changedParts.back();
  size_t start = 0;
  for (size_t i = 0; i < first; ++i) start += partRows_[i];
  size_t oldCount = 0;
  for (size_t i = first; i <= last; ++i) oldCount += partRows_[i];
  const auto from = keywords_.begin() + static_cast<std::ptrdiff_t>(start);
  const KeywordRows before(from, from + static_cast<std::ptrdiff_t>(oldCount));
  KeywordRows after;
  for (size_t i = first; i <= last; ++i) AppendKeywords(ini_.PartBytes(i), after);
  RowChange change = DiffRows(before, after);
  change.first += start;
  after.clear();
  for (size_t i = first; i <= last; ++i) partRows_[i] = AppendRows(i, after);
  keywords_.erase(from, from + static_cast<std::ptrdiff_t>(oldCount));
  keywords_.insert(keywords_.begin() + static_cast<std::ptrdiff_t>(start), after.begin(), after.end());
  return change;
}

tk::SaveResult Thesaurus::Commit(const std::vector<size_t>& changedParts, const std::vector<std::string>* shownBefore,
                                 RowChange* change) {
  return Settle(tk::SaveFileAtomically(path_, ini_.Pieces(), replace_), changedParts, shownBefore, change);
}

tk::SaveResult Thesaurus::Settle(tk::SaveResult saved, const std::vector<size_t>& changedParts,
                                 const std::vector<std::string>* shownBefore, RowChange* change) {
  if (!saved) {
    // The file is as it was: take it again as it is.
    Load(path_);
    if (change && shownBefore) *change = DiffRows(*shownBefore, keywords_);
    return saved;
  }
  present_ = true;
  ++version_;
  RowChange rows = UpdateRows(changedParts);
  // Rows read afresh from a file another program changed: the change is against what was shown.
  if (shownBefore) rows = DiffRows(*shownBefore, keywords_);
  if (change) *change = std::move(rows);
  return saved;
}

tk::SaveResult Thesaurus::EditAndSave(const Edit& edit, RowChange* change, const std::string* onDisk,
                                      const Meanwhile* meanwhile, const BackUp* backUp) {
  const bool showing = meanwhile && *meanwhile;
  std::vector<std::string> shown;
  bool reloaded = false;
  // The backup made here, and then its copy compared with the model.
  auto backUpFirst = [&]() -> tk::SaveResult {
    std::optional<std::string> copied;
    if (!(*backUp)(&copied)) return {tk::SaveFailure::BackUp, 0};
    return EditAndSave(edit, change, copied ? &*copied : nullptr);
  };
  if (backUp && !(showing && readable_ && !foreign_ && present_)) return backUpFirst();
  if (!onDisk && readable_ && !foreign_ && present_) {
    // The file is most likely as the model last read or wrote it: the edit is made and written
    // while a worker compares the file with the model's bytes as they were before the edit, and
    // the written file takes its place only when they match (a file gone since does not). The
    // rows still view the bytes before the edit (they are made anew once the save succeeded).
    tk::IniFile::Kept before = ini_.Keep();
    const std::vector<size_t> parts = edit(ini_);
    if (parts.empty()) {
      // Nothing to write: the model is as it was, and still has to be checked against the file.
      if (DiskHolds(before.pieces)) {
        if (change) *change = RowChange();
        return {};
      }
      if (backUp) return backUpFirst();  // the file changed: nothing is written without a backup
    } else if (showing) {
      // The rows are made as the save will leave them and shown while the file is written;
      // the workers read only ini_, which nothing changes until the save is finished. A backup
      // comes first, and then its copy, not the file, is compared with the model's bytes.
      const std::vector<std::string_view> pieces = ini_.Pieces();
      std::optional<std::string> copied;
      bool backedUp = !backUp;
      const std::function<bool()> unchanged = [&] {
        return backUp ? copied && PiecesAre(before.pieces, *copied) : DiskHolds(before.pieces);
      };
      tk::BackgroundSave save([&](bool* stale) {
        *stale = true;
        if (backUp && !(backedUp = (*backUp)(&copied))) return tk::SaveResult{tk::SaveFailure::BackUp, 0};
        return tk::SaveFileAtomicallyIfUnchanged(path_, pieces, unchanged, stale, replace_);
      });
      ++version_;
      (*meanwhile)(UpdateRows(parts));
      bool stale = false;
      tk::SaveResult saved = save.Finish(&stale);
      if (!backedUp) {
        // No backup, nothing written (a backup that threw counts as none).
        saved = {tk::SaveFailure::BackUp, 0};
        stale = false;
      }
      if (!stale) {
        if (saved) {
          present_ = true;
          if (change) *change = RowChange();
          return saved;
        }
        // The file is as it was: take it again, and go back to its rows.
        const std::vector<std::string> expected = CopyRows(keywords_);
        Load(path_);
        if (change) *change = DiffRows(expected, keywords_);
        return saved;
      }
      // The rows shown are the expected ones: what follows is told against them. Another
      // program changed the file: the edit is made on the backup's copy of it (or on no file,
      // as the backup found), which is all a delete may change.
      if (backUp) {
        shown = CopyRows(keywords_);
        const bool present = copied.has_value();
        Take(present ? tk::HeldBytes(std::move(*copied)) : tk::HeldBytes(), true, present);
      } else {
        Reload(&shown);
      }
      reloaded = true;
    } else {
      bool stale = false;
      tk::SaveResult saved = tk::SaveFileAtomicallyIfUnchanged(
          path_, ini_.Pieces(), [&] { return DiskHolds(before.pieces); }, &stale, replace_);
      if (!stale) return Settle(saved, parts, nullptr, change);
    }
    if (!reloaded) {
      // Another program changed the file: its bytes are taken and the edit is made on them.
      Reload(&shown);
      reloaded = true;
    }
  } else {
    reloaded = ReloadIfChangedOnDisk(&shown, onDisk);
  }
  if (tk::SaveResult refused = Refusal(); !refused) {
    if (change) *change = reloaded ? DiffRows(shown, keywords_) : RowChange();
    return refused;
  }
  const std::vector<size_t> parts = edit(ini_);
  if (parts.empty()) {
    if (change) *change = reloaded ? DiffRows(shown, keywords_) : RowChange();
    return {};
  }
  return Commit(parts, reloaded ? &shown : nullptr, change);
}

tk::SaveResult Thesaurus::SaveEntry(const std::string& typedKeyword, const std::vector<std::string>& replies,
                                    RowChange* change) {
  return SaveEntry(typedKeyword, replies, change, Meanwhile());
}

tk::SaveResult Thesaurus::SaveEntry(const std::string& typedKeyword, const std::vector<std::string>& replies,
                                    RowChange* change, const Meanwhile& meanwhile) {
  if (tk::IsBlank(path_)) return {tk::SaveFailure::BlankPath, 0};
  const std::string section = EscapeKeyword(typedKeyword), value = JoinReplies(replies);
  // CR LF in the keyword is escaped; a CR or LF standing alone (pasted text) is not, and
  // would split the header or the value over two lines.
  if ((section + value).find_first_of("\r\n") != std::string::npos) return {tk::SaveFailure::LineBreak, 0};
  return EditAndSave([&](tk::IniFile& ini) { return ini.SetValue(section, kReplyKey, value); }, change, nullptr,
                     &meanwhile);
}

tk::SaveResult Thesaurus::WriteValues(const std::vector<Value>& values, RowChange* change) {
  if (tk::IsBlank(path_)) return {tk::SaveFailure::BlankPath, 0};
  // CR LF in a keyword is escaped; a CR or LF standing alone would split a line in two.
  for (const Value& v : values)
    if ((v.section + v.key + v.value).find_first_of("\r\n") != std::string::npos) return {tk::SaveFailure::LineBreak, 0};
  return EditAndSave(
      [&](tk::IniFile& ini) {
        std::vector<size_t> changed;
        for (const Value& v : values) {
          std::vector<size_t> parts = ini.SetValue(v.section, v.key, v.value);
          changed.insert(changed.end(), parts.begin(), parts.end());
        }
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
        return changed;
      },
      change);
}

tk::SaveResult Thesaurus::SaveEntries(const std::vector<Entry>& entries, RowChange* change) {
  std::vector<Value> values;
  for (const Entry& e : entries) values.push_back({EscapeKeyword(e.typedKeyword), kReplyKey, JoinReplies(e.replies)});
  return WriteValues(values, change);
}

tk::SaveResult Thesaurus::SaveKeys(const std::string& typedKeyword,
                                   const std::vector<std::pair<std::string, std::string>>& keys, RowChange* change) {
  std::vector<Value> values;
  for (const auto& [key, value] : keys) values.push_back({EscapeKeyword(typedKeyword), key, value});
  return WriteValues(values, change);
}

std::vector<std::pair<std::string, std::string>> Thesaurus::Keys(const std::string& storedKeyword) const {
  std::vector<std::pair<std::string, std::string>> keys;
  for (std::string& name : ini_.KeyNames(storedKeyword)) {
    std::string value = ini_.Value(storedKeyword, name);
    keys.emplace_back(std::move(name), std::move(value));
  }
  return keys;
}

tk::SaveResult Thesaurus::DeleteEntry(const std::string& storedKeyword, RowChange* change, const std::string* onDisk) {
  if (tk::IsBlank(path_)) return {tk::SaveFailure::BlankPath, 0};
  return EditAndSave([&](tk::IniFile& ini) { return ini.DeleteSection(storedKeyword); }, change, onDisk);
}

tk::SaveResult Thesaurus::DeleteEntry(const std::string& storedKeyword, RowChange* change, const BackUp& backUp,
                                      const Meanwhile& meanwhile) {
  if (tk::IsBlank(path_)) return {tk::SaveFailure::BlankPath, 0};
  return EditAndSave([&](tk::IniFile& ini) { return ini.DeleteSection(storedKeyword); }, change, nullptr,
                     &meanwhile, &backUp);
}

Thesaurus& LoadedThesaurus() {
  static Thesaurus thesaurus;
  return thesaurus;
}

Thesaurus& TeamThesaurus() {
  static Thesaurus thesaurus;
  return thesaurus;
}

std::string ReplyText(const std::string& storedKeyword, size_t index) {
  std::vector<std::string> replies = LoadedThesaurus().Replies(storedKeyword);
  return index < replies.size() ? replies[index] : std::string();
}

}  // namespace app
