#include "devservice/JsonText.h"

#include <charconv>

namespace devservice {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// What a UTF-8 lead byte starts: the number of continuation bytes and the range the first
// of them must lie in (which rules out overlong forms, surrogates and code points above
// U+10FFFF); none for a byte that cannot start a character.
struct LeadByte {
  int continuations = -1;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};

LeadByte ReadLead(unsigned char byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return {1, 0x80, 0xBF};
  if (byte == 0xE0) return {2, 0xA0, 0xBF};
  if (byte == 0xED) return {2, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {2, 0x80, 0xBF};
  if (byte == 0xF0) return {3, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {3, 0x80, 0xBF};
  if (byte == 0xF4) return {3, 0x80, 0x8F};
  return {};
}

// The bytes of the character that starts at text[at] (at least 0x80): its length when it is
// well-formed, else minus the number of bytes the replacement character stands for (the lead
// byte and the continuation bytes that fitted before the one that did not).
int MultiByteCharacter(std::string_view text, std::size_t at) {
  const LeadByte lead = ReadLead(static_cast<unsigned char>(text[at]));
  if (lead.continuations < 0) return -1;
  int taken = 1;
  for (int n = 0; n < lead.continuations; ++n, ++taken) {
    if (at + taken >= text.size()) return -taken;
    const auto byte = static_cast<unsigned char>(text[at + taken]);
    const unsigned char low = n == 0 ? lead.low : 0x80;
    const unsigned char high = n == 0 ? lead.high : 0xBF;
    if (byte < low || byte > high) return -taken;
  }
  return taken;
}

void AppendControlEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (byte) {
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default: break;
  }
  const char escape[] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0x0F]};
  out.append(escape, sizeof escape);
}

bool IsPlainAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\'; }

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t plain = at;
    while (plain < text.size() && IsPlainAscii(static_cast<unsigned char>(text[plain]))) ++plain;
    out.append(text, at, plain - at);
    at = plain;
    if (at == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
      ++at;
    } else if (byte < 0x20) {
      AppendControlEscape(out, byte);
      ++at;
    } else if (const int length = MultiByteCharacter(text, at); length > 0) {
      out.append(text, at, static_cast<std::size_t>(length));
      at += static_cast<std::size_t>(length);
    } else {
      out += kReplacement;
      at += static_cast<std::size_t>(-length);
    }
  }
  out += '"';
}

void JsonTextWriter::separate() {
  if (afterValue_) out_ += ',';
}

JsonTextWriter& JsonTextWriter::beginObject() {
  separate();
  out_ += '{';
  afterValue_ = false;
  return *this;
}

JsonTextWriter& JsonTextWriter::endObject() {
  out_ += '}';
  afterValue_ = true;
  return *this;
}

JsonTextWriter& JsonTextWriter::beginArray() {
  separate();
  out_ += '[';
  afterValue_ = false;
  return *this;
}

JsonTextWriter& JsonTextWriter::endArray() {
  out_ += ']';
  afterValue_ = true;
  return *this;
}

JsonTextWriter& JsonTextWriter::key(std::string_view name) {
  separate();
  AppendJsonString(out_, name);
  out_ += ':';
  afterValue_ = false;
  return *this;
}

JsonTextWriter& JsonTextWriter::string(std::string_view text) {
  separate();
  AppendJsonString(out_, text);
  afterValue_ = true;
  return *this;
}

JsonTextWriter& JsonTextWriter::number(std::int64_t value) {
  separate();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_.append(digits, end);
  afterValue_ = true;
  return *this;
}

}  // namespace devservice
