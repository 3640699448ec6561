// Finding records by a text (a plate) without a scan of every record.
//
// The index holds numbers (a position in a list, a row's id) in an open-addressed table, each
// beside the hash of its text; the text itself stays in the record and is read back through
// `TextOf` to confirm a match. Eight bytes a slot and no copy of any text: at a hundred
// thousand records about two megabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane {

class TTextIndex {
 public:
  // Several numbers may share a text; each number is held once.
  void insert(std::string_view text, std::uint32_t number);
  // Removes the number held under `text` (its text when it was inserted); false if absent.
  bool erase(std::string_view text, std::uint32_t number);
  void clear();
  // Room for `count` numbers without growing.
  void reserve(std::size_t count);
  // Every number from `from` on becomes one more, or one less (`up` false), as positions do
  // when an element is inserted before them or removed before them.
  void shift(std::uint32_t from, bool up);
  std::size_t size() const { return used_; }

  // Calls `found(number)` for every number whose record's text, as `textOf(number, scratch)`
  // gives it, is `text`.
  template <typename TextOf, typename Found>
  void forEachWith(std::string_view text, const TextOf& textOf, const Found& found) const {
    if (slots_.empty()) return;
    const std::uint32_t hash = Hash(text);
    std::string scratch;
    for (std::size_t at = hash & mask(); slots_[at].number != kEmpty; at = (at + 1) & mask()) {
      const Slot& slot = slots_[at];
      if (slot.number != kErased && slot.hash == hash && textOf(slot.number, scratch) == text) found(slot.number);
    }
  }

  static std::uint32_t Hash(std::string_view text);

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
  static constexpr std::uint32_t kErased = 0xFFFFFFFE;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t number = kEmpty;
  };

  std::size_t mask() const { return slots_.size() - 1; }
  void place(std::uint32_t hash, std::uint32_t number);
  // A table with room for `count` numbers at most half full, every number placed anew.
  void rebuild(std::size_t count);

  std::vector<Slot> slots_;
  std::size_t used_ = 0;    // numbers held
  std::size_t erased_ = 0;  // slots left by erased numbers, which lookups step over
};

}  // namespace Korvane
