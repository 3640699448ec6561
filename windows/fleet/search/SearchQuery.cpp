#include "windows/fleet/search/SearchQuery.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Korvane/Blanks.h"
#include "Korvane/VehicleTypes.h"
#include "platform/FindByte.h"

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

// ---- A row's kept texts ----------------------------------------------------------------------------
//
// The block: the columns held (2 bytes), the end of each held cell after the texts' start (4
// bytes each, before its NUL), then the texts.

namespace {

constexpr std::size_t kColumnsBytes = sizeof(std::uint16_t);
constexpr std::size_t kEndBytes = sizeof(std::uint32_t);

int HeldCount(std::uint16_t columns) { return std::popcount(columns); }

// The place of a held column among the held ones.
int HeldPlace(std::uint16_t columns, int column) {
  return std::popcount(static_cast<std::uint16_t>(columns & ((1U << column) - 1)));
}

}  // namespace

TRowSearchText::TRowSearchText(const CellOf& cellOf, std::uint16_t columns, std::uint16_t signedColumns) {
  columns &= kEveryColumn;
  signedColumns &= kEveryColumn;
  // Made in buffers of the thread's own that keep their room from row to row.
  thread_local std::string texts;
  thread_local std::string scratch;
  texts.clear();
  std::array<std::uint32_t, kColumns> ends{};
  int held = 0;
  for (int column = 0; column < kColumns; ++column) {
    const bool kept = (columns >> column & 1U) != 0;
    if (!kept && (signedColumns >> column & 1U) == 0) continue;
    const std::string_view cell = cellOf(column, scratch);
    if ((signedColumns >> column & 1U) != 0) signature_.add(cell);
    if (!kept) continue;
    texts.append(cell);
    ends[static_cast<std::size_t>(held++)] = static_cast<std::uint32_t>(texts.size());
    texts += kCellEnd;
  }
  const std::size_t endsBytes = static_cast<std::size_t>(held) * kEndBytes;
  block_ = new char[kColumnsBytes + endsBytes + texts.size()];
  std::memcpy(block_, &columns, kColumnsBytes);
  std::memcpy(block_ + kColumnsBytes, ends.data(), endsBytes);
  std::memcpy(block_ + kColumnsBytes + endsBytes, texts.data(), texts.size());
}

TRowSearchText& TRowSearchText::operator=(TRowSearchText&& other) noexcept {
  if (this != &other) {
    delete[] block_;
    block_ = std::exchange(other.block_, nullptr);
    signature_ = other.signature_;
  }
  return *this;
}

std::uint16_t TRowSearchText::columns() const {
  std::uint16_t columns = 0;
  if (block_ != nullptr) std::memcpy(&columns, block_, kColumnsBytes);
  return columns;
}

std::uint32_t TRowSearchText::end(int held) const {
  std::uint32_t value = 0;
  std::memcpy(&value, block_ + kColumnsBytes + static_cast<std::size_t>(held) * kEndBytes, kEndBytes);
  return value;
}

bool TRowSearchText::holds(int column) const {
  return column >= 0 && column < kColumns && (columns() >> column & 1U) != 0;
}

std::string_view TRowSearchText::cell(int column) const {
  if (!holds(column)) return {};
  const std::uint16_t held = columns();
  const int place = HeldPlace(held, column);
  const char* texts = block_ + kColumnsBytes + static_cast<std::size_t>(HeldCount(held)) * kEndBytes;
  const std::uint32_t start = place == 0 ? 0 : end(place - 1) + 1;
  return {texts + start, end(place) - start};
}

TRowSearchText CarSearchText(const Korvane::TCar& car) {
  return TRowSearchText([&car](int column, std::string& scratch) { return CarCellUtf8(car, column, true, scratch); },
                        kCarKeptColumns, kEveryColumn & ~(1U << kStatusColumn));
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The signature of a type's caption: looked up once for every code of the usual form, "CM",
// the group, "_" and two digits.
TTextSignature CaptionSignature(std::string_view code) {
  constexpr int kGroups = 4;
  constexpr int kNumbers = 100;
  using Table = std::array<std::array<TTextSignature, kNumbers>, kGroups>;
  static const Table table = [] {
    Table signatures{};
    std::string usual = "CM0_00";
    for (int group = 0; group < kGroups; ++group) {
      for (int number = 0; number < kNumbers; ++number) {
        usual[2] = static_cast<char>('1' + group);
        usual[4] = static_cast<char>('0' + number / 10);
        usual[5] = static_cast<char>('0' + number % 10);
        signatures[group][number] = TTextSignature::Of(Korvane::TypeCaption(usual));
      }
    }
    return signatures;
  }();
  if (code.size() == 6 && code.substr(0, 2) == "CM" && code[2] >= '1' && code[2] < '1' + kGroups && code[3] == '_' &&
      IsDigit(code[4]) && IsDigit(code[5]))
    return table[code[2] - '1'][(code[4] - '0') * 10 + (code[5] - '0')];
  return TTextSignature::Of(Korvane::TypeCaption(code));
}

}  // namespace

TTextSignature RecordSignature(const Korvane::TCar& car) {
  using Korvane::TCar;
  // Every cell but the vehicle information shows texts of the record or a part of them: the
  // mobile, plate, driver and destinations, which it keeps side by side, and the remarks,
  // position and time, likewise. The information shows the captions of the types, the length
  // and tonnage (digits, which no signature holds) with their units.
  static_assert(TCar::kExpectedFlow == TCar::kDriverName + 1 && TCar::kLocatedTime == TCar::kDescription + 2);
  TTextSignature signature = TTextSignature::Of(car.textsFrom(TCar::kLocateNumber, TCar::kExpectedFlow));
  signature.add(car.textsFrom(TCar::kDescription, TCar::kLocatedTime));
  for (const std::string_view model : {car.model_1.view(), car.model_2.view(), car.model_3.view(), car.model_4.view()})
    if (!model.empty()) signature |= CaptionSignature(model);
  static const TTextSignature units = TTextSignature::Of("米吨");
  return signature | units;
}

TTextSignature CarCellsSignature(const TTextSignature& cells, bool membershipValid) {
  static const TTextSignature statuses = [] {
    TTextSignature signature;
    signature.add(kRegistered);
    signature.add(kUnregistered);
    return signature;
  }();
  static const TTextSignature withoutMembership = [] {
    const Korvane::TCar none;
    std::string scratch;
    TTextSignature signature = statuses;
    for (const int column : {kPositionColumn, kTimeColumn}) signature.add(CarCellUtf8(none, column, false, scratch));
    return signature;
  }();
  return cells | (membershipValid ? statuses : withoutMembership);
}

void JoinCarCells(const Korvane::TCar& car, bool membershipValid, const TRowSearchText& kept, TSearchRow& row) {
  using Korvane::TCar;
  // The mobile, plate and driver cells show the record's fields of those names, which it keeps
  // side by side.
  static_assert(TCar::kPlateNumber == TCar::kLocateNumber + 1 && TCar::kDriverName == TCar::kPlateNumber + 1);
  row.joined.clear();
  row.join(car.textsFrom(TCar::kLocateNumber, TCar::kDriverName));
  row.join(car.description.view());
  row.join(CarStatusText(car));
  if (!kept) {
    for (const int column : {kInfoColumn, kPositionColumn, kTimeColumn, kFlowColumn})
      row.join(CarCellUtf8(car, column, membershipValid, row.made[static_cast<std::size_t>(column)]));
    return;
  }
  if (membershipValid) {
    // Information, position, time and destinations, kept side by side.
    const std::string_view info = kept.cell(kInfoColumn);
    const std::string_view flow = kept.cell(kFlowColumn);
    row.join({info.data(), static_cast<std::size_t>(flow.data() + flow.size() - info.data())});
  } else {
    std::string unused;  // the texts shown without a membership are fixed ones
    row.join(kept.cell(kInfoColumn));
    row.join(kept.cell(kFlowColumn));
    row.join(CarCellUtf8(car, kPositionColumn, false, unused));
    row.join(CarCellUtf8(car, kTimeColumn, false, unused));
  }
}

// ---- Finding a word ------------------------------------------------------------------------------

TWordFinder::TWordFinder(std::string_view word, bool anyCase)
    // A word without Latin letters reads the same in any case.
    : word_(word), anyCase_(anyCase && std::any_of(word.begin(), word.end(), IsLatinLetter)) {
  if (anyCase_) std::transform(word_.begin(), word_.end(), word_.begin(), SmallLatin);
  // In any case a letter stands in the text as one of two bytes: another byte is looked for
  // where the word has one.
  const auto commonness = [this](char c) {
    return anyCase_ && IsLatinLetter(c) ? 3 : Commonness(static_cast<unsigned char>(c));
  };
  for (std::size_t at = 1; at < word_.size(); ++at)
    if (commonness(word_[at]) < commonness(word_[anchor_])) anchor_ = at;
  anchorIsLetter_ = anyCase_ && !word_.empty() && IsLatinLetter(word_[anchor_]);
}

bool TWordFinder::standsAt(const char* at) const {
  if (!anyCase_) return std::memcmp(at, word_.data(), word_.size()) == 0;
  for (std::size_t i = 0; i < word_.size(); ++i)
    if (SmallLatin(at[i]) != word_[i]) return false;
  return true;
}

bool TWordFinder::occursIn(std::string_view text) const {
  if (word_.empty()) return true;
  if (text.size() < word_.size()) return false;
  const char* const first = text.data();
  const char* const last = text.data() + (text.size() - word_.size());  // the last place the word may start
  if (anchorIsLetter_) {
    for (const char* at = first; at <= last; ++at)
      if (SmallLatin(at[anchor_]) == word_[anchor_] && standsAt(at)) return true;
    return false;
  }
  // The anchor byte is looked for as memchr does, the word compared where it stands.
  const char anchor = word_[anchor_];
  const char* at = first + anchor_;
  const char* const lastAnchor = last + anchor_;
  while (at <= lastAnchor) {
    at = platform::FindByte(at, anchor, static_cast<std::size_t>(lastAnchor - at) + 1);
    if (at == nullptr) return false;
    if (standsAt(at - anchor_)) return true;
    ++at;
  }
  return false;
}

// ---- The search ------------------------------------------------------------------------------------

// A word with its finders, as typed and in any case, and the signature of its characters.
struct TSearchQuery::Word {
  explicit Word(const std::string& typed)
      : asTyped(typed), inAnyCase(typed, true), signature(TTextSignature::Of(typed)) {}

  const TWordFinder asTyped;
  const TWordFinder inAnyCase;
  const TTextSignature signature;
};

TSearchQuery::TSearchQuery(std::string_view text, int field, bool allWords)
    : column_(SearchColumn(field)), allWords_(allWords), readsCells_(column_ >= 0) {
  for (const std::string& word : SearchWords(Korvane::TrimBlanks(text))) {
    // Joined cells are parted by NULs: a word with one could be found across two cells.
    if (word.find(kCellEnd) != std::string::npos) readsCells_ = true;
    words_.push_back(std::make_unique<Word>(word));
  }
}

TSearchQuery::~TSearchQuery() = default;

// The words' answers combined left to right, each asked only where it still counts.
template <typename WordFound>
bool TSearchQuery::combine(const WordFound& found) const {
  bool result = false;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    const bool last = i + 1 == words_.size();
    if (i == 0)
      result = found(*words_[i], last);
    else if (allWords_)
      result = result && found(*words_[i], last);
    else
      result = result || found(*words_[i], last);
  }
  return result;
}

bool TSearchQuery::matches(const TSearchRow& row, const TTextSignature* cells) const {
  return combine([this, &row, cells](const Word& word, bool last) {
    return (cells == nullptr || mayOccur(word, *cells)) && wordMatches(word, last, row);
  });
}

bool TSearchQuery::mayMatch(const TTextSignature& cells) const {
  return combine([this, &cells](const Word& word, bool) { return mayOccur(word, cells); });
}

bool TSearchQuery::mayOccur(const Word& word, const TTextSignature& cells) const {
  // One column is searched by its own texts (a last destination also answers "全国"): only
  // a search of every column goes by the signature of every cell.
  return column_ >= 0 || cells.mayHold(word.signature);
}

bool TSearchQuery::wordMatches(const Word& word, bool last, const TSearchRow& row) const {
  if (column_ < 0) {
    if (!readsCells_) return word.inAnyCase.occursIn(row.joined);
    return std::any_of(row.cells.begin(), row.cells.end(),
                       [&word](std::string_view cell) { return word.inAnyCase.occursIn(cell); });
  }
  const std::string_view cell = row.cells[static_cast<std::size_t>(column_)];
  if (word.asTyped.occursIn(cell)) return true;
  // A vehicle that wants to go anywhere is one more answer to the last destination asked for.
  return last && column_ == kFlowColumn && cell == kNationwide;
}

}  // namespace fleet
