// The field rules' patterns work in time linear in the text: PCRE2 is allowed a number of
// backtracking steps proportional to the text's length, and no text, however long and made of
// whatever repeated piece, makes a pattern reach that limit. The carrier and location rules
// take any text.
#include <array>

#include "FuzzCheck.h"
#include "Korvane/FieldRules.h"
#include "platform/platform.h"

namespace {

constexpr std::array<const char*, 5> kPatterns = {"LoginName", "Password", "IllegalChar", "Float", "Phone"};
// Long enough that anything worse than linear shows: a quadratic pattern needs millions of
// steps here, a linear one a few thousand.
constexpr std::size_t kRepeatedBytes = 4096;
constexpr std::uint32_t kStepsPerByte = 16;

// The prefix, then the piece repeated to about kRepeatedBytes, then the suffix.
std::string LongText(const std::vector<std::string>& parts) {
  std::string text = parts[0];
  if (!parts[1].empty())
    while (text.size() < kRepeatedBytes) text += parts[1];
  return text + parts[2];
}

void PatternsStayLinear(const std::string& cp936) {
  const auto limit = static_cast<std::uint32_t>(kStepsPerByte * (cp936.size() + 64));
  for (const char* name : kPatterns) {
    const int outcome = Korvane::MatchWithinLimit(cp936, name, limit);
    FUZZ_CHECK(outcome == 0 || outcome == 1);
  }
}

// The public check reads a UTF-8 text: the same answer as on its code-page-936 bytes.
void CheckPatternAgrees(const std::string& utf8) {
  const std::string cp936 = platform::Utf8ToCp936(utf8);
  for (const char* name : kPatterns)
    FUZZ_CHECK(Korvane::CheckPattern(utf8, name) == (Korvane::MatchWithinLimit(cp936, name, 10'000'000) == 1));
  FUZZ_CHECK(!Korvane::CheckPattern(utf8, "NoSuchPattern"));
}

void OtherRulesTakeAnyText(const std::string& utf8) {
  const std::string carrier = Korvane::GetCarrier(utf8);
  FUZZ_CHECK(carrier == "CM" || carrier == "CU" || carrier == "CT" || carrier == "Unknown" || carrier == "Invalid");
  FUZZ_CHECK(Korvane::ShortLocation(utf8).find(',') == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  PatternsStayLinear(std::string(input));
  PatternsStayLinear(LongText(fuzz::SplitParts(input, 3)));
  CheckPatternAgrees(std::string(input));
  OtherRulesTakeAnyText(std::string(input));
  return 0;
}
