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
  const std::size_t size = text.size();
  for (std::size_t at = 0; at < size; ++at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (Continues(lead)) continue;
    if (lead < 0x80) {
      if (Unsigned(lead)) continue;
      // A Latin letter, in either case.
      set(((lead | 0x20U) * 0x9E3779B1U) >> 25);
      continue;
    }
    const std::size_t bytes = CharacterBytes(lead);
    if (at + bytes > size) continue;
    std::uint32_t character = 0;
    for (std::size_t i = 0; i < bytes; ++i)
      character = character << 8 | static_cast<unsigned char>(text[at + i]);
    set((character * 0x9E3779B1U) >> 25);
  }
}

}  // namespace fleet
