#pragma once
// The thesaurus in memory: the file's bytes parsed once (at start-up and after the raw editor
// saves), the keyword rows derived from them, and every entry read from those bytes (a large
// file's in a read-only snapshot, tk::HeldBytes, so that they stay out of private memory). A
// change is written to the file in one atomic step; only when that succeeded does the model
// take it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "toolkit/base/durable_file.h"
#include "toolkit/base/ini_file.h"

namespace app {

// How the keyword rows changed: `removed` rows from `first` on gave way to `inserted`.
struct RowChange {
  size_t first = 0;
  size_t removed = 0;
  std::vector<std::string> inserted;
  bool None() const { return removed == 0 && inserted.empty(); }
};

// The keyword rows of a thesaurus: views into its bytes (valid until it next changes).
using KeywordRows = std::vector<std::string_view>;
// A copy of rows that is to outlive a change of the thesaurus.
std::vector<std::string> CopyRows(const KeywordRows& rows);

// The change that turns `before` into `after` (the rows between their common start and end);
// either side is a list of strings or of views.
template <typename Before, typename After>
RowChange DiffRows(const Before& before, const After& after) {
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
// Applies the change to rows as DiffRows computed it.
void ApplyRowChange(std::vector<std::string>& rows, const RowChange& change);

class Thesaurus {
public:
  Thesaurus() = default;
  // The rows are views into the bytes: a copy or a move makes them anew over its own.
  Thesaurus(const Thesaurus& other);
  Thesaurus(Thesaurus&& other);
  Thesaurus& operator=(const Thesaurus& other);
  Thesaurus& operator=(Thesaurus&& other);

  // Reads the file once; a blank path or a missing or unreadable file gives no entries (and
  // an unreadable one refuses every change, so that it is never replaced by a near-empty file).
  // A file in UTF-8 (foreign_encoding.h) is shown as converted to code page 936 but refuses
  // every change until it is converted on disk.
  void Load(const std::wstring& path);
  const std::wstring& Path() const { return path_; }
  const KeywordRows& Keywords() const { return keywords_; }
  // True when the file is UTF-8 and so is only read.
  bool ForeignEncoding() const { return foreign_; }
  // Changes with every load and every change written, so that what is derived from the
  // entries (the search index) knows when to be made again.
  unsigned long Version() const { return version_; }

  // The whole "回答" value of the entry; empty for a blank keyword or a missing entry or key.
  std::string ReplyValue(const std::string& storedKeyword) const;
  // The replies of the entry (at least one, possibly empty).
  std::vector<std::string> Replies(const std::string& storedKeyword) const;
  // Every key of the entry with its value, in file order (the first section of the name).
  std::vector<std::pair<std::string, std::string>> Keys(const std::string& storedKeyword) const;
  // Whether an entry of the name is there (names match as the profile functions match them).
  bool Has(std::string_view storedKeyword) const { return ini_.HasSection(storedKeyword); }
  // The whole file as it now stands.
  std::string Bytes() const { return ini_.Bytes(); }

  // Writes the key "回答" of the entry named by the typed keyword (its other keys stay). On
  // success `change` tells how the keyword rows changed; on failure neither the file nor the
  // model changed.
  tk::SaveResult SaveEntry(const std::string& typedKeyword, const std::vector<std::string>& replies, RowChange* change);
  // The same, with `meanwhile` called while the file is written, with the change of the rows
  // as they stand once the save succeeds (the model answers as saved meanwhile), so that the
  // window can show them in the time the disk takes. When it was called, `change` is then
  // against those rows: empty when the save went as expected, the way back to the rows of the
  // file on a failure, another program's rows besides when it had changed the file.
  using Meanwhile = std::function<void(const RowChange& expected)>;
  tk::SaveResult SaveEntry(const std::string& typedKeyword, const std::vector<std::string>& replies, RowChange* change,
                           const Meanwhile& meanwhile);
  // Writes several entries as SaveEntry does, in one save of the file: all of them or none.
  struct Entry {
    std::string typedKeyword;
    std::vector<std::string> replies;
  };
  tk::SaveResult SaveEntries(const std::vector<Entry>& entries, RowChange* change);
  // Writes the keys of the entry named by the typed keyword, in their order, in one save
  // (keys the entry has besides them stay).
  tk::SaveResult SaveKeys(const std::string& typedKeyword, const std::vector<std::pair<std::string, std::string>>& keys,
                          RowChange* change);
  // Removes the first entry of the name with all its keys, as the profile functions delete;
  // a later entry of the same name (in any letter case) stays. `onDisk`, when given, is the
  // file as it was just read (by the backup made before the delete): it is compared with the
  // model instead of reading the file once more.
  tk::SaveResult DeleteEntry(const std::string& storedKeyword, RowChange* change,
                             const std::string* onDisk = nullptr);
  // The same after a backup that `backUp` makes (true when made or when there is no file, with
  // the bytes it copied; none when there was no file): nothing is written without it, and the
  // failure is then SaveFailure::BackUp. With `meanwhile` (as for SaveEntry) the backup, the
  // comparison of its copy with the model and the save run on a worker while `meanwhile` shows
  // the rows without the entry; `backUp` must then touch nothing the calling thread changes.
  using BackUp = std::function<bool(std::optional<std::string>* copied)>;
  tk::SaveResult DeleteEntry(const std::string& storedKeyword, RowChange* change, const BackUp& backUp,
                             const Meanwhile& meanwhile);

  // The replace step of saves; tests make it fail.
  void SetReplaceStep(tk::ReplaceStep step) { replace_ = step; }

private:
  struct Value {
    std::string section, key, value;
  };
  // Writes the values in one save of the file: all of them or none.
  tk::SaveResult WriteValues(const std::vector<Value>& values, RowChange* change);
  // Makes the edit (which gives the parts it changed) and writes the file, but never over a
  // change another program made since the file was read or written (its bytes are compared,
  // so a change that keeps the size and the time is seen too): then the file is read again
  // and the edit made on it. The comparison runs while the new file is written and flushed.
  // With `onDisk` the file's bytes as just read are compared and taken instead.
  // With `backUp` the backup comes first, and its copy is what is compared.
  using Edit = std::function<std::vector<size_t>(tk::IniFile& ini)>;
  tk::SaveResult EditAndSave(const Edit& edit, RowChange* change, const std::string* onDisk = nullptr,
                             const Meanwhile* meanwhile = nullptr, const BackUp* backUp = nullptr);
  // Reads the file again when another program changed it since it was read or written; true
  // when it did, with the rows as they were.
  bool ReloadIfChangedOnDisk(std::vector<std::string>* rowsBefore, const std::string* onDisk = nullptr);
  // Takes the file as it is now on disk, with the rows as they were.
  void Reload(std::vector<std::string>* rowsBefore);
  void Take(tk::HeldBytes bytes, bool readable, bool present);
  // Whether the file on disk holds exactly these bytes.
  bool DiskHolds(const std::vector<std::string_view>& pieces) const;
  // Whether the bytes are exactly those of the model.
  bool ModelIs(std::string_view bytes) const;
  tk::SaveResult Refusal() const;
  tk::SaveResult Commit(const std::vector<size_t>& changedParts, const std::vector<std::string>* shownBefore,
                        RowChange* change);
  // The model after a save that was tried: as written, or as the file still is.
  tk::SaveResult Settle(tk::SaveResult saved, const std::vector<size_t>& changedParts,
                        const std::vector<std::string>* shownBefore, RowChange* change);
  RowChange UpdateRows(const std::vector<size_t>& changedParts);
  // The rows of every part made anew over ini_'s bytes.
  void MakeRows();
  // The rows of part `part` (views), appended; for an edited part they are copied into
  // partCopies_ first, as ini_ may change that part's text in place.
  size_t AppendRows(size_t part, KeywordRows& rows);

  std::wstring path_;
  unsigned long version_ = 0;
  bool readable_ = true;  // false: the file exists but could not be read, so nothing is saved over it
  bool foreign_ = false;  // the file is UTF-8: ini_ holds it converted, and nothing is saved over it
  bool present_ = false;  // the file existed when last read or written
  tk::IniFile ini_;
  // Views into ini_'s bytes where they are as read, else into partCopies_ or wholeCopy_: the
  // rows are the one copy of the keywords the model holds beside the file's bytes.
  KeywordRows keywords_;
  // When the file has neither a zero byte nor a CR alone, its rows are the rows of its parts
  // one after another, and a change recounts only the parts it touched.
  bool rowsByPart_ = false;
  std::vector<size_t> partRows_;
  // The rows of the parts changed since the file was read, copied.
  std::unordered_map<size_t, std::vector<std::string>> partCopies_;
  // Otherwise, once changed, the whole text the rows were taken from.
  std::string wholeCopy_;
  tk::ReplaceStep replace_ = tk::ReplaceInOneStep;
};

// The program's thesaurus (the file named by thesaurusPath).
Thesaurus& LoadedThesaurus();
// The team's shared thesaurus as last fetched (its copy in the user's data folder); read
// only: nothing ever saves it.
Thesaurus& TeamThesaurus();

// The full text of reply `index` (from 0) of the entry in the program's thesaurus; empty when
// there is no such reply.
std::string ReplyText(const std::string& storedKeyword, size_t index);

}  // namespace app
