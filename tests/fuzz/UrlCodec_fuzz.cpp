// The URL codec: decoding any text either gives bytes or throws EUrlDecode; every encoding the
// client sends decodes back to the bytes it encoded.
#include <stdexcept>

#include "FuzzCheck.h"
#include "Korvane/Codec.h"

namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// What the decoder must accept: every "%" followed by another "%" or by two hex digits.
bool IsWellFormed(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 < text.size() && text[i + 1] == '%') {
      ++i;
    } else if (i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2])) {
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

void DecodesAnyTextOrRefusesIt(std::string_view text) {
  try {
    const std::string bytes = Korvane::UrlDecode(text);
    FUZZ_CHECK(IsWellFormed(text));
    FUZZ_CHECK(bytes.size() <= text.size());
  } catch (const Korvane::EUrlDecode&) {
    FUZZ_CHECK(!IsWellFormed(text));
  }
}

void EncodingsDecodeBack(const std::string& bytes) {
  FUZZ_CHECK(Korvane::UrlDecode(Korvane::UrlEncode(bytes)) == bytes);
  FUZZ_CHECK(Korvane::UrlDecode(Korvane::FormEncode(bytes)) == bytes);
  // Inside `parameters` the bare "=" and "&" of a value survive decoding unchanged.
  for (const bool restoreSeparators : {true, false}) {
    const std::string parameter = Korvane::EncodeParam(bytes, restoreSeparators);
    FUZZ_CHECK(Korvane::UrlDecode(Korvane::Base64Decode(parameter)) == bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  DecodesAnyTextOrRefusesIt(input);
  EncodingsDecodeBack(std::string(input));
  return 0;
}
