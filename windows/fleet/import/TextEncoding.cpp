#include "windows/fleet/import/TextEncoding.h"

#include <algorithm>

#include "platform/Utf8Sequence.h"
#include "platform/platform.h"

namespace fleetimport {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // what a failed code page 936 byte becomes

unsigned char ByteAt(std::string_view bytes, std::size_t i) { return static_cast<unsigned char>(bytes[i]); }

// The length of the valid UTF-8 sequence at `i`, 0 when it is not valid (overlong forms,
// surrogates and code points past U+10FFFF included).
std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t i) {
  const platform::detail::Utf8Sequence sequence = platform::detail::ReadUtf8Sequence(bytes, i);
  return sequence.valid ? sequence.length : 0;
}

// The length of the code page 936 character at `i` as a structure: 1 for ASCII and the euro
// sign 0x80, 2 for a lead byte 0x81-0xFE with a trail byte 0x40-0xFE but 0x7F; 0 otherwise.
std::size_t GbkSequenceAt(std::string_view bytes, std::size_t i) {
  const unsigned char lead = ByteAt(bytes, i);
  if (lead <= 0x80) return 1;
  if (lead == 0xFF || i + 1 >= bytes.size()) return 0;
  const unsigned char trail = ByteAt(bytes, i + 1);
  return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 0;
}

int LineAt(std::string_view bytes, std::size_t end) {
  return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

template <typename Sequence>
std::size_t FirstInvalidOffset(std::string_view bytes, Sequence sequenceAt) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = sequenceAt(bytes, i);
    if (length == 0) return i;
    i += length;
  }
  return std::string_view::npos;
}

// A well-formed pair may still be unassigned in code page 936: the conversion, line by line
// (a line feed is never part of a pair), shows which line holds one.
int FirstUnassignedGbkLine(std::string_view bytes) {
  int line = 1;
  for (std::size_t start = 0; start < bytes.size(); ++line) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    if (platform::Cp936ToUtf8(bytes.substr(start, end - start)).find(kReplacement) != std::string::npos) return line;
    start = end + 1;
  }
  return 0;
}

std::string_view WithoutMark(std::string_view bytes) {
  return bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark ? bytes.substr(kByteOrderMark.size()) : bytes;
}

}  // namespace

int FirstInvalidUtf8Line(std::string_view bytes) {
  const std::size_t offset = FirstInvalidOffset(bytes, Utf8SequenceAt);
  return offset == std::string_view::npos ? 0 : LineAt(bytes, offset);
}

int FirstInvalidGbkLine(std::string_view bytes) {
  const std::size_t offset = FirstInvalidOffset(bytes, GbkSequenceAt);
  if (offset != std::string_view::npos) return LineAt(bytes, offset);
  return FirstUnassignedGbkLine(bytes);
}

TDetectedEncoding DetectEncoding(std::string_view bytes) {
  const bool marked = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
  const int utf8Line = FirstInvalidUtf8Line(bytes);
  if (utf8Line == 0) return {TEncoding::kUtf8, 0};
  // A file that says it is UTF-8 is no GBK file.
  const int gbkLine = marked ? utf8Line : FirstInvalidGbkLine(bytes);
  if (gbkLine == 0) return {TEncoding::kGbk, 0};
  return {TEncoding::kNeither, std::max(utf8Line, gbkLine)};
}

std::string DecodeText(std::string_view bytes, int& failedLine) {
  const TDetectedEncoding detected = DetectEncoding(bytes);
  failedLine = detected.failedLine;
  switch (detected.encoding) {
    case TEncoding::kUtf8:
      return std::string(WithoutMark(bytes));
    case TEncoding::kGbk:
      return platform::Cp936ToUtf8(bytes);
    case TEncoding::kNeither:
      break;
  }
  return {};
}

}  // namespace fleetimport
