// Field rules over code-page-936 bytes: named patterns (PCRE2, byte mode), mobile carriers,
// short location texts.
#include "Korvane/FieldRules.h"

// Must come before the include: it selects PCRE2's 8-bit functions, which the byte-mode patterns
// and code-page-936 subjects need.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace Korvane {

namespace {

// ---- Named patterns --------------------------------------------------------------------

// The patterns are matched over bytes: no UTF mode, so \w \d \W \D are ASCII classes and
// [\x80-\xff] means the bytes 80..FF. "$" means the end of the whole text only, not also the
// place before a final line feed.
constexpr std::string_view kLoginName = R"(^[\x80-\xff\w]+$)";
// Matches six or more characters that are all lower-case letters, all upper-case letters, all
// digits, or all non-word characters and underscores.
constexpr std::string_view kPassword = R"(^((^[a-z]{6,}$)|(^[A-Z]{6,}$)|(^[\d]{6,}$)|(^[\W_]{6,}$))$)";
// Has no anchors, so one such character anywhere in the text is a match.
constexpr std::string_view kIllegalChar = R"re([~!#$%\^&*()=+|\\\[\]{};':",?\/<>])re";
constexpr std::string_view kFloat = R"(^[0-9]+(\.\d+)?$)";
// Eleven digits: a listed three-digit start followed by eight more (the 15 branch takes any third
// digit but 4), or 170 or 171 with a fourth digit followed by seven more.
constexpr std::string_view kPhone =
    R"(^((((13[0-9])|(15[^4,\D])|(18[0-9])|(17[3678])|(14[57]))\d{8})|(((170[0-9])|(171[0-9]))\d{7}))$)";

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using Code = std::unique_ptr<pcre2_code, CodeDeleter>;
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

Code Compile(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  // A pattern that fails to compile gives a null Code, which PatternNamed then returns just as it
  // does for an unknown name.
  return Code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), PCRE2_DOLLAR_ENDONLY, &error,
                            &offset, nullptr));
}

// The compiled pattern of a name, compiled once (thread-safe static initialisation);
// nullptr for an unknown name. Compiled code is read-only and may serve many threads.
const pcre2_code* PatternNamed(const std::string& name) {
  // All five statics are compiled on the first call, whatever name it asks for, since each
  // declaration runs before any name is compared.
  static const Code loginName = Compile(kLoginName);
  static const Code password = Compile(kPassword);
  static const Code illegalChar = Compile(kIllegalChar);
  static const Code floatNumber = Compile(kFloat);
  static const Code phone = Compile(kPhone);
  if (name == "LoginName") return loginName.get();
  if (name == "Password") return password.get();
  if (name == "IllegalChar") return illegalChar.get();
  if (name == "Float") return floatNumber.get();
  if (name == "Phone") return phone.get();
  return nullptr;
}

bool Matches(const pcre2_code* code, const std::string& subject) {
  // The match data is sized from the pattern; if it cannot be allocated, the text counts as not
  // matching.
  const MatchData data(pcre2_match_data_create_from_pattern(code, nullptr));
  if (!data) return false;
  const int rc =
      pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data.get(), nullptr);
  // Any non-negative code is a match; PCRE2's error codes are negative and count as no match here.
  return rc >= 0;
}

// ---- Carriers --------------------------------------------------------------------------

constexpr std::array<std::string_view, 22> kChinaMobile = {"134", "135", "136", "137",  "138",  "139", "147", "150",
                                                           "151", "152", "157", "158",  "159",  "178", "182", "183",
                                                           "184", "187", "188", "1703", "1705", "1706"};
constexpr std::array<std::string_view, 23> kChinaUnicom = {
    "130",  "131",  "132",  "145",  "155",  "156",  "176",  "185",  "186",  "1704", "1707", "1708",
    "1709", "1710", "1711", "1712", "1713", "1714", "1715", "1716", "1717", "1718", "1719"};
constexpr std::array<std::string_view, 10> kChinaTelecom = {"133", "153", "173",  "177",  "180",
                                                            "181", "189", "1700", "1701", "1702"};

constexpr std::size_t kMobileNumberBytes = 11;

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

template <std::size_t N>
bool TableHolds(const std::array<std::string_view, N>& table, std::string_view prefix) {
  for (const std::string_view entry : table)
    if (EqualsIgnoringCase(entry, prefix)) return true;
  return false;
}

// "170" and "171" are shared by several carriers: their fourth digit decides.
std::string_view CarrierPrefix(std::string_view number) {
  const std::string_view three = number.substr(0, 3);
  // For example "1705..." gives "1705", which is found in the first table, while "1345..." gives
  // "134".
  if (three == "170" || three == "171") return number.substr(0, 4);
  return three;
}

// ---- Short locations -------------------------------------------------------------------

struct AutonomousRegion {
  std::string_view fullName;
  std::size_t keptCharacters;  // the short form is the name's first characters
};

// Inner Mongolia keeps three characters; the other regions their first two.
constexpr std::array<AutonomousRegion, 5> kAutonomousRegions = {{
    {"内蒙古自治区", 3},
    {"广西壮族自治区", 2},
    {"西藏自治区", 2},
    {"宁夏回族自治区", 2},
    {"新疆维吾尔自治区", 2},
}};

// The first `count` characters of a UTF-8 text.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < count && pos < text.size(); ++i) {
    // Steps over the lead byte, then over continuation bytes (10xxxxxx), so a multi-byte character
    // counts as one: two three-byte characters make six bytes.
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  }
  return text.substr(0, pos);
}

constexpr std::array<std::string_view, 4> kMunicipalities = {"北京市", "天津市", "上海市", "重庆市"};

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // An empty `from` would be found at every position, and the loop would never end.
  if (from.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

void RemoveAll(std::string& text, std::string_view piece) { ReplaceAll(text, piece, ""); }

// The part before the first comma; empty when the text has no comma.
std::string_view FirstPart(std::string_view location) {
  // A text with no comma has an empty first part, so it matches no municipality or region and only
  // loses its '省'.
  const std::size_t comma = location.find(',');
  return comma == std::string_view::npos ? std::string_view() : location.substr(0, comma);
}

const AutonomousRegion* AutonomousRegionNamed(std::string_view name) {
  for (const AutonomousRegion& region : kAutonomousRegions)
    if (region.fullName == name) return &region;
  return nullptr;
}

bool IsMunicipality(std::string_view name) {
  for (const std::string_view city : kMunicipalities)
    if (city == name) return true;
  return false;
}

}  // namespace

bool CheckPattern(const std::string& text, const std::string& patternName) {
  const pcre2_code* code = PatternNamed(patternName);
  if (!code) return false;
  // The UTF-8 text is turned into code-page-936 bytes first, so each byte of a Chinese character
  // falls in [\x80-\xff].
  return Matches(code, platform::Utf8ToCp936(text));
}

int MatchWithinLimit(std::string_view cp936, const std::string& patternName, std::uint32_t limit) {
  const pcre2_code* code = PatternNamed(patternName);
  if (!code) return -2;
  const MatchData data(pcre2_match_data_create_from_pattern(code, nullptr));
  const std::unique_ptr<pcre2_match_context, decltype(&pcre2_match_context_free)> context(
      pcre2_match_context_create(nullptr), pcre2_match_context_free);
  if (!data || !context) return -2;
  // Both limits take the same value; reaching either is reported as -1, distinct from a plain
  // no-match.
  pcre2_set_match_limit(context.get(), limit);
  pcre2_set_depth_limit(context.get(), limit);
  const int rc =
      pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(cp936.data()), cp936.size(), 0, 0, data.get(), context.get());
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT) return -1;
  // Any other negative code counts as no match (0).
  return rc >= 0 ? 1 : 0;
}

std::string GetCarrier(const std::string& mobileNumber) {
  const std::string bytes = platform::Utf8ToCp936(mobileNumber);
  // Counts code-page-936 bytes after conversion; eleven ASCII digits are 11 bytes.
  if (bytes.size() != kMobileNumberBytes) return "Invalid";
  const std::string_view prefix = CarrierPrefix(bytes);
  // Only the prefix is checked: the remaining bytes are not required to be digits.
  if (TableHolds(kChinaMobile, prefix)) return "CM";
  if (TableHolds(kChinaUnicom, prefix)) return "CU";
  if (TableHolds(kChinaTelecom, prefix)) return "CT";
  return "Unknown";
}

void WriteShortLocation(std::string_view location, std::string& text) {
  const std::string_view first = FirstPart(location);
  // For a municipality the text is cut from its first comma, dropping the leading city name:
  // "M,M,D" becomes ",M,D" and, once the commas are gone, "MD".
  text.assign(IsMunicipality(first) ? location.substr(location.find(',')) : location);
  if (const AutonomousRegion* region = AutonomousRegionNamed(first))
    ReplaceAll(text, region->fullName, FirstCharacters(region->fullName, region->keptCharacters));
  RemoveAll(text, ",");
  // Removes the province character wherever it stands, after the commas are already gone.
  RemoveAll(text, "省");
}

std::string ShortLocation(const std::string& location) {
  std::string text;
  WriteShortLocation(location, text);
  return text;
}

}  // namespace Korvane
