// The profile (config.ini) text reader and writer: a value written reads back the same (see
// ReadsBackAsWritten for the values that cannot), every other entry reads as before, writing
// it again changes nothing, and an integer written as text reads back as that integer.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "settings/IniFile.h"
#include "settings/ProfileText.h"

namespace {

std::string Without(std::string text, std::string_view bytes) {
  std::erase_if(text, [&](char c) { return bytes.find(c) != std::string_view::npos; });
  return text;
}

std::string Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// The names and values the client writes: one line each, no blanks around them; a section
// name holds no "]", a key no "=" and does not start with "[" (it would read as a header).
std::string SectionName(const std::string& raw) { return Trimmed(Without(raw, "]\r\n")); }

std::string KeyName(const std::string& raw) {
  std::string key = Trimmed(Without(raw, "=\r\n"));
  while (!key.empty() && key.front() == '[') key = Trimmed(key.substr(1));
  return key;
}

// Windows' profile reader, which the client's follows, drops blanks around a value and then one
// pair of matching quotes around it: a value like that does not read back as written.
bool ReadsBackAsWritten(std::string_view value) {
  const bool quoted =
      value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
  return value == Trimmed(value) && !quoted;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void WrittenValueReadsBack(const std::vector<std::string>& parts) {
  const std::string& text = parts[0];
  const std::string section = SectionName(parts[1]);
  const std::string key = KeyName(parts[2]);
  const std::string value = Without(parts[3], "\r\n");
  const std::string written = profile::WithValue(text, section, key, value);

  if (ReadsBackAsWritten(value)) FUZZ_CHECK(profile::FindValue(written, section, key) == value);
  FUZZ_CHECK(profile::FindValue(written, section, key).has_value());
  FUZZ_CHECK(profile::WithValue(written, section, key, value) == written);
  // Any other name, well-formed or not, reads as it did before the write.
  const std::string& otherSection = parts[4];
  const std::string& otherKey = parts[5];
  if (!SameName(otherSection, section) || !SameName(otherKey, key)) {
    FUZZ_CHECK(profile::FindValue(written, otherSection, otherKey) == profile::FindValue(text, otherSection, otherKey));
  }
}

void IntegerReadsBack(std::string_view input) {
  int number = 0;
  std::memcpy(&number, input.data(), std::min(input.size(), sizeof number));
  FUZZ_CHECK(ParseProfileInteger(std::to_string(number), number ^ 1) == number);
  ParseProfileInteger(input, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  WrittenValueReadsBack(fuzz::SplitParts(input, 6));
  IntegerReadsBack(input);
  return 0;
}
