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
#include <utility>
#include <vector>

#include "windows/fleet/VehicleCells.h"
#include "windows/fleet/search/TextSignature.h"
#include "platform/Prefetch.h"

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

// A row's cells as the search reads them (UTF-8, as shown). A search in one column, or with a
// word that holds a NUL, reads that column's cell or every cell (`cells`: views that last
// while the row is searched); any other search reads `joined`: every cell, each closed by a
// NUL, in any order. One is filled row after row, keeping its room.
struct TSearchRow {
  std::array<std::string_view, kColumns> cells;
  std::string joined;
  // Room for the cells made from a record while the row is searched.
  std::array<std::string, kColumns> made;

  // Appends a text that holds one cell, or several parted by NULs, and closes it with a NUL.
  void join(std::string_view texts) { joined.append(texts).push_back('\0'); }
};

// The texts of a row that a search cannot read from the row's record as they are shown, kept
// until a text of the row changes: for a row filled from a record alone, the cells made from
// several fields or cut from one (vehicle information, position, time, destinations); for a row
// with cells written over its record, every cell. One block on the heap: the columns held,
// the end of each held cell, then the cells, each closed by a NUL. Beside it, the signature of
// the cells the search reads, kept or not, so that most rows a search cannot keep are passed
// by without reading a text.
class TRowSearchText {
 public:
  // The cell's text as UTF-8: a view of anything that lasts until the next call, or of
  // `scratch`.
  using CellOf = std::function<std::string_view(int column, std::string& scratch)>;

  TRowSearchText() = default;
  // The cells of the columns in `columns` (bit c for column c), and the signature of those in
  // `signedColumns` (every kept one among them).
  TRowSearchText(const CellOf& cellOf, std::uint16_t columns, std::uint16_t signedColumns);
  TRowSearchText(const CellOf& cellOf, std::uint16_t columns) : TRowSearchText(cellOf, columns, columns) {}
  TRowSearchText(TRowSearchText&& other) noexcept
      : block_(std::exchange(other.block_, nullptr)), signature_(other.signature_) {}
  TRowSearchText& operator=(TRowSearchText&& other) noexcept;
  TRowSearchText(const TRowSearchText&) = delete;
  TRowSearchText& operator=(const TRowSearchText&) = delete;
  ~TRowSearchText() { delete[] block_; }

  explicit operator bool() const { return block_ != nullptr; }
  void reset() { *this = TRowSearchText(); }
  bool holds(int column) const;
  // A held column's cell.
  std::string_view cell(int column) const;
  // The characters of the signed cells.
  const TTextSignature& signature() const { return signature_; }
  // Asks the processor to start loading the texts.
  void prefetch() const {
    if (block_ != nullptr) {
      platform::PrefetchForRead(block_);
      platform::PrefetchForRead(block_ + 64);
    }
  }

 private:
  std::uint16_t columns() const;
  std::uint32_t end(int held) const;

  char* block_ = nullptr;
  TTextSignature signature_;
};

// Every column's bit.
inline constexpr std::uint16_t kEveryColumn = (1U << kColumns) - 1;

// The texts kept for a row filled from `car` with nothing written over it: the cells made from
// the record rather than read from it (kCarKeptColumns), as shown with a valid membership
// (without one, the position and the time show texts of their own).
inline constexpr std::uint16_t kCarKeptColumns =
    1U << kInfoColumn | 1U << kPositionColumn | 1U << kTimeColumn | 1U << kFlowColumn;
// Its signature holds every cell as shown with a valid membership but the status, whose texts
// CarCellsSignature adds, with those shown without a membership.
TRowSearchText CarSearchText(const Korvane::TCar& car);
// A signature that holds the same cells, and more, made from the record's own texts and the
// captions of its types rather than from the cells (which take longer to make): for a search
// of rows whose texts are not made yet.
TTextSignature RecordSignature(const Korvane::TCar& car);
// The signature of a row filled from a record alone, given that of its cells but the status
// (the kept texts' or the record's): the status is read from the record when it is searched,
// so both its texts count, and so do the position's and time's without a membership.
TTextSignature CarCellsSignature(const TTextSignature& cells, bool membershipValid);
// A row filled from a record alone shows its kept text in the column: a kept column, the
// position and time only with a valid membership.
constexpr bool ShowsKeptCell(int column, bool membershipValid) {
  return (kCarKeptColumns >> column & 1U) != 0 &&
         (membershipValid || (column != kPositionColumn && column != kTimeColumn));
}

// Joins the cells of a row filled from `car` alone, whose kept texts are `kept`
// (CarSearchText), or made in `row.made` while none are: the record's own fields where the
// cells show them, the kept or made texts, the fixed texts.
void JoinCarCells(const Korvane::TCar& car, bool membershipValid, const TRowSearchText& kept, TSearchRow& row);

// Finds a word in texts: memchr for the byte of the word that is least common in fleet texts,
// then the whole word compared where that byte stands. With `anyCase`, Latin letters match in
// either case.
class TWordFinder {
 public:
  explicit TWordFinder(std::string_view word, bool anyCase = false);
  bool occursIn(std::string_view text) const;

 private:
  bool standsAt(const char* at) const;

  std::string word_;        // with its Latin capitals made small when any case matches
  std::size_t anchor_ = 0;  // the byte looked for
  bool anyCase_;
  bool anchorIsLetter_ = false;  // a word of Latin letters only, looked for in any case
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

  // The one column searched, or -1 for every column.
  int column() const { return column_; }
  // The search reads a row's cells one by one (TSearchRow::cells) rather than joined.
  bool readsCells() const { return readsCells_; }
  // The search goes by the signature of the row's cells first (mayMatch).
  bool usesSignatures() const { return column_ < 0; }

  // Whether the row matches. With the signature of the row's cells, words whose characters
  // are not all in it are taken as not found without reading the row.
  bool matches(const TSearchRow& row, const TTextSignature* cells = nullptr) const;
  // Whether a row whose cells have this signature may match: false only for rows that cannot.
  bool mayMatch(const TTextSignature& cells) const;

 private:
  struct Word;
  bool wordMatches(const Word& word, bool last, const TSearchRow& row) const;
  bool mayOccur(const Word& word, const TTextSignature& cells) const;
  template <typename WordFound>
  bool combine(const WordFound& found) const;

  std::vector<std::unique_ptr<Word>> words_;
  int column_;
  bool allWords_;
  bool readsCells_;
};

}  // namespace fleet
