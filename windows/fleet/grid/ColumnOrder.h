// The ascending order of one grid column, made a little at a time: the rows' collation keys
// read in short steps, then sorted by a merge sort whose merges are the steps, so that the
// GUI thread can make it in its idle time without ever stopping for long.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "windows/fleet/grid/GridSort.h"

namespace fleet {

class TCharacterPlaces;

class TColumnOrderMaker {
 public:
  // The UTF-8 text of the row with this id (empty for a row that is gone): a view that lasts
  // until the next call, or of `scratch`.
  using TextOf = std::function<std::string_view(std::uint32_t id, std::string& scratch)>;
  using Clock = std::chrono::steady_clock;

  // Orders the rows `ids` (each once).
  explicit TColumnOrderMaker(std::vector<std::uint32_t> ids);

  // Works until `deadline` passes or the order is made; true once it is made.
  bool work(const TextOf& textOf, Clock::time_point deadline);
  // The ids in ascending order of their texts; once made.
  std::vector<std::uint32_t> takeOrder();

 private:
  void restart();
  void readSome(const TextOf& textOf);
  void learnFreshCharacters();
  void makeHead(int key);
  void sortRun();
  void mergeRuns();
  bool before(int a, int b) const;

  TCharacterPlaces& table_;
  std::uint64_t lessons_ = 0;  // the table's lessons the places were read with
  std::vector<std::uint32_t> ids_;
  // Reading: every key's places one after the other, characters the table did not know kept
  // as characters until the end of the step.
  std::vector<std::uint32_t> places_;
  std::vector<std::uint32_t> starts_;
  std::vector<std::uint32_t> lengths_;
  std::vector<TCollationKeys::Head> heads_;
  std::vector<char32_t> fresh_;
  int read_ = 0;
  int placeBits_ = 1;
  int placesPerNumber_ = 1;
  // Sorting: key numbers, sorted in runs that double in width.
  std::vector<int> keys_;
  std::vector<int> merged_;
  int sorted_ = 0;     // runs of the first width sorted so far, in keys
  int width_ = 0;      // the width of the runs being merged
  int pairStart_ = 0;  // where the two runs being merged begin
  int leftAt_ = 0;     // the next key of each of them
  int rightAt_ = 0;
  int mergedTo_ = 0;  // keys merged in this pass so far
  bool done_ = false;
};

// Compares two UTF-8 texts as their collation keys compare (<0, 0, >0), learning characters
// the locale's table does not know yet. GUI thread, while no key is read elsewhere.
int CompareTexts(std::string_view a, std::string_view b);

}  // namespace fleet
