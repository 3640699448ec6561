#include "windows/fleet/GridSort.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <bit>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace fleet {
namespace {

constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;
constexpr std::uint32_t kPending = 0xFFFFFFFEu;  // met in this sort, placed when it has read all
constexpr std::uint32_t kIgnored = 0;
// Marks a key's entry that still holds a character, to be placed once every text is read.
// Characters take 21 bits, places far fewer than 31.
constexpr std::uint32_t kCharacterMark = 0x80000000u;
// A key's head holds its first places, as many to a number as fit in 63 bits at the width of
// the largest place known (a few thousand characters make 12 bits: five places a number),
// and 0 for a place a short key does not have: places start at 1, so a shorter key's head is
// the smaller one.
constexpr int kNumberBits = 63;

// Each character's place in the collation of the current locale, learnt as characters turn
// up and kept for the rest of the run (per locale).
class TCharacterPlaces {
 public:
  std::uint32_t place(char32_t c) const {
    if (c < basic_.size()) return basic_[c];
    const auto it = others_.find(c);
    return it == others_.end() ? kUnknown : it->second;
  }

  // Gives the characters met for the first time a place, placing all known ones anew: the
  // places they had before move to make room, and the result maps each old place to its new
  // one.
  std::vector<std::uint32_t> learn(const std::vector<char32_t>& fresh) {
    std::vector<std::pair<char32_t, std::uint32_t>> before;
    before.reserve(known_.size());
    std::uint32_t largest = kIgnored;
    for (const char32_t c : known_) {
      before.emplace_back(c, place(c));
      largest = std::max(largest, before.back().second);
    }
    known_.insert(known_.end(), fresh.begin(), fresh.end());
    placeAll();
    std::vector<std::uint32_t> moved(largest + 1, kIgnored);
    for (const auto& [c, old] : before) moved[old] = place(c);
    return moved;
  }

  std::uint32_t largest() const { return largest_; }

  // Marks a character as met, to be placed by the next learn().
  void meet(char32_t c) { assign(c, kPending); }

  void useCurrentLocale() {
    const QString name = QLocale().bcp47Name();
    if (name == localeName_ && !basic_.empty()) return;
    localeName_ = name;
    largest_ = kIgnored;
    basic_.assign(0x10000, kUnknown);
    others_.clear();
    known_.clear();
  }

 private:
  void assign(char32_t c, std::uint32_t place) {
    if (c < basic_.size())
      basic_[c] = place;
    else
      others_[c] = place;
  }

  void placeAll() {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<char32_t, QString>> texts;
    texts.reserve(known_.size());
    for (const char32_t c : known_) texts.emplace_back(c, QString::fromUcs4(&c, 1));
    std::sort(texts.begin(), texts.end(), [&](const auto& a, const auto& b) {
      return collator.compare(a.second, b.second) < 0;
    });
    std::uint32_t place = kIgnored;
    const QString* previous = nullptr;
    for (const auto& [c, text] : texts) {
      if (collator.compare(text, QString()) == 0) {
        assign(c, kIgnored);
        continue;
      }
      if (previous == nullptr || collator.compare(*previous, text) != 0) ++place;
      assign(c, place);
      previous = &text;
    }
    largest_ = place;
  }

  std::uint32_t largest_ = kIgnored;  // the largest place given
  QString localeName_;
  std::vector<std::uint32_t> basic_;
  std::unordered_map<char32_t, std::uint32_t> others_;
  std::vector<char32_t> known_;
};

TCharacterPlaces& Places() {
  static TCharacterPlaces places;
  return places;
}

// The next character of UTF-8 text at `at`, moving `at` past it; U+FFFD for a byte that
// starts no valid character.
char32_t NextCharacter(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  const int extra = lead >= 0xF0 && lead < 0xF5   ? 3
                    : lead >= 0xE0 && lead < 0xF0 ? 2
                    : lead >= 0xC2 && lead < 0xE0 ? 1
                                                  : 0;
  if (extra == 0 || at + extra >= text.size()) {
    ++at;
    return 0xFFFD;
  }
  char32_t c = lead & (0x3F >> extra);
  for (int i = 1; i <= extra; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      ++at;
      return 0xFFFD;
    }
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  at += extra + 1;
  return c;
}

}  // namespace

TCollationKeys::TCollationKeys(int count, const TextOf& textOf) {
  TCharacterPlaces& places = Places();
  places.useCurrentLocale();
  // Each character becomes its place at once; one met for the first time stays a character
  // until all are read and the new ones placed together.
  std::vector<char32_t> fresh;
  starts_.assign(static_cast<std::size_t>(count), 0);
  lengths_.assign(static_cast<std::size_t>(count), 0);
  places_.reserve(static_cast<std::size_t>(count) * 24);
  // Heads are packed as the places come, at the width of the largest place known so far.
  heads_.resize(static_cast<std::size_t>(count));
  setPlaceBits(places.largest());
  std::string scratch;
  for (int i = 0; i < count; ++i) {
    starts_[i] = static_cast<std::uint32_t>(places_.size());
    const std::string_view text = textOf(i, scratch);
    for (std::size_t at = 0; at < text.size();) {
      const char32_t c = NextCharacter(text, at);
      std::uint32_t place = places.place(c);
      if (place == kUnknown) {
        places.meet(c);
        fresh.push_back(c);
        place = kPending;
      }
      if (place == kPending)
        places_.push_back(static_cast<std::uint32_t>(c) | kCharacterMark);
      else if (place != kIgnored)
        places_.push_back(place);
    }
    lengths_[i] = static_cast<std::uint32_t>(places_.size()) - starts_[i];
    makeHead(i);
  }
  if (fresh.empty()) return;
  // New characters move the places of the others: the heads are made again.
  placeNewCharacters(places.learn(fresh));
  setPlaceBits(places.largest());
  for (int i = 0; i < count; ++i) makeHead(i);
}

// The characters left in the keys become their places and the places written before move as
// `moved` says; characters the collation ignores drop out, and the keys close up.
void TCollationKeys::placeNewCharacters(const std::vector<std::uint32_t>& moved) {
  const TCharacterPlaces& places = Places();
  std::size_t kept = 0;
  for (std::size_t key = 0; key < starts_.size(); ++key) {
    const std::uint32_t begin = starts_[key];
    const std::uint32_t end = begin + lengths_[key];
    starts_[key] = static_cast<std::uint32_t>(kept);
    for (std::uint32_t at = begin; at < end; ++at) {
      const std::uint32_t entry = places_[at];
      const std::uint32_t place = (entry & kCharacterMark) != 0
                                      ? places.place(static_cast<char32_t>(entry & ~kCharacterMark))
                                      : moved[entry];
      if (place != kIgnored) places_[kept++] = place;
    }
    lengths_[key] = static_cast<std::uint32_t>(kept) - starts_[key];
  }
  places_.resize(kept);
}

TCollationKeys::TCollationKeys(const std::vector<QString>& texts)
    : TCollationKeys(static_cast<int>(texts.size()), [&texts](int i, std::string& scratch) {
        scratch = texts[i].toStdString();
        return std::string_view(scratch);
      }) {}

void TCollationKeys::setPlaceBits(std::uint32_t largest) {
  placeBits_ = std::max(1, static_cast<int>(std::bit_width(largest)));
  placesPerNumber_ = kNumberBits / placeBits_;
}

void TCollationKeys::makeHead(int key) {
  const std::uint32_t* place = places_.data() + starts_[key];
  const std::uint32_t length = lengths_[key];
  std::uint32_t at = 0;
  for (std::uint64_t& number : heads_[key].numbers) {
    number = 0;
    for (int i = 0; i < placesPerNumber_; ++i, ++at) number = (number << placeBits_) | (at < length ? place[at] : 0);
  }
}

namespace {

int CompareFrom(const std::uint32_t* x, const std::uint32_t* xEnd, const std::uint32_t* y,
                const std::uint32_t* yEnd) {
  for (; x != xEnd && y != yEnd; ++x, ++y)
    if (*x != *y) return *x < *y ? -1 : 1;
  if (x != xEnd) return 1;
  return y != yEnd ? -1 : 0;
}

}  // namespace

int TCollationKeys::compare(int a, int b) const {
  if (heads_[a] != heads_[b]) return heads_[a] < heads_[b] ? -1 : 1;
  return compareTails(a, b);
}

// Equal heads: the first places are the same, so the comparison goes on after them.
int TCollationKeys::compareTails(int a, int b) const {
  const std::uint32_t* x = places_.data() + starts_[a];
  const std::uint32_t* xEnd = x + lengths_[a];
  const std::uint32_t* y = places_.data() + starts_[b];
  const std::uint32_t* yEnd = y + lengths_[b];
  const int headPlaces = kHeadNumbers * placesPerNumber_;
  const auto skip = [headPlaces](const std::uint32_t* at, const std::uint32_t* end) {
    return end - at < headPlaces ? end : at + headPlaces;
  };
  return CompareFrom(skip(x, xEnd), xEnd, skip(y, yEnd), yEnd);
}

namespace {

// An entry being sorted: its key's head beside it, so that most comparisons need nothing else.
struct SortEntry {
  TCollationKeys::Head head;
  int index;
};

int CompareEntries(const SortEntry& a, const SortEntry& b, const TCollationKeys& keys) {
  for (int number = 0; number < TCollationKeys::kHeadNumbers; ++number)
    if (a.head.numbers[number] != b.head.numbers[number])
      return a.head.numbers[number] < b.head.numbers[number] ? -1 : 1;
  return keys.compareTails(a.index, b.index);
}

}  // namespace

void Quicksort(std::vector<int>& indexes, int low, int high, const TCollationKeys& keys) {
  if (low >= high) return;
  std::vector<SortEntry> entries;
  entries.reserve(static_cast<std::size_t>(high - low + 1));
  for (int i = low; i <= high; ++i) entries.push_back({keys.head(indexes[i]), indexes[i]});
  std::sort(entries.begin(), entries.end(),
            [&keys](const SortEntry& a, const SortEntry& b) { return CompareEntries(a, b, keys) < 0; });
  for (int i = low; i <= high; ++i) indexes[i] = entries[i - low].index;
}

std::vector<int> SortedOrder(const std::vector<QString>& texts) {
  const TCollationKeys keys(texts);
  std::vector<int> indexes(texts.size());
  std::iota(indexes.begin(), indexes.end(), 0);
  Quicksort(indexes, 0, static_cast<int>(indexes.size()) - 1, keys);
  return indexes;
}

}  // namespace fleet
