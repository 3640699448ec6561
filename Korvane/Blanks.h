// What "blank" means to the client, everywhere a user's text is trimmed, split into words or
// judged empty: spaces and control characters, the no-break space U+00A0 and the ideographic
// space U+3000 (the space a Chinese input method types).
#pragma once

#include <cstddef>
#include <string_view>

namespace Korvane {

constexpr bool IsBlank(char32_t c) { return c <= 0x20 || c == 0x7F || c == 0xA0 || c == 0x3000; }

// The length in bytes of the blank that starts at `at` of a UTF-8 text; 0 when none does.
constexpr std::size_t BlankAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  if (byte(at) <= 0x20 || byte(at) == 0x7F) return 1;
  if (byte(at) == 0xC2 && at + 1 < text.size() && byte(at + 1) == 0xA0) return 2;
  if (byte(at) == 0xE3 && at + 2 < text.size() && byte(at + 1) == 0x80 && byte(at + 2) == 0x80) return 3;
  return 0;
}

// The length in bytes of the blank that ends just before `end`; 0 when none does.
constexpr std::size_t BlankBefore(std::string_view text, std::size_t end) {
  if (end == 0 || end > text.size()) return 0;
  if (BlankAt(text, end - 1) == 1) return 1;
  if (end >= 2 && BlankAt(text, end - 2) == 2) return 2;
  if (end >= 3 && BlankAt(text, end - 3) == 3) return 3;
  return 0;
}

// A UTF-8 text without blanks at either end.
constexpr std::string_view TrimBlanks(std::string_view text) {
  while (const std::size_t n = BlankAt(text, 0)) text.remove_prefix(n);
  while (const std::size_t n = BlankBefore(text, text.size())) text.remove_suffix(n);
  return text;
}

}  // namespace Korvane
