#include "windows/fleet/import/TextEncoding.h"

#include <algorithm>
#include <optional>

#include "platform/Utf8Sequence.h"
#include "platform/platform.h"

namespace fleetimport {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

bool StartsWith(std::string_view bytes, std::string_view start) { return bytes.substr(0, start.size()) == start; }

int LineAt(std::string_view bytes, std::size_t end) {
  return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

// The first line (from 1) with a byte sequence that is not valid UTF-8 (overlong forms,
// surrogates and code points past U+10FFFF included); 0 when all is valid.
int FirstInvalidUtf8Line(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const platform::detail::Utf8Sequence sequence = platform::detail::ReadUtf8Sequence(bytes, i);
    if (!sequence.valid) return LineAt(bytes, i);
    i += sequence.length;
  }
  return 0;
}

// The first line GB18030 cannot read, line by line: a line feed is never part of one of its
// sequences (their bytes are 0x30 and above), so a line is read alone as it is in the file.
int FirstInvalidGb18030Line(std::string_view bytes) {
  int line = 1;
  for (std::size_t start = 0; start < bytes.size(); ++line) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    if (!platform::Gb18030ToUtf8(bytes.substr(start, end - start))) return line;
    start = end + 1;
  }
  return 0;
}

// UTF-16 after its byte-order mark; `failedLine` set at an odd length or a lone surrogate.
std::string DecodeUtf16(std::string_view units, bool bigEndian, int& failedLine) {
  std::string out;
  out.reserve(units.size() * 3 / 2);
  int line = 1;
  const auto unitAt = [&](std::size_t i) -> char16_t {
    const auto first = static_cast<unsigned char>(units[i]), second = static_cast<unsigned char>(units[i + 1]);
    return static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  };
  for (std::size_t i = 0; i < units.size(); i += 2) {
    if (i + 1 >= units.size()) {
      failedLine = line;
      return {};
    }
    const char16_t unit = unitAt(i);
    char32_t cp = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const char16_t low = i + 3 < units.size() ? unitAt(i + 2) : 0;
      if (low < 0xDC00 || low > 0xDFFF) {
        failedLine = line;
        return {};
      }
      cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      failedLine = line;
      return {};
    }
    if (cp == U'\n') ++line;
    platform::detail::AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace

std::string DecodeText(std::string_view bytes, int& failedLine, TEncoding* encoding) {
  TEncoding found = TEncoding::kNeither;
  std::string text;
  failedLine = 0;
  if (StartsWith(bytes, kUtf16LittleEndianMark) || StartsWith(bytes, kUtf16BigEndianMark)) {
    text = DecodeUtf16(bytes.substr(2), StartsWith(bytes, kUtf16BigEndianMark), failedLine);
    if (failedLine == 0) found = TEncoding::kUtf16;
  } else if (const int utf8Line = FirstInvalidUtf8Line(bytes); utf8Line == 0) {
    found = TEncoding::kUtf8;
    text = std::string(StartsWith(bytes, kUtf8Mark) ? bytes.substr(kUtf8Mark.size()) : bytes);
  } else if (StartsWith(bytes, kUtf8Mark)) {
    failedLine = utf8Line;  // a file that says it is UTF-8 is no GB18030 file
  } else if (std::optional<std::string> decoded = platform::Gb18030ToUtf8(bytes)) {
    found = TEncoding::kGb18030;
    text = std::move(*decoded);
  } else {
    failedLine = std::max(utf8Line, FirstInvalidGb18030Line(bytes));
  }
  if (encoding != nullptr) *encoding = found;
  return text;
}

}  // namespace fleetimport
