#include "windows/fleet/grid/ColumnOrder.h"

#include <algorithm>
#include <bit>
#include <numeric>
#include <utility>

#include "windows/fleet/grid/CharacterPlaces.h"

namespace fleet {
namespace {

constexpr std::uint32_t kUnknown = TCharacterPlaces::kUnknown;
constexpr std::uint32_t kIgnored = TCharacterPlaces::kIgnored;
constexpr int kNumberBits = 63;
// Rows read between two looks at the clock, and the width of the runs sorted at once: each
// well under a millisecond.
constexpr int kRowsPerUnit = 256;
constexpr int kRunWidth = 2048;
constexpr int kMergedPerUnit = 8192;

}  // namespace

TColumnOrderMaker::TColumnOrderMaker(std::vector<std::uint32_t> ids)
    : table_(TCharacterPlaces::ForCurrentLocale()), ids_(std::move(ids)) {
  restart();
}

void TColumnOrderMaker::restart() {
  lessons_ = table_.lessons();
  const std::size_t count = ids_.size();
  places_.clear();
  starts_.assign(count, 0);
  lengths_.assign(count, 0);
  heads_.assign(count, {});
  fresh_.clear();
  read_ = 0;
  placeBits_ = std::max(1, static_cast<int>(std::bit_width(table_.largest())));
  placesPerNumber_ = kNumberBits / placeBits_;
  keys_.clear();
  merged_.clear();
  sorted_ = 0;
  width_ = 0;
  pairStart_ = 0;
  leftAt_ = 0;
  rightAt_ = 0;
  mergedTo_ = 0;
  done_ = false;
}

bool TColumnOrderMaker::work(const TextOf& textOf, Clock::time_point deadline) {
  // Places read before someone else taught the table new characters have moved.
  if (!done_ && table_.lessons() != lessons_) restart();
  const int count = static_cast<int>(ids_.size());
  while (!done_ && Clock::now() < deadline) {
    if (read_ < count) {
      readSome(textOf);
    } else if (sorted_ < count) {
      sortRun();
    } else if (width_ < count) {
      mergeRuns();
    } else {
      done_ = true;
    }
  }
  return done_;
}

std::vector<std::uint32_t> TColumnOrderMaker::takeOrder() {
  std::vector<std::uint32_t> order(keys_.size());
  for (std::size_t i = 0; i < keys_.size(); ++i) order[i] = ids_[static_cast<std::size_t>(keys_[i])];
  return order;
}

void TColumnOrderMaker::readSome(const TextOf& textOf) {
  const int last = std::min(static_cast<int>(ids_.size()), read_ + kRowsPerUnit);
  // Room for every key's places at the rate of the first rows, and half as much again: the
  // places of a whole column take megabytes, and each time their room doubled, one step would
  // copy them all into fresh memory.
  if (read_ == kRowsPerUnit) places_.reserve(places_.size() / kRowsPerUnit * ids_.size() * 3 / 2 + kRowsPerUnit);
  std::string scratch;
  for (; read_ < last; ++read_) {
    const auto start = static_cast<std::uint32_t>(places_.size());
    const std::string_view text = textOf(ids_[static_cast<std::size_t>(read_)], scratch);
    bool marked = false;
    for (std::size_t at = 0; at < text.size();) {
      const char32_t c = NextCharacter(text, at);
      const std::uint32_t place = table_.place(c);
      if (place == kUnknown) {
        fresh_.push_back(c);
        places_.push_back(static_cast<std::uint32_t>(c) | kCharacterMark);
        marked = true;
      } else if (place != kIgnored) {
        places_.push_back(place);
      }
    }
    starts_[read_] = start;
    lengths_[read_] = static_cast<std::uint32_t>(places_.size()) - start;
    if (!marked) makeHead(read_);
  }
  if (!fresh_.empty()) learnFreshCharacters();
  if (read_ == static_cast<int>(ids_.size())) {
    keys_.resize(ids_.size());
    std::iota(keys_.begin(), keys_.end(), 0);
  }
}

// The table learns the new characters; every place read so far moves as it says, the new
// characters take their places, ignored ones drop out, and the heads are made anew.
void TColumnOrderMaker::learnFreshCharacters() {
  const std::vector<std::uint32_t> moved = table_.learn(fresh_);
  fresh_.clear();
  lessons_ = table_.lessons();
  placeBits_ = std::max(1, static_cast<int>(std::bit_width(table_.largest())));
  placesPerNumber_ = kNumberBits / placeBits_;
  std::size_t kept = 0;
  for (int key = 0; key < read_; ++key) {
    const std::uint32_t begin = starts_[key];
    starts_[key] = static_cast<std::uint32_t>(kept);
    kept = PlaceKeyAnew(places_.data(), begin, begin + lengths_[key], kept, moved, table_);
    lengths_[key] = static_cast<std::uint32_t>(kept) - starts_[key];
    makeHead(key);
  }
  places_.resize(kept);
}

void TColumnOrderMaker::makeHead(int key) {
  PackHead(heads_[key], places_.data() + starts_[key], lengths_[key], placeBits_, placesPerNumber_);
}

bool TColumnOrderMaker::before(int a, int b) const {
  if (heads_[a] != heads_[b]) return heads_[a] < heads_[b];
  // Equal heads: the comparison goes on after the places they hold.
  const auto headPlaces = static_cast<std::uint32_t>(TCollationKeys::kHeadNumbers * placesPerNumber_);
  const std::uint32_t skipA = std::min(headPlaces, lengths_[a]);
  const std::uint32_t skipB = std::min(headPlaces, lengths_[b]);
  const std::uint32_t* x = places_.data() + starts_[a] + skipA;
  const std::uint32_t* xEnd = places_.data() + starts_[a] + lengths_[a];
  const std::uint32_t* y = places_.data() + starts_[b] + skipB;
  const std::uint32_t* yEnd = places_.data() + starts_[b] + lengths_[b];
  return std::lexicographical_compare(x, xEnd, y, yEnd);
}

void TColumnOrderMaker::sortRun() {
  const int count = static_cast<int>(keys_.size());
  const int end = std::min(count, sorted_ + kRunWidth);
  std::sort(keys_.begin() + sorted_, keys_.begin() + end, [this](int a, int b) { return before(a, b); });
  sorted_ = end;
  if (sorted_ == count) width_ = kRunWidth;
}

// A part of the merge of two neighbouring runs, at most kMergedPerUnit keys; a pass over
// every run doubles their width.
void TColumnOrderMaker::mergeRuns() {
  const int count = static_cast<int>(keys_.size());
  if (mergedTo_ == 0) merged_.resize(keys_.size());
  const int middle = std::min(count, pairStart_ + width_);
  const int end = std::min(count, pairStart_ + 2 * width_);
  if (mergedTo_ == pairStart_) {  // the pair's first part
    leftAt_ = pairStart_;
    rightAt_ = middle;
  }
  for (int made = 0; made < kMergedPerUnit && mergedTo_ < end; ++made) {
    const bool takeRight = leftAt_ == middle || (rightAt_ < end && before(keys_[rightAt_], keys_[leftAt_]));
    merged_[mergedTo_++] = takeRight ? keys_[rightAt_++] : keys_[leftAt_++];
  }
  if (mergedTo_ < end) return;
  pairStart_ = end;
  if (pairStart_ < count) return;
  keys_.swap(merged_);
  pairStart_ = 0;
  leftAt_ = 0;
  rightAt_ = 0;
  mergedTo_ = 0;
  width_ *= 2;
}

int CompareTexts(std::string_view a, std::string_view b) {
  TCharacterPlaces& table = TCharacterPlaces::ForCurrentLocale();
  // Characters the table does not know are learnt first: learning moves the places.
  std::vector<char32_t> fresh;
  for (const std::string_view text : {a, b})
    for (std::size_t at = 0; at < text.size();)
      if (const char32_t c = NextCharacter(text, at); table.place(c) == kUnknown) fresh.push_back(c);
  if (!fresh.empty()) table.learn(fresh);
  // The next place of a text, skipping what the collation ignores; 0 at its end.
  const auto next = [&table](std::string_view text, std::size_t& at) -> std::uint32_t {
    while (at < text.size())
      if (const std::uint32_t place = table.place(NextCharacter(text, at)); place != kIgnored) return place;
    return 0;
  };
  std::size_t atA = 0;
  std::size_t atB = 0;
  for (;;) {
    const std::uint32_t x = next(a, atA);
    const std::uint32_t y = next(b, atB);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

}  // namespace fleet
