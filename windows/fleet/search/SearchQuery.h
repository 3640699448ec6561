// The vehicle search of the fleet grid without the window: the words of a search text, the
// texts of a row as the search reads them, and whether a row matches.
//
// A search has a field (every column, or one column) and words. With every column a word
// matches a row when it occurs in one of the row's cells, Latin letters in either case; with
// one column it must occur in that column's cell as typed. The words' results are combined
// left to right, each with AND ("全部符合") or each with OR ("部分符合"). Words are plain
// texts: no character has a meaning of its own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "windows/fleet/grid/VehicleCells.h"

namespace fleet {

// The fields of the search box, in their order; each but the first searches one column.
enum SearchField {
  kAllFields = 0,  // "所有信息"
  kPlateField,     // "车牌号码"
  kInfoField,      // "车辆信息"
  kDriverField,    // "司机姓名"
  kMobileField,    // "随车手机"
  kPositionField,  // "当前位置"
  kFlowField,      // "期望流向"
};
inline constexpr int kSearchFields = 7;

// The grid column a field searches; -1 for kAllFields (every column).
int SearchColumn(int field);

// The words of a (UTF-8) search text: split at runs of blanks (Korvane/Blanks.h). A word that begins with a
// double quote runs to the closing double quote, blanks included; the quotes go, and a doubled
// quote inside stands for one. What follows a closing quote starts the next word.
std::vector<std::string> SearchWords(std::string_view text);

// Latin capitals A to Z made small; every other byte as it was.
void FoldLatin(std::string& text);

// The texts of one row as the search reads them: every cell with its Latin capitals made
// small, one after the other, each closed by a NUL, and for each cell whether it had capitals
// (where it did not, the folded cell is the cell as shown).
class TRowSearchText {
 public:
  // The cell's text as UTF-8: a view of anything that lasts until the next call, or of
  // `scratch`.
  using CellOf = std::function<std::string_view(int column, std::string& scratch)>;

  explicit TRowSearchText(const CellOf& cellOf);

  std::string_view folded() const { return folded_; }
  std::string_view foldedCell(int column) const;
  bool hasCapitals(int column) const { return (capitals_ >> column & 1U) != 0; }

 private:
  std::string folded_;
  std::array<std::uint32_t, kColumns> ends_{};  // where each cell's NUL stands in folded_
  std::uint16_t capitals_ = 0;                   // bit c: cell c had a Latin capital
};

// The search texts of a row filled from `car` with nothing written over it.
std::unique_ptr<TRowSearchText> CarSearchText(const Korvane::TCar& car, bool membershipValid);

// Finds a word in texts: memchr for the byte of the word that is least common in fleet texts,
// then the whole word compared where that byte stands.
class TWordFinder {
 public:
  explicit TWordFinder(std::string_view word);
  bool occursIn(std::string_view text) const;

 private:
  std::string_view word_;
  std::size_t anchor_ = 0;  // the byte looked for
};

// A search, ready to be run over rows.
class TSearchQuery {
 public:
  // `text` as typed (UTF-8), the search field, and whether every word must match.
  TSearchQuery(std::string_view text, int field, bool allWords);
  ~TSearchQuery();
  TSearchQuery(const TSearchQuery&) = delete;
  TSearchQuery& operator=(const TSearchQuery&) = delete;

  // No words: the search shows every row.
  bool empty() const { return words_.empty(); }

  // Whether the row matches. `original` gives a cell as shown; it is asked only for a word
  // with Latin letters in a column whose cell has capitals.
  bool matches(const TRowSearchText& row, const TRowSearchText::CellOf& original) const;

 private:
  struct Word;
  bool wordMatches(const Word& word, bool last, const TRowSearchText& row,
                   const TRowSearchText::CellOf& original) const;
  bool occursInAnyCell(const Word& word, const TRowSearchText& row) const;
  bool occursInColumn(const Word& word, const TRowSearchText& row,
                      const TRowSearchText::CellOf& original) const;

  std::vector<std::unique_ptr<Word>> words_;
  int column_;
  bool allWords_;
};

}  // namespace fleet
