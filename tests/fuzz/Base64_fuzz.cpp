// Base64 with the "*" alphabet: encoding then decoding gives back the bytes; decoding any text
// gives bytes or throws std::invalid_argument, and only for text of the alphabet.
#include <stdexcept>

#include "FuzzCheck.h"
#include "Korvane/Codec.h"

namespace {

bool InAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '*';
}

// Groups of four alphabet characters; only the last group may end in one or two "=".
bool IsBase64Shape(std::string_view text) {
  if (text.size() % 4 != 0) return false;
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
  for (std::size_t i = 0; i + padding < text.size(); ++i)
    if (!InAlphabet(text[i])) return false;
  return true;
}

void DecodesAnyTextOrRefusesIt(std::string_view text) {
  try {
    const std::string bytes = Korvane::Base64Decode(text);
    FUZZ_CHECK(IsBase64Shape(text));
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    FUZZ_CHECK(bytes.size() == text.size() / 4 * 3 - padding);
  } catch (const std::invalid_argument&) {
    FUZZ_CHECK(!IsBase64Shape(text));
  }
}

void EncodingDecodesBack(std::string_view bytes) {
  const std::string text = Korvane::Base64Encode(bytes);
  FUZZ_CHECK(IsBase64Shape(text));
  FUZZ_CHECK(Korvane::Base64Decode(text) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  DecodesAnyTextOrRefusesIt(input);
  EncodingDecodesBack(input);
  return 0;
}
