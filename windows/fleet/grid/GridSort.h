// Sorting grid rows by the text of one column: texts compared case-insensitively in the
// user's locale collation, through keys made once per sort.
#pragma once

#include <QString>

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fleet {

class TCharacterPlaces;

// The collation keys of a list of texts. A key is the sequence of each character's place in
// the locale's order of all characters met so far (characters the collation ignores left
// out), so two keys compare as their texts do character by character, without case.
//
// The rule where this differs from the collator comparing whole texts: the first character
// that differs decides, by its own place. A collator that weighs letters before accents
// (en_US) orders "éa" before "eb"; here the accented letter sorts after its base letter
// wherever it stands ("éa" after "eb"). A compatibility character, which the collator reads as
// the characters it stands for, sorts after the first of them ("㎡" after "m3", "国Ⅲ" after
// "国IV", "ﬁx" after "fiy"). Case and width make no difference ("Ａb" before "ac"). Texts of
// letters, digits, punctuation and Chinese characters are ordered exactly as by the collator.
class TCollationKeys {
 public:
  // The UTF-8 text of entry i: a view of anything that lasts until the next call, or of
  // `scratch`, which it may be made in. With many entries it is called from two threads at
  // once (each with a scratch of its own), so it may only read.
  using TextOf = std::function<std::string_view(int i, std::string& scratch)>;

  TCollationKeys(int count, const TextOf& textOf);
  explicit TCollationKeys(const std::vector<QString>& texts);

  int size() const { return static_cast<int>(starts_.size()); }
  // <0, 0 or >0 as text a sorts before, with or after text b.
  int compare(int a, int b) const;

  // The first places of a key packed into a few numbers: keys whose heads differ compare as
  // their heads do; equal heads leave the rest to compareTails.
  static constexpr int kHeadNumbers = 3;
  struct Head {
    std::array<std::uint64_t, kHeadNumbers> numbers{};
    friend auto operator<=>(const Head&, const Head&) = default;
  };
  const Head& head(int key) const { return heads_[key]; }
  int compareTails(int a, int b) const;

 private:
  int placeBits_ = 1;        // the width of a place in a head
  int placesPerNumber_ = 1;  // in each number of a head
  struct Slice;
  void readTexts(Slice& slice, const TextOf& textOf, const TCharacterPlaces& table);
  void placeNewCharacters(Slice& slice, const std::vector<std::uint32_t>& moved, const TCharacterPlaces& table);
  void setPlaceBits(std::uint32_t largest);
  void makeHead(Head& head, const std::uint32_t* place, std::uint32_t length) const;

  std::vector<std::uint32_t> places_;   // every key, one after the other
  std::vector<std::uint32_t> starts_;   // where each key begins in places_
  std::vector<std::uint32_t> lengths_;  // and how many places it has
  std::vector<Head> heads_;
};

// Marks a place of a key that still holds a character the table did not know, to be placed
// once the table learnt it (characters take 21 bits, places far fewer than 31).
inline constexpr std::uint32_t kCharacterMark = 0x80000000u;

// Packs the first places of a key (`length` of them at `place`) into a head, `perNumber`
// places of `bits` bits to a number, 0 for places the key does not have.
void PackHead(TCollationKeys::Head& head, const std::uint32_t* place, std::uint32_t length, int bits, int perNumber);

// Writes the places of the key at places[begin, end) anew from `to` on (at or before
// `begin`), after the table learnt new characters: old places move as `moved` says, marked
// characters take their places, characters the collation ignores drop out. Returns where the
// key ends now.
std::size_t PlaceKeyAnew(std::uint32_t* places, std::uint32_t begin, std::uint32_t end, std::size_t to,
                         const std::vector<std::uint32_t>& moved, const TCharacterPlaces& table);

// Sorts entries low..high of `indexes` (positions into `keys`) ascending, by the standard
// library's introspective sort (a quicksort that cannot go quadratic), each entry with its
// key's head beside it; with many entries, two halves on two threads, then merged. Rows with
// equal texts end in no particular order.
void Quicksort(std::vector<int>& indexes, int low, int high, const TCollationKeys& keys);

// Runs work(first, last) over rows 0 .. count - 1: for many rows in two halves on two threads
// (the second on a thread of its own), otherwise at once here; returns when all is done. The
// work may only read what another thread could be reading too.
void ForRowsOnThreads(int count, const std::function<void(int first, int last)>& work);

// The positions of `texts` in ascending order.
std::vector<int> SortedOrder(const std::vector<QString>& texts);

}  // namespace fleet
