#pragma once
// What the keyword list shows: the personal thesaurus's rows, then the team thesaurus's (read
// only, marked), narrowed to what the search box finds. With neither a search nor a team
// thesaurus the list is the personal thesaurus's rows, row for row.
#include <string>
#include <vector>

#include "app/thesaurus/search.h"
#include "app/thesaurus/thesaurus_model.h"

namespace app {

// The mark after a team keyword in the list.
inline constexpr char kTeamMark[] = " 〔团队〕";

struct ShownRow {
  bool team = false;
  size_t row = 0;  // in that thesaurus's Keywords()
  bool operator==(const ShownRow& o) const { return team == o.team && row == o.row; }
};

// The index of a thesaurus's rows: each keyword with its replies.
void IndexThesaurus(const Thesaurus& thesaurus, SearchIndex& index);

// The rows found for the text: the personal ones, then the team's. `narrowFrom`, when given,
// is the result for a text this one extends.
std::vector<ShownRow> ComposeRows(const SearchIndex& personal, const SearchIndex& team, const std::string& text,
                                  const std::vector<ShownRow>* narrowFrom = nullptr);
// Every row: the personal ones, then the team's (what an empty search shows, without an index).
std::vector<ShownRow> AllRows(size_t personalRows, size_t teamRows);
// The list's texts of the rows.
std::vector<std::string> ShownTexts(const std::vector<ShownRow>& rows, const Thesaurus& personal,
                                    const Thesaurus& team);

}  // namespace app
