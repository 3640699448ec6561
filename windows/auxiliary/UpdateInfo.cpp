/*
 * Reads and writes the update information file and compares version numbers. ParseUpdateInfo
 * checks the whole text as UTF-8, drops a leading byte-order mark and passes each line to a
 * Reading, which only gathers raw values per section. Format, section names, version and time are
 * judged after the last line, so a bad value on any line refuses the file. FormatUpdateInfo writes
 * the keys back in the form the parser reads.
 */
#include "windows/auxiliary/UpdateInfo.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "shell/Version.h"

namespace {

constexpr std::string_view kUpdateSection = "update";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The length of the UTF-8 sequence that starts with `lead`, 0 for a byte no sequence starts
// with; `low`..`high` is the range of the byte after it (which rules out over-long forms,
// surrogates and code points above U+10FFFF).
struct SequenceStart {
  int length = 0;
  unsigned char low = 0x80, high = 0xBF;
};

SequenceStart StartOf(unsigned char lead) {
  if (lead < 0x80) return {1};
  if (lead >= 0xC2 && lead <= 0xDF) return {2};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};
  if (lead == 0xED) return {3, 0x80, 0x9F};
  if (lead >= 0xE1 && lead <= 0xEF) return {3};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4};
  if (lead == 0xF4) return {4, 0x80, 0x8F};
  return {};
}

// The walk ends with false at a lead byte for which StartOf gives length 0, or at a sequence cut
// off by the end of the text. Only the byte after the lead uses the narrowed range; later bytes
// must lie in 0x80..0xBF.
bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const SequenceStart start = StartOf(static_cast<unsigned char>(text[i]));
    if (start.length == 0 || text.size() - i < static_cast<std::size_t>(start.length)) return false;
    for (int k = 1; k < start.length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      const unsigned char low = k == 1 ? start.low : 0x80;
      const unsigned char high = k == 1 ? start.high : 0xBF;
      if (byte < low || byte > high) return false;
    }
    i += static_cast<std::size_t>(start.length);
  }
  return true;
}

std::string_view TrimBlanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The whole text must be one unsigned decimal: empty text, a sign, trailing characters or a value
// beyond 64 bits give nullopt. Leading zeros pass, so "01" reads as 1.
std::optional<std::uint64_t> ReadNumber(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || at != end) return std::nullopt;
  return value;
}

// The digest in lower case; nullopt unless it is 64 hex digits.
std::optional<std::string> ReadDigest(std::string_view text) {
  if (text.size() != 64) return std::nullopt;
  std::string digest;
  for (const char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // Lower case lets the digest compare directly with Sha256Hex, which gives lower-case hex.
    digest += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return digest;
}

// A file section as read: either value may be missing or malformed.
struct FileFields {
  std::optional<std::uint64_t> size;
  std::optional<std::string> sha256;
};

// A section names a file of the update folder: a plain name, never a path or a way out of it.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20; });
}

// Gathers values without judging them. section holds the header last read, so pairs above the
// first header are dropped and two sections of one name merge into one entry.
struct Reading {
  std::string section;
  bool pathInName = false;  // a section that is no plain file name makes the file malformed
  std::optional<std::string> format;
  std::optional<std::string> version;
  std::optional<std::string> published;
  std::vector<std::string> notes;
  std::map<std::string, FileFields> files;

  void take(std::string_view key, std::string_view value) {
    if (section == kUpdateSection) {
      if (key == "format") format = std::string(value);
      if (key == "version") version = std::string(value);
      if (key == "published") published = std::string(value);
      if (key == "notes") notes.emplace_back(value);
      return;
    }
    if (section.empty()) return;
    // The entry is made on any key of the section. A later malformed size or sha256 replaces an
    // earlier good value with nullopt, and ParseUpdateInfo leaves out an entry missing either.
    FileFields& file = files[section];
    if (key == "size") file.size = ReadNumber(value);
    if (key == "sha256") file.sha256 = ReadDigest(value);
  }

  void line(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty() || text.front() == ';' || text.front() == '#') return;
    // "[]" or "[ ]" gives an empty name, which IsPlainFileName refuses, so such a header refuses
    // the whole file. A line with only the opening bracket falls through to the pair check.
    if (text.front() == '[' && text.back() == ']') {
      section = std::string(TrimBlanks(text.substr(1, text.size() - 2)));
      if (section != kUpdateSection && !IsPlainFileName(section)) pathInName = true;
      return;
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return;
    take(TrimBlanks(text.substr(0, equals)), TrimBlanks(text.substr(equals + 1)));
  }

  // A missing format counts as this client's; "1.0" reads as nullopt and so never equals the
  // format.
  bool ofThisFormat() const { return !format || ReadNumber(*format) == static_cast<std::uint64_t>(kUpdateFormat); }
};

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) joined += "\r\n";
    joined += lines[i];
  }
  return joined;
}

// Drops one CR before each LF, so a CR LF text comes back as its lines. The empty text and a
// trailing LF each give one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

}  // namespace

std::string UpdateFileName() {
#if defined(_WIN32)
  return "vandrel-setup.exe";
#elif defined(__x86_64__)
  return "vandrel-linux-x86_64";
#elif defined(__aarch64__)
  return "vandrel-linux-aarch64";
#else
  return "vandrel-linux";
#endif
}

TUpdateInfo InfoOfThisVersion() {
  TUpdateInfo info;
  info.version = kVersionText;
  info.notes = kReleaseNotes;
  return info;
}

std::optional<TUpdateInfo> ParseUpdateInfo(std::string_view text) {
  if (!IsValidUtf8(text)) return std::nullopt;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  Reading reading;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    reading.line(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  // Refused: another format, a section name that is not a plain file name, a missing or malformed
  // version such as "5..2", or a published time that is present but malformed.
  if (!reading.ofThisFormat() || reading.pathInName) return std::nullopt;
  if (!reading.version || !ParseVersion(*reading.version)) return std::nullopt;
  if (reading.published && !IsPublicationTime(*reading.published)) return std::nullopt;
  TUpdateInfo info;
  info.version = *reading.version;
  info.published = reading.published.value_or("");
  info.notes = JoinLines(reading.notes);
  for (const auto& [name, fields] : reading.files)
    if (fields.size && fields.sha256) info.files[name] = TUpdateFile{*fields.size, *fields.sha256};
  return info;
}

std::string FormatUpdateInfo(const TUpdateInfo& info) {
  // An empty notes text still writes one "notes=" line, which ParseUpdateInfo joins back to the
  // empty text. File sections follow in the map's order of their names.
  std::string text = "[update]\nformat=" + std::to_string(kUpdateFormat) + "\nversion=" + info.version + "\n";
  if (!info.published.empty()) text += "published=" + info.published + "\n";
  for (const std::string& line : SplitLines(info.notes)) text += "notes=" + line + "\n";
  for (const auto& [name, file] : info.files)
    text += "\n[" + name + "]\nsize=" + std::to_string(file.size) + "\nsha256=" + file.sha256 + "\n";
  return text;
}

bool IsPublicationTime(std::string_view text) {
  // Digits where the pattern has "9", the other characters as they are.
  constexpr std::string_view pattern = "9999-99-99T99:99:99Z";
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) return false;
  }
  // The pattern check put digits at every numbered place, so the dereference cannot meet nullopt.
  // For 2025-03-14T09:26:53Z it reads month 03 at offset 5 and day 14 at 8, then hour 09, minute
  // 26 and second 53 at 11, 14 and 17.
  const auto number = [text](std::size_t at, std::size_t length) { return *ReadNumber(text.substr(at, length)); };
  const std::uint64_t month = number(5, 2), day = number(8, 2);
  return month >= 1 && month <= 12 && day >= 1 && day <= 31 && number(11, 2) <= 23 && number(14, 2) <= 59 &&
         number(17, 2) <= 59;
}

std::optional<std::vector<std::uint64_t>> ParseVersion(std::string_view version) {
  std::vector<std::uint64_t> numbers;
  while (true) {
    const std::size_t dot = version.find('.');
    const std::string_view part = version.substr(0, dot);
    // An empty part, as in "", "5..2" or "5.2.", or any non-digit gives nullopt; a part beyond 64
    // bits fails in ReadNumber.
    if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    const std::optional<std::uint64_t> number = ReadNumber(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
    if (dot == std::string_view::npos) return numbers;
    version.remove_prefix(dot + 1);
  }
}

bool IsNewerVersion(std::string_view candidate, std::string_view current) {
  const auto newer = ParseVersion(candidate);
  const auto older = ParseVersion(current);
  if (!newer || !older) return false;
  // Missing numbers count as zeros: 1.2.1 against 1.2 compares 1, 2, 1 with 1, 2, 0 and gives true
  // at the third. Equal versions give false.
  const std::size_t length = std::max(newer->size(), older->size());
  for (std::size_t i = 0; i < length; ++i) {
    const std::uint64_t a = i < newer->size() ? (*newer)[i] : 0;
    const std::uint64_t b = i < older->size() ? (*older)[i] : 0;
    if (a != b) return a > b;
  }
  return false;
}
