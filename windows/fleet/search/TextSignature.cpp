#include "windows/fleet/search/TextSignature.h"

#include <cstddef>

namespace fleet {
namespace {

// The bytes of the character a UTF-8 byte begins: 1 for ASCII and for bytes that begin no
// valid sequence.
std::size_t CharacterBytes(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

bool Continues(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

// ASCII characters other than Latin letters stand in nearly every row: no bit.
bool Unsigned(unsigned char c) { return c < 0x80 && !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')); }

}  // namespace

void TTextSignature::add(std::string_view text) {
  // Kept in locals: the text's bytes may alias the members, which would otherwise be written
  // back at every character.
  std::uint64_t bits[2] = {bits_[0], bits_[1]};
  const auto mark = [&bits](std::uint32_t character) {
    const std::uint32_t bit = (character * 0x9E3779B1U) >> 25;
    bits[bit >> 6] |= std::uint64_t{1} << (bit & 63U);
  };
  const auto* at = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = at + text.size();
  while (at < end) {
    const unsigned char lead = *at;
    if (lead < 0x80) {
      // A Latin letter counts in either case; other ASCII characters do not count.
      if (!Unsigned(lead)) mark(lead | 0x20U);
      ++at;
      continue;
    }
    if ((lead & 0xF0U) == 0xE0U && end - at >= 3 && Continues(at[1]) && Continues(at[2])) {
      // A three-byte character, as Chinese ones are: the common case, taken at once.
      mark(static_cast<std::uint32_t>(lead) << 16 | static_cast<std::uint32_t>(at[1]) << 8 | at[2]);
      at += 3;
      continue;
    }
    const auto bytes = static_cast<std::ptrdiff_t>(CharacterBytes(lead));
    if (Continues(lead) || end - at < bytes) {
      ++at;
      continue;
    }
    std::uint32_t character = 0;
    for (std::ptrdiff_t i = 0; i < bytes; ++i) character = character << 8 | at[i];
    mark(character);
    // The bytes that follow the lead begin no character of their own where they continue it,
    // as in valid UTF-8.
    ++at;
    while (at < end && Continues(*at)) ++at;
  }
  bits_[0] = bits[0];
  bits_[1] = bits[1];
}

}  // namespace fleet
