/*
 * Keeps numbers in a linear-probing table whose size is a power of two, each slot beside its
 * text's hash; insert keeps the table at most half full, erased slots included, and erase leaves a
 * marker that lookups step over.
 */
#include "Korvane/TextIndex.h"

#include <algorithm>
#include <bit>

namespace Korvane {

std::uint32_t TTextIndex::Hash(std::string_view text) {
  // FNV-1a, then mixed so that the low bits, which choose the slot, depend on every byte.
  std::uint32_t hash = 2166136261u;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 16777619u;
  }
  hash ^= hash >> 16;
  hash *= 0x45d9f3bu;
  hash ^= hash >> 16;
  return hash;
}

void TTextIndex::insert(std::string_view text, std::uint32_t number) {
  // Counting erased slots keeps an empty slot for every probe loop to stop at; with 16 slots, 7
  // used and 1 erased: (7 + 1 + 1) * 2 = 18 > 16, so the table is rebuilt.
  if ((used_ + erased_ + 1) * 2 > slots_.size()) rebuild(used_ + 1);
  place(Hash(text), number);
  ++used_;
}

bool TTextIndex::erase(std::string_view text, std::uint32_t number) {
  if (slots_.empty()) return false;
  const std::uint32_t hash = Hash(text);
  // A slot is matched by its number alone, within the probe run that starts at the text's hash.
  for (std::size_t at = hash & mask(); slots_[at].number != kEmpty; at = (at + 1) & mask()) {
    if (slots_[at].number != number) continue;
    slots_[at].number = kErased;
    --used_;
    ++erased_;
    return true;
  }
  return false;
}

void TTextIndex::clear() {
  slots_.clear();
  slots_.shrink_to_fit();
  used_ = 0;
  erased_ = 0;
}

void TTextIndex::reserve(std::size_t count) {
  if ((count + erased_) * 2 > slots_.size()) rebuild(std::max(count, used_));
}

void TTextIndex::shift(std::uint32_t from, bool up) {
  for (Slot& slot : slots_)
    if (slot.number != kEmpty && slot.number != kErased && slot.number >= from) slot.number += up ? 1 : -1;
}

void TTextIndex::place(std::uint32_t hash, std::uint32_t number) {
  std::size_t at = hash & mask();
  while (slots_[at].number != kEmpty && slots_[at].number != kErased) at = (at + 1) & mask();
  // Reusing an erased slot removes one marker.
  if (slots_[at].number == kErased) --erased_;
  slots_[at] = Slot{hash, number};
}

void TTextIndex::rebuild(std::size_t count) {
  std::vector<Slot> old;
  old.swap(slots_);
  // At least 16 slots, a power of two so that mask works: a count of 100 gives 256.
  slots_.assign(std::bit_ceil(std::max<std::size_t>(16, count * 2)), Slot{});
  erased_ = 0;
  for (const Slot& slot : old)
    if (slot.number != kEmpty && slot.number != kErased) place(slot.hash, slot.number);
}

}  // namespace Korvane
