#include "windows/fleet/search/SearchQuery.h"

#include <algorithm>
#include <cstring>

#include "Korvane/Blanks.h"

namespace fleet {
namespace {

constexpr char kCellEnd = '\0';
constexpr std::string_view kNationwide = "全国";

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLatinLetter(char c) { return IsCapital(c) || (c >= 'a' && c <= 'z'); }
char SmallLatin(char c) { return IsCapital(c) ? static_cast<char>(c - 'A' + 'a') : c; }

// How common a byte is in the texts of a fleet, roughly: UTF-8 continuation bytes are spread
// over 64 values, while the lead bytes of Chinese characters, digits, commas and blanks turn up
// everywhere.
int Commonness(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0xBF) return 0;
  if ((byte >= '0' && byte <= '9') || byte == ',' || byte == ' ' || (byte >= 0xE4 && byte <= 0xE9)) return 2;
  return 1;
}

}  // namespace

int SearchColumn(int field) {
  static constexpr int kColumnOfField[kSearchFields] = {
      -1, kPlateColumn, kInfoColumn, kDriverColumn, kMobileColumn, kPositionColumn, kFlowColumn};
  return field >= 0 && field < kSearchFields ? kColumnOfField[field] : -1;
}

std::vector<std::string> SearchWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  const std::size_t size = text.size();
  for (;;) {
    while (const std::size_t blank = Korvane::BlankAt(text, at)) at += blank;
    if (at == size) return words;
    std::string word;
    if (text[at] == '"') {
      for (++at; at < size; ++at) {
        if (text[at] != '"') {
          word += text[at];
        } else if (at + 1 < size && text[at + 1] == '"') {
          word += '"';
          ++at;
        } else {
          ++at;
          break;
        }
      }
    } else {
      const std::size_t start = at;
      while (at < size && Korvane::BlankAt(text, at) == 0) ++at;
      word.assign(text.substr(start, at - start));
    }
    words.push_back(std::move(word));
  }
}

void FoldLatin(std::string& text) { std::transform(text.begin(), text.end(), text.begin(), SmallLatin); }

// ---- A row's texts -------------------------------------------------------------------------------

TRowSearchText::TRowSearchText(const CellOf& cellOf) {
  std::string scratch;
  for (int column = 0; column < kColumns; ++column) {
    const std::string_view cell = cellOf(column, scratch);
    const std::size_t start = folded_.size();
    folded_.append(cell);
    if (std::any_of(cell.begin(), cell.end(), IsCapital)) {
      capitals_ = static_cast<std::uint16_t>(capitals_ | 1U << column);
      std::transform(folded_.begin() + static_cast<std::ptrdiff_t>(start), folded_.end(),
                     folded_.begin() + static_cast<std::ptrdiff_t>(start), SmallLatin);
    }
    ends_[column] = static_cast<std::uint32_t>(folded_.size());
    folded_ += kCellEnd;
  }
  folded_.shrink_to_fit();
}

std::string_view TRowSearchText::foldedCell(int column) const {
  const std::uint32_t start = column == 0 ? 0 : ends_[column - 1] + 1;
  return std::string_view(folded_).substr(start, ends_[column] - start);
}

std::unique_ptr<TRowSearchText> CarSearchText(const Korvane::TCar& car, bool membershipValid) {
  return std::make_unique<TRowSearchText>([&car, membershipValid](int column, std::string& scratch) {
    return CarCellUtf8(car, column, membershipValid, scratch);
  });
}

// ---- Finding a word ------------------------------------------------------------------------------

TWordFinder::TWordFinder(std::string_view word) : word_(word) {
  for (std::size_t at = 1; at < word_.size(); ++at)
    if (Commonness(static_cast<unsigned char>(word_[at])) <
        Commonness(static_cast<unsigned char>(word_[anchor_])))
      anchor_ = at;
}

bool TWordFinder::occursIn(std::string_view text) const {
  if (word_.empty()) return true;
  if (text.size() < word_.size()) return false;
  // The anchor byte is looked for with memchr, the word compared where it stands.
  const char anchor = word_[anchor_];
  const char* at = text.data() + anchor_;
  const char* const last = text.data() + (text.size() - word_.size()) + anchor_;
  while (at <= last) {
    at = static_cast<const char*>(std::memchr(at, anchor, static_cast<std::size_t>(last - at) + 1));
    if (at == nullptr) return false;
    if (std::memcmp(at - anchor_, word_.data(), word_.size()) == 0) return true;
    ++at;
  }
  return false;
}

// ---- The search ------------------------------------------------------------------------------------

// A word as typed and with its Latin capitals made small, each with its finder.
struct TSearchQuery::Word {
  explicit Word(std::string typed)
      : original(std::move(typed)),
        folded(Folded(original)),
        hasLetters(std::any_of(original.begin(), original.end(), IsLatinLetter)),
        hasCellEnd(original.find(kCellEnd) != std::string::npos),
        inOriginal(original),
        inFolded(folded) {}

  static std::string Folded(std::string text) {
    FoldLatin(text);
    return text;
  }

  const std::string original;
  const std::string folded;
  const bool hasLetters;
  const bool hasCellEnd;
  const TWordFinder inOriginal;
  const TWordFinder inFolded;
};

TSearchQuery::TSearchQuery(std::string_view text, int field, bool allWords)
    : column_(SearchColumn(field)), allWords_(allWords) {
  for (std::string& word : SearchWords(Korvane::TrimBlanks(text))) words_.push_back(std::make_unique<Word>(std::move(word)));
}

TSearchQuery::~TSearchQuery() = default;

bool TSearchQuery::matches(const TRowSearchText& row, const TRowSearchText::CellOf& original) const {
  bool result = false;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    const bool last = i + 1 == words_.size();
    if (i == 0)
      result = wordMatches(*words_[i], last, row, original);
    else if (allWords_)
      result = result && wordMatches(*words_[i], last, row, original);
    else
      result = result || wordMatches(*words_[i], last, row, original);
  }
  return result;
}

bool TSearchQuery::wordMatches(const Word& word, bool last, const TRowSearchText& row,
                               const TRowSearchText::CellOf& original) const {
  if (column_ < 0) return occursInAnyCell(word, row);
  if (occursInColumn(word, row, original)) return true;
  // A vehicle that wants to go anywhere is one more answer to the last destination asked for.
  return last && column_ == kFlowColumn && row.foldedCell(kFlowColumn) == kNationwide;
}

bool TSearchQuery::occursInAnyCell(const Word& word, const TRowSearchText& row) const {
  // Cells end with a character no word has (almost ever): a word found in the row's texts
  // lies inside one cell.
  if (!word.hasCellEnd) return word.inFolded.occursIn(row.folded());
  for (int column = 0; column < kColumns; ++column)
    if (word.inFolded.occursIn(row.foldedCell(column))) return true;
  return false;
}

bool TSearchQuery::occursInColumn(const Word& word, const TRowSearchText& row,
                                  const TRowSearchText::CellOf& original) const {
  const std::string_view cell = row.foldedCell(column_);
  // Without Latin letters in the word the folded cell answers as the cell itself would. With
  // them, a cell that does not hold the word in any case cannot hold it as typed; one that
  // had no capitals is its folded text.
  if (!word.inFolded.occursIn(cell)) return false;
  if (!word.hasLetters) return true;
  if (!row.hasCapitals(column_)) return word.inOriginal.occursIn(cell);
  std::string scratch;
  return word.inOriginal.occursIn(original(column_, scratch));
}

}  // namespace fleet
