// A signature of the characters a text holds: 128 bits, one for each character (hashed), so
// that a search can pass by a row whose texts cannot hold a word without reading the texts.
//
// Every character of a word that occurs in a text is a character of that text: where the
// word's bits are not all among the text's, the word does not occur in it. The converse need
// not hold (characters share bits). Digits, blanks and ASCII signs are left out: nearly every
// row holds them, and their bits would only be set everywhere. Latin letters count in either
// case, so one signature serves a search in any case and one as typed.
//
// A character here is a byte that does not continue a UTF-8 sequence, together with the
// bytes that its lead byte announces, whatever they are: a word found in a text has the same
// bytes there, so each of its characters is one of the text's, whether either is valid UTF-8
// or not. A last character cut short by the end of the text is left out.
#pragma once

#include <cstdint>
#include <string_view>

namespace fleet {

class TTextSignature {
 public:
  // Adds the characters of a text.
  void add(std::string_view text);
  static TTextSignature Of(std::string_view text) {
    TTextSignature signature;
    signature.add(text);
    return signature;
  }

  // Every character of `word` may be one of this signature's.
  bool mayHold(const TTextSignature& word) const {
    return (word.bits_[0] & ~bits_[0]) == 0 && (word.bits_[1] & ~bits_[1]) == 0;
  }
  TTextSignature& operator|=(const TTextSignature& other) {
    bits_[0] |= other.bits_[0];
    bits_[1] |= other.bits_[1];
    return *this;
  }
  friend TTextSignature operator|(TTextSignature a, const TTextSignature& b) { return a |= b; }
  bool operator==(const TTextSignature&) const = default;

 private:
  std::uint64_t bits_[2] = {0, 0};
};

}  // namespace fleet
