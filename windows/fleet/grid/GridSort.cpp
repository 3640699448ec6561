#include "windows/fleet/grid/GridSort.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <exception>
#include <future>
#include <numeric>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>

#include "Korvane/JobThread.h"
#include "windows/fleet/grid/CharacterPlaces.h"

namespace fleet {
namespace {

constexpr std::uint32_t kUnknown = TCharacterPlaces::kUnknown;
constexpr std::uint32_t kIgnored = TCharacterPlaces::kIgnored;
// A key's head holds its first places, as many to a number as fit in 63 bits at the width of
// the largest place known (a few thousand characters make 12 bits: five places a number),
// and 0 for a place a short key does not have: places start at 1, so a shorter key's head is
// the smaller one.
constexpr int kNumberBits = 63;

// Room for places made ready for each row: more than most grid texts have characters.
constexpr std::size_t kPlacesPerRowReserved = 24;

// Below this many rows for each, a second thread costs more than it saves.
constexpr int kRowsPerThread = 16384;

// How many threads share the work on `count` rows: two on a machine with two cores or more.
int ThreadsFor(int count) { return count >= 2 * kRowsPerThread && std::thread::hardware_concurrency() >= 2 ? 2 : 1; }

// The thread the slices after the first run on, made by the first use and kept to the end of
// the process: a sort or a search would otherwise start one, which costs about a millisecond
// where starting a thread is slow (under Wine). Never destroyed, so that no static destructor
// waits for it at exit.
Korvane::TJobThread& SliceThread() {
  static auto* const thread = new Korvane::TJobThread;
  return *thread;
}

// Slice `slice` queued on the slice thread, or nothing when it is to run here: on the slice
// thread itself (it would wait for its own job) or when the system has no thread to give.
std::optional<std::future<void>> QueueSlice(const std::function<void(int slice)>& work, int slice) {
  Korvane::TJobThread& thread = SliceThread();
  if (thread.IsCurrent()) return std::nullopt;
  try {
    return thread.Run<void>([&work, slice] { work(slice); });
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

// Runs work(0) .. work(slices - 1), the first on this thread, the others on the slice thread
// in turn (or here), and returns when all are done, rethrowing what one of them threw.
void RunSlices(int slices, const std::function<void(int slice)>& work) {
  std::vector<std::future<void>> others;
  std::exception_ptr failure;
  try {
    for (int slice = 1; slice < slices; ++slice) {
      if (std::optional<std::future<void>> queued = QueueSlice(work, slice))
        others.push_back(std::move(*queued));
      else
        work(slice);
    }
    work(0);
  } catch (...) {
    failure = std::current_exception();
  }
  // The queued slices use `work` until they end: none is left running when this returns.
  for (std::future<void>& other : others) other.wait();
  if (failure) std::rethrow_exception(failure);
  for (std::future<void>& other : others) other.get();
}

}  // namespace

// The keys of rows first .. last - 1, read on one thread: their places in a list of their
// own (the keys' starts count from its beginning), and the characters the table did not
// know, still as characters in the places.
struct TCollationKeys::Slice {
  int first = 0;
  int last = 0;
  std::vector<std::uint32_t> places;
  std::unordered_set<char32_t> fresh;
};

TCollationKeys::TCollationKeys(int count, const TextOf& textOf) {
  TCharacterPlaces& table = TCharacterPlaces::ForCurrentLocale();
  starts_.assign(static_cast<std::size_t>(count), 0);
  lengths_.assign(static_cast<std::size_t>(count), 0);
  heads_.resize(static_cast<std::size_t>(count));
  // Heads are packed as the places come, at the width of the largest place known so far.
  setPlaceBits(table.largest());
  const int threads = ThreadsFor(count);
  std::vector<Slice> slices(static_cast<std::size_t>(threads));
  for (int slice = 0; slice < threads; ++slice) {
    slices[slice].first = static_cast<int>(static_cast<std::int64_t>(count) * slice / threads);
    slices[slice].last = static_cast<int>(static_cast<std::int64_t>(count) * (slice + 1) / threads);
  }
  // The first slice's list takes the others' places after its own: room for every row in it
  // (only the room used is ever touched).
  slices[0].places.reserve(static_cast<std::size_t>(count) * kPlacesPerRowReserved);
  RunSlices(threads, [&](int slice) { readTexts(slices[slice], textOf, table); });
  std::vector<char32_t> fresh;
  for (const Slice& slice : slices) fresh.insert(fresh.end(), slice.fresh.begin(), slice.fresh.end());
  if (!fresh.empty()) {
    // New characters move the places of the others: every slice is placed anew.
    const std::vector<std::uint32_t> moved = table.learn(fresh);
    setPlaceBits(table.largest());
    RunSlices(threads, [&](int slice) { placeNewCharacters(slices[slice], moved, table); });
  }
  // The slices' places one after the other.
  places_ = std::move(slices[0].places);
  std::size_t total = places_.size();
  for (std::size_t slice = 1; slice < slices.size(); ++slice) total += slices[slice].places.size();
  places_.reserve(total);
  for (std::size_t slice = 1; slice < slices.size(); ++slice) {
    const auto offset = static_cast<std::uint32_t>(places_.size());
    for (int key = slices[slice].first; key < slices[slice].last; ++key) starts_[key] += offset;
    places_.insert(places_.end(), slices[slice].places.begin(), slices[slice].places.end());
  }
}

// Each character becomes its place at once; one the table does not know stays a character
// until every slice is read and the new ones are placed together.
void TCollationKeys::readTexts(Slice& slice, const TextOf& textOf, const TCharacterPlaces& table) {
  std::vector<std::uint32_t>& places = slice.places;
  places.reserve(static_cast<std::size_t>(slice.last - slice.first) * kPlacesPerRowReserved);
  std::string scratch;
  for (int key = slice.first; key < slice.last; ++key) {
    const auto start = static_cast<std::uint32_t>(places.size());
    const std::string_view text = textOf(key, scratch);
    for (std::size_t at = 0; at < text.size();) {
      const char32_t c = NextCharacter(text, at);
      const std::uint32_t place = table.place(c);
      if (place == kUnknown) {
        slice.fresh.insert(c);
        places.push_back(static_cast<std::uint32_t>(c) | kCharacterMark);
      } else if (place != kIgnored) {
        places.push_back(place);
      }
    }
    starts_[key] = start;
    lengths_[key] = static_cast<std::uint32_t>(places.size()) - start;
    makeHead(heads_[key], places.data() + start, lengths_[key]);
  }
}

// The characters left in a slice's keys become their places, and the places written before
// move as `moved` says; characters the collation ignores drop out, the keys close up and get
// their heads anew.
void TCollationKeys::placeNewCharacters(Slice& slice, const std::vector<std::uint32_t>& moved,
                                        const TCharacterPlaces& table) {
  std::vector<std::uint32_t>& places = slice.places;
  std::size_t kept = 0;
  for (int key = slice.first; key < slice.last; ++key) {
    const std::uint32_t begin = starts_[key];
    starts_[key] = static_cast<std::uint32_t>(kept);
    kept = PlaceKeyAnew(places.data(), begin, begin + lengths_[key], kept, moved, table);
    lengths_[key] = static_cast<std::uint32_t>(kept) - starts_[key];
    makeHead(heads_[key], places.data() + starts_[key], lengths_[key]);
  }
  places.resize(kept);
}

std::size_t PlaceKeyAnew(std::uint32_t* places, std::uint32_t begin, std::uint32_t end, std::size_t to,
                         const std::vector<std::uint32_t>& moved, const TCharacterPlaces& table) {
  for (std::uint32_t at = begin; at < end; ++at) {
    const std::uint32_t entry = places[at];
    const std::uint32_t place =
        (entry & kCharacterMark) != 0 ? table.place(static_cast<char32_t>(entry & ~kCharacterMark)) : moved[entry];
    if (place != kIgnored) places[to++] = place;
  }
  return to;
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

void TCollationKeys::makeHead(Head& head, const std::uint32_t* place, std::uint32_t length) const {
  PackHead(head, place, length, placeBits_, placesPerNumber_);
}

void PackHead(TCollationKeys::Head& head, const std::uint32_t* place, std::uint32_t length, int bits, int perNumber) {
  std::uint32_t at = 0;
  for (std::uint64_t& number : head.numbers) {
    number = 0;
    for (int i = 0; i < perNumber; ++i, ++at) number = (number << bits) | (at < length ? place[at] : 0);
  }
}

namespace {

int CompareFrom(const std::uint32_t* x, const std::uint32_t* xEnd, const std::uint32_t* y, const std::uint32_t* yEnd) {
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
  const auto before = [&keys](const SortEntry& a, const SortEntry& b) { return CompareEntries(a, b, keys) < 0; };
  if (ThreadsFor(static_cast<int>(entries.size())) == 1) {
    std::sort(entries.begin(), entries.end(), before);
  } else {
    const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(entries.size() / 2);
    RunSlices(2, [&](int slice) {
      if (slice == 0)
        std::sort(entries.begin(), middle, before);
      else
        std::sort(middle, entries.end(), before);
    });
    std::inplace_merge(entries.begin(), middle, entries.end(), before);
  }
  for (int i = low; i <= high; ++i) indexes[i] = entries[i - low].index;
}

void ForRowsOnThreads(int count, const std::function<void(int first, int last)>& work) {
  const int threads = ThreadsFor(count);
  RunSlices(threads, [&](int slice) {
    work(static_cast<int>(static_cast<std::int64_t>(count) * slice / threads),
         static_cast<int>(static_cast<std::int64_t>(count) * (slice + 1) / threads));
  });
}

std::vector<int> SortedOrder(const std::vector<QString>& texts) {
  const TCollationKeys keys(texts);
  std::vector<int> indexes(texts.size());
  std::iota(indexes.begin(), indexes.end(), 0);
  Quicksort(indexes, 0, static_cast<int>(indexes.size()) - 1, keys);
  return indexes;
}

}  // namespace fleet
