#include "Korvane/CarPageReader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Korvane/JsonReader.h"
#include "platform/Utf8Sequence.h"

namespace Korvane {
namespace {

// The members of a list element the client keeps, in the order the service writes them, and
// the field each one fills. The record's contact number is not among them: it stays empty.
struct ListMember {
  std::string_view name;
  TCar::Field field;
};

constexpr ListMember kListMembers[] = {
    {"plate_number", TCar::kPlateNumber},
    {"model_1", TCar::kModel1},
    {"model_2", TCar::kModel2},
    {"length", TCar::kLength},
    {"tonnage", TCar::kTonnage},
    {"location", TCar::kLocation},
    {"located_time", TCar::kLocatedTime},
    {"driver_name", TCar::kDriverName},
    {"locate_number", TCar::kLocateNumber},
    {"expected_flow", TCar::kExpectedFlow},
    {"driver_gender", TCar::kDriverGender},
    {"driver_id_number", TCar::kDriverIdNumber},
    {"model_3", TCar::kModel3},
    {"model_4", TCar::kModel4},
    {"volume", TCar::kVolume},
    {"width", TCar::kWidth},
    {"height", TCar::kHeight},
    {"description", TCar::kDescription},
    {"locate_status", TCar::kLocateStatus},
};
constexpr int kListMemberCount = static_cast<int>(std::size(kListMembers));
constexpr std::uint32_t kAllListMembers = (std::uint32_t{1} << kListMemberCount) - 1;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Walks the body once. Every reading function returns false as soon as the body is anything
// this reader does not take, and the whole page is then left to the general reader. That
// includes a body beyond the general reader's limits of nesting and members, which the general
// reader then refuses.
class PageScanner {
 public:
  explicit PageScanner(std::string_view body) : p_(body.data()), end_(body.data() + body.size()) {}

  bool readPage(int page_no, TCars& out);

 private:
  struct Result {
    bool haveTotal = false;
    long long total = 0;
    bool haveList = false;
    CarList cars;
  };

  bool readResult(Result& result);
  bool readCarList(CarList& cars);
  bool readCar(CarList& cars);
  int findListMember(std::string_view name, int expected) const;
  bool readScalarText(std::string& scratch, std::string_view& text);
  bool readInt(long long& value);

  // The members of an object, each handed to `readMember(key)` after its colon; true at its
  // closing brace.
  template <typename ReadMember>
  bool readObject(ReadMember&& readMember);

  bool readKey(std::string& scratch, std::string_view& key);
  bool skipValue();
  bool skipNumber();
  bool skipNumberToken();
  bool readString(std::string& scratch, std::string_view& text);
  bool readEscapedRest(std::string& scratch, std::string_view& text);
  bool readEscape(std::string& out);
  bool readHex4(std::uint32_t& code);
  bool skipUtf8Sequence();

  void skipBlanks() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool take(char c) {
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }
  bool takeWord(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  // Whether one more container may open where `open` are open already.
  static bool MayOpen(std::size_t open) { return open < static_cast<std::size_t>(kMaxJsonDepth); }

  const char* p_;
  const char* end_;
  std::size_t depth_ = 0;  // containers open in readObject and readCarList
  std::string keyScratch_;
  std::string skipScratch_;
  std::string fieldScratch_[kListMemberCount];
};

template <typename ReadMember>
bool PageScanner::readObject(ReadMember&& readMember) {
  if (!MayOpen(depth_) || !take('{')) return false;
  ++depth_;
  skipBlanks();
  if (!take('}')) {
    for (std::size_t members = 1;; ++members) {
      std::string_view key;
      if (members > kMaxJsonMembers || !readKey(keyScratch_, key) || !readMember(key)) return false;
      skipBlanks();
      if (take('}')) break;
      if (!take(',')) return false;
      skipBlanks();
    }
  }
  --depth_;
  return true;
}

bool PageScanner::readPage(int page_no, TCars& out) {
  bool haveSuccess = false;
  bool haveResult = false;
  Result result;
  skipBlanks();
  const bool read = readObject([&](std::string_view key) {
    if (key == "success") {
      if (haveSuccess) return false;
      haveSuccess = true;
      return takeWord("true");
    }
    if (key == "result") {
      if (haveResult) return false;
      haveResult = true;
      return readResult(result);
    }
    return skipValue();
  });
  if (!read) return false;
  skipBlanks();
  if (p_ != end_ || !haveSuccess || !haveResult) return false;
  const bool withinTotal = (static_cast<long long>(page_no) - 1) * kPageSize < result.total;
  if (withinTotal && !result.haveList) return false;
  out.total_results = static_cast<int>(result.total);
  if (withinTotal) out.cars = std::move(result.cars);
  return true;
}

bool PageScanner::readResult(Result& result) {
  return readObject([&](std::string_view key) {
    if (key == "total_results") {
      if (result.haveTotal) return false;
      result.haveTotal = true;
      return readInt(result.total);
    }
    if (key == "car_lists") {
      if (result.haveList) return false;
      result.haveList = true;
      return readCarList(result.cars);
    }
    return skipValue();
  });
}

// A plain integer within the range of int; fractions, exponents and null are declined.
bool PageScanner::readInt(long long& value) {
  const bool negative = take('-');
  if (p_ == end_ || !IsDigit(*p_)) return false;
  if (*p_ == '0') {
    ++p_;
    value = 0;
  } else {
    long long magnitude = 0;
    for (int digits = 0; p_ != end_ && IsDigit(*p_); ++p_, ++digits) {
      if (digits == 10) return false;
      magnitude = magnitude * 10 + (*p_ - '0');
    }
    value = negative ? -magnitude : magnitude;
  }
  if (p_ != end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) return false;
  return value >= INT_MIN && value <= INT_MAX;
}

bool PageScanner::readCarList(CarList& cars) {
  if (!MayOpen(depth_) || !take('[')) return false;
  ++depth_;
  cars.clear();
  cars.reserve(kPageSize);
  skipBlanks();
  if (take(']')) {
    --depth_;
    return true;
  }
  for (;;) {
    // More vehicles than the page asked for: a malformed page.
    if (cars.size() == static_cast<std::size_t>(kPageSize) || !readCar(cars)) return false;
    skipBlanks();
    if (take(']')) {
      --depth_;
      return true;
    }
    if (!take(',')) return false;
    skipBlanks();
  }
}

int PageScanner::findListMember(std::string_view name, int expected) const {
  if (expected < kListMemberCount && kListMembers[expected].name == name) return expected;
  for (int i = 0; i < kListMemberCount; ++i) {
    if (kListMembers[i].name == name) return i;
  }
  return -1;
}

bool PageScanner::readCar(CarList& cars) {
  std::string_view texts[CarTexts::kCount];
  std::uint32_t seen = 0;
  int expected = 0;
  const bool read = readObject([&](std::string_view key) {
    const int member = findListMember(key, expected);
    if (member < 0) return skipValue();
    const std::uint32_t bit = std::uint32_t{1} << member;
    if ((seen & bit) != 0) return false;
    seen |= bit;
    expected = member + 1;
    return readScalarText(fieldScratch_[member], texts[kListMembers[member].field]);
  });
  if (!read || seen != kAllListMembers) return false;
  auto car = std::make_shared<TCar>();
  car->texts.assign(texts);
  cars.push_back(std::move(car));
  return true;
}

// A text as it stands, null as "", a Boolean or a number as the general reader writes it
// (ScalarNumberText).
bool PageScanner::readScalarText(std::string& scratch, std::string_view& text) {
  if (p_ == end_) return false;
  switch (*p_) {
    case '"': return readString(scratch, text);
    case 'n': text = {}; return takeWord("null");
    case 't': text = "true"; return takeWord("true");
    case 'f': text = "false"; return takeWord("false");
    default: break;
  }
  const char* start = p_;
  if (!skipNumber()) return false;
  try {
    scratch = ScalarNumberText(nlohmann::ordered_json::parse(start, p_));
  } catch (const nlohmann::ordered_json::exception&) {
    return false;
  }
  text = scratch;
  return true;
}

// -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, and within the range of a double: the
// general reader refuses a number that overflows one (1e400, or an integer of 400 digits).
bool PageScanner::skipNumber() {
  const char* start = p_;
  if (!skipNumberToken()) return false;
  constexpr std::ptrdiff_t kShortInteger = 18;
  if (p_ - start <= kShortInteger && std::all_of(start, p_, [](char c) { return c == '-' || IsDigit(c); })) {
    return true;
  }
  double value = 0;
  // Out of range includes underflow, which the general reader would take: declining it only
  // leaves the page to that reader.
  return std::from_chars(start, p_, value).ec == std::errc();
}

bool PageScanner::skipNumberToken() {
  take('-');
  if (p_ == end_ || !IsDigit(*p_)) return false;
  if (*p_++ != '0') {
    while (p_ != end_ && IsDigit(*p_)) ++p_;
  }
  if (take('.')) {
    if (p_ == end_ || !IsDigit(*p_)) return false;
    while (p_ != end_ && IsDigit(*p_)) ++p_;
  }
  if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    if (!take('+')) take('-');
    if (p_ == end_ || !IsDigit(*p_)) return false;
    while (p_ != end_ && IsDigit(*p_)) ++p_;
  }
  return true;
}

// Any value, checked and passed over; nesting is followed with a stack of its own, not by
// recursion, so that a deep body cannot exhaust the thread's stack.
bool PageScanner::skipValue() {
  struct Open {
    char opening;         // '{' or '['
    std::size_t members;  // of an object, so far
  };
  std::vector<Open> open;  // each container not yet closed
  // The key of the next member of the innermost open object, counted against the limit.
  const auto readNextKey = [&] {
    std::string_view key;
    return ++open.back().members <= kMaxJsonMembers && readKey(skipScratch_, key);
  };
  for (;;) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
      case '[': {
        if (!MayOpen(depth_ + open.size())) return false;
        const char opening = *p_++;
        skipBlanks();
        if (take(opening == '{' ? '}' : ']')) break;  // an empty container
        open.push_back({opening, 0});
        if (opening == '{' && !readNextKey()) return false;
        continue;
      }
      case '"': {
        std::string_view text;
        if (!readString(skipScratch_, text)) return false;
        break;
      }
      case 't':
        if (!takeWord("true")) return false;
        break;
      case 'f':
        if (!takeWord("false")) return false;
        break;
      case 'n':
        if (!takeWord("null")) return false;
        break;
      default:
        if (!skipNumber()) return false;
        break;
    }
    // A value has ended: close the containers it ends, or go on to the next value.
    for (;;) {
      if (open.empty()) return true;
      skipBlanks();
      if (take(open.back().opening == '{' ? '}' : ']')) {
        open.pop_back();
        continue;
      }
      if (!take(',')) return false;
      skipBlanks();
      if (open.back().opening == '{' && !readNextKey()) return false;
      break;
    }
  }
}

// A member's name and its colon, and the blanks after them.
bool PageScanner::readKey(std::string& scratch, std::string_view& key) {
  if (!readString(scratch, key)) return false;
  skipBlanks();
  if (!take(':')) return false;
  skipBlanks();
  return true;
}

// A text; `text` views the body itself unless the text holds escapes, which are decoded into
// `scratch`. Control characters, broken UTF-8 and lone surrogates are declined, as by the
// general reader.
bool PageScanner::readString(std::string& scratch, std::string_view& text) {
  if (!take('"')) return false;
  const char* start = p_;
  while (p_ != end_) {
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      text = std::string_view(start, static_cast<std::size_t>(p_ - start));
      ++p_;
      return true;
    }
    if (c == '\\') {
      scratch.assign(start, p_);
      return readEscapedRest(scratch, text);
    }
    if (c < 0x20) return false;
    if (c < 0x80) {
      ++p_;
    } else if (!skipUtf8Sequence()) {
      return false;
    }
  }
  return false;
}

bool PageScanner::readEscapedRest(std::string& scratch, std::string_view& text) {
  while (p_ != end_) {
    const auto c = static_cast<unsigned char>(*p_);
    if (c == '"') {
      ++p_;
      text = scratch;
      return true;
    }
    if (c == '\\') {
      if (!readEscape(scratch)) return false;
      continue;
    }
    if (c < 0x20) return false;
    const char* from = p_;
    if (c < 0x80) {
      ++p_;
    } else if (!skipUtf8Sequence()) {
      return false;
    }
    scratch.append(from, p_);
  }
  return false;
}

bool PageScanner::readEscape(std::string& out) {
  ++p_;  // the backslash
  if (p_ == end_) return false;
  const char c = *p_++;
  switch (c) {
    case '"': out += '"'; return true;
    case '\\': out += '\\'; return true;
    case '/': out += '/'; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u': break;
    default: return false;
  }
  std::uint32_t code = 0;
  if (!readHex4(code)) return false;
  if (code >= 0xDC00 && code <= 0xDFFF) return false;
  if (code >= 0xD800 && code <= 0xDBFF) {
    std::uint32_t low = 0;
    if (!take('\\') || !take('u') || !readHex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  platform::detail::AppendUtf8(out, static_cast<char32_t>(code));
  return true;
}

bool PageScanner::readHex4(std::uint32_t& code) {
  if (end_ - p_ < 4) return false;
  code = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = HexValue(*p_++);
    if (digit < 0) return false;
    code = code * 16 + static_cast<std::uint32_t>(digit);
  }
  return true;
}

// A well-formed UTF-8 sequence of two to four bytes: no overlong forms, no surrogates, nothing
// above U+10FFFF.
bool PageScanner::skipUtf8Sequence() {
  const auto lead = static_cast<unsigned char>(*p_);
  int length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return false;
  }
  if (end_ - p_ < length) return false;
  for (int i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(p_[i]);
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return false;
  }
  p_ += length;
  return true;
}

}  // namespace

bool ReadSuccessPage(std::string_view body, int page_no, TCars& out) {
  return PageScanner(body).readPage(page_no, out);
}

}  // namespace Korvane
