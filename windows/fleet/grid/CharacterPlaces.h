// Each character's place in the collation of the current locale, for sort keys that compare
// as the locale's collator compares texts, character by character and without case.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fleet {

class TCharacterPlaces {
 public:
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;  // never met in this locale
  static constexpr std::uint32_t kIgnored = 0;            // the collation passes it over

  // The table of the current locale, kept for the rest of the run; a new locale starts an
  // empty one.
  static TCharacterPlaces& ForCurrentLocale();

  // Places start at 1; characters the collation tells apart have different places, in its
  // order. Safe to call from several threads while nothing learns.
  std::uint32_t place(char32_t c) const {
    if (c < basic_.size()) return basic_[c];
    const auto it = others_.find(c);
    return it == others_.end() ? kUnknown : it->second;
  }
  // The largest place given so far.
  std::uint32_t largest() const { return largest_; }
  // Counts the times places moved (a lesson, a new locale): keys read before a change no
  // longer compare with keys read after it.
  std::uint64_t lessons() const { return lessons_; }

  // Gives the characters met for the first time their places (the list may repeat one),
  // placing all known ones anew: the places they had before move to make room, and the
  // result maps each old place to its new one.
  std::vector<std::uint32_t> learn(const std::vector<char32_t>& fresh);

 private:
  void useCurrentLocale();
  void assign(char32_t c, std::uint32_t place);
  void placeAll();

  std::uint32_t largest_ = kIgnored;
  std::uint64_t lessons_ = 0;
  QString localeName_;
  std::vector<std::uint32_t> basic_;  // the places of U+0000..U+FFFF
  std::unordered_map<char32_t, std::uint32_t> others_;
  std::vector<char32_t> known_;
};

// The next character of UTF-8 text at `at`, moving `at` past it; U+FFFD for a byte that
// starts no valid character.
char32_t NextCharacter(std::string_view text, std::size_t& at);

}  // namespace fleet
