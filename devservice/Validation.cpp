/*
 * Byte-level checks for request text fields: well-formed UTF-8, mobile numbers, plate numbers,
 * unsigned decimals, login names, forbidden punctuation and character counts. All of them take a
 * string_view and test ASCII classes by explicit ranges, so the results do not depend on the
 * locale.
 */
#include "devservice/Validation.h"

#include <cstdint>
#include <string>

#include "devservice/Catalogue.h"

namespace devservice {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLatinLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Empty text is rejected. IsDecimalNumber relies on this, so ".", "5." and ".5" all fail.
bool IsAllDigits(std::string_view text) {
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return !text.empty();
}

// Length of the UTF-8 sequence that starts with `lead`, or 0 when it cannot start one.
int SequenceLength(unsigned char lead) {
  // The lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, and 0xF5 and above
  // would exceed U+10FFFF. Continuation bytes (0x80 to 0xBF) return 0 as well.
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int length = SequenceLength(lead);
    if (length == 0 || i + length > text.size()) return false;
    // The mask keeps the payload bits of the lead byte: 0x1F for length 2, 0x0F for length 3 and
    // 0x07 for length 4.
    std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      point = (point << 6) | (next & 0x3F);
    }
    // The table holds the smallest code point for each length and rejects overlong forms. For
    // example, E0 80 80 decodes to 0, which is below 0x800. F4 90 80 80 decodes to 0x110000 and
    // fails the upper bound.
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// Requires 11 digits starting with 1, and the second digit decides which third digits are allowed.
// For example, 14612345678 and 15412345678 both fail.
bool IsMobileNumber(std::string_view text) {
  if (text.size() != 11 || !IsAllDigits(text) || text[0] != '1') return false;
  const char second = text[1];
  const char third = text[2];
  switch (second) {
    case '3':
    case '8': return true;
    case '4': return third == '5' || third == '7';
    case '5': return third != '4';
    case '7':
      if (third == '0' || third == '1') return true;
      return third == '3' || third == '6' || third == '7' || third == '8';
    default: return false;
  }
}

// Lowercase letters pass as well, because IsLatinLetter accepts both cases.
bool IsPlateNumber(std::string_view text) {
  // The abbreviation is one Chinese character: three bytes of UTF-8.
  if (text.size() != 3 + 6) return false;
  if (FindPlateProvince(std::string(text.substr(0, 3))) == nullptr) return false;
  if (!IsLatinLetter(text[3])) return false;
  for (char c : text.substr(4)) {
    if (!IsLatinLetter(c) && !IsDigit(c)) return false;
  }
  return true;
}

// Only the first point splits the text, so "3.5.1" fails because "5.1" is not all digits. Signs
// and exponents are never accepted.
bool IsDecimalNumber(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return IsAllDigits(text);
  return IsAllDigits(text.substr(0, point)) && IsAllDigits(text.substr(point + 1));
}

// Bytes from 0x80 upward pass unchecked, so multibyte characters are allowed; this function does
// not check whether they form valid UTF-8.
bool IsLoginName(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && !IsLatinLetter(c) && !IsDigit(c) && c != '_') return false;
  }
  return true;
}

bool HasIllegalChar(std::string_view text) {
  // '-', '_', '.', '@' and space are not in this set and are allowed.
  static constexpr std::string_view kIllegal = "~!#$%^&*()=+|\\[]{};':\",?/<>";
  return text.find_first_of(kIllegal) != std::string_view::npos;
}

// Counts every byte that is not a continuation byte. For example, "王伟" is 6 bytes and counts 2.
std::size_t CharacterCount(std::string_view utf8) {
  std::size_t count = 0;
  for (char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace devservice
