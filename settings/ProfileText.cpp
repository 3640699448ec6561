#include "settings/ProfileText.h"

#include <algorithm>
#include <vector>

namespace profile {

namespace {

// One line of the file: its bytes without the line end, and the line end itself.
struct Line {
  std::string_view content;
  std::string_view ending;
};

// The length of the line end at `at`: CR LF, LF or a lone CR; 0 at the end of the text.
std::size_t LineEndLength(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  return text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
}

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    const std::size_t next = end + LineEndLength(text, end);
    lines.push_back({text.substr(start, end - start), text.substr(end, next - end)});
    start = next;
  }
  return lines;
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The section name of a header line, nullopt for any other line.
std::optional<std::string_view> SectionOf(std::string_view content) {
  const std::string_view line = TrimBlanks(content);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(1, close - 1));
}

// The key of an entry line, nullopt for a line without "=".
std::optional<std::string_view> KeyOf(std::string_view content) {
  const std::size_t equals = content.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return TrimBlanks(content.substr(0, equals));
}

// The value of an entry line as Windows reads it: blanks around it stripped, then one pair of
// matching double or single quotes around it.
std::string_view ValueOf(std::string_view content) {
  std::string_view value = TrimBlanks(content.substr(content.find('=') + 1));
  const bool quoted =
      value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front();
  if (quoted) value = value.substr(1, value.size() - 2);
  return value;
}

// Index of the header line of the first matching section, or lines.size().
std::size_t FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionOf(lines[i].content);
    if (name && SameName(*name, section)) return i;
  }
  return lines.size();
}

// Index of the first line after the section that starts at `header`.
std::size_t SectionEnd(const std::vector<Line>& lines, std::size_t header) {
  std::size_t i = header + 1;
  while (i < lines.size() && !SectionOf(lines[i].content)) ++i;
  return i;
}

std::size_t FindKey(const std::vector<Line>& lines, std::size_t from, std::size_t to, std::string_view key) {
  for (std::size_t i = from; i < to; ++i) {
    const auto name = KeyOf(lines[i].content);
    if (name && SameName(*name, key)) return i;
  }
  return to;
}

std::string Join(const std::vector<Line>& lines) {
  std::string text;
  for (const Line& line : lines) {
    text.append(line.content);
    text.append(line.ending);
  }
  return text;
}

}  // namespace

std::optional<std::string> FindValue(std::string_view text, std::string_view section, std::string_view key) {
  const std::vector<Line> lines = SplitLines(text);
  const std::size_t header = FindSection(lines, section);
  if (header == lines.size()) return std::nullopt;
  const std::size_t end = SectionEnd(lines, header);
  const std::size_t entry = FindKey(lines, header + 1, end, key);
  if (entry == end) return std::nullopt;
  return std::string(ValueOf(lines[entry].content));
}

std::string WithValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value) {
  static constexpr std::string_view kCrLf = "\r\n";
  const std::string entry = std::string(key) + "=" + std::string(value);
  const std::string header = "[" + std::string(section) + "]";
  std::string replaced;  // holds the replacing line while `lines` refers to it
  std::vector<Line> lines = SplitLines(text);
  // The last line gets an end of its own before anything follows it.
  if (!lines.empty() && lines.back().ending.empty()) lines.back().ending = kCrLf;

  const std::size_t start = FindSection(lines, section);
  if (start == lines.size()) {
    lines.push_back({header, kCrLf});
    lines.push_back({entry, kCrLf});
    return Join(lines);
  }
  const std::size_t end = SectionEnd(lines, start);
  const std::size_t found = FindKey(lines, start + 1, end, key);
  if (found != end) {
    // The key keeps the spelling it has in the file.
    replaced = std::string(*KeyOf(lines[found].content)) + "=" + std::string(value);
    lines[found].content = replaced;
  } else {
    std::size_t after = end;
    while (after > start + 1 && TrimBlanks(lines[after - 1].content).empty()) --after;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after), Line{entry, kCrLf});
  }
  return Join(lines);
}

}  // namespace profile
