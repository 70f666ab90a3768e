#include "app/thesaurus/keyword_view.h"

namespace app {

void IndexThesaurus(const Thesaurus& thesaurus, SearchIndex& index) {
  index.Clear();
  for (std::string_view keyword : thesaurus.Keywords()) index.AddRow(keyword, thesaurus.Replies(std::string(keyword)));
}

std::vector<ShownRow> ComposeRows(const SearchIndex& personal, const SearchIndex& team, const std::string& text,
                                  const std::vector<ShownRow>* narrowFrom) {
  std::vector<size_t> withinPersonal, withinTeam;
  if (narrowFrom)
    for (const ShownRow& r : *narrowFrom) (r.team ? withinTeam : withinPersonal).push_back(r.row);
  std::vector<size_t> mine = personal.Find(text, narrowFrom ? &withinPersonal : nullptr);
  std::vector<size_t> theirs = team.Find(text, narrowFrom ? &withinTeam : nullptr);
  std::vector<ShownRow> rows;
  rows.reserve(mine.size() + theirs.size());
  for (size_t row : mine) rows.push_back({false, row});
  for (size_t row : theirs) rows.push_back({true, row});
  return rows;
}

std::vector<ShownRow> AllRows(size_t personalRows, size_t teamRows) {
  std::vector<ShownRow> rows;
  rows.reserve(personalRows + teamRows);
  for (size_t i = 0; i < personalRows; ++i) rows.push_back({false, i});
  for (size_t i = 0; i < teamRows; ++i) rows.push_back({true, i});
  return rows;
}

std::vector<std::string> ShownTexts(const std::vector<ShownRow>& rows, const Thesaurus& personal,
                                    const Thesaurus& team) {
  std::vector<std::string> texts;
  texts.reserve(rows.size());
  for (const ShownRow& r : rows) {
    const KeywordRows& keywords = (r.team ? team : personal).Keywords();
    if (r.row >= keywords.size()) continue;
    std::string text(keywords[r.row]);
    if (r.team) text += kTeamMark;
    texts.push_back(std::move(text));
  }
  return texts;
}

}  // namespace app
