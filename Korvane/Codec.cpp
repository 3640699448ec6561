/*
 * Turns texts into the service's encodings and back: percent-encoding with two sets of kept
 * characters, a Base64 whose alphabet has '*' in place of '/', URL decoding, and MD5 digests in
 * lower-case hex. EncodeParam chains the two encoders: it URL-encodes a parameter text, then
 * Base64-encodes the result. Each Base64 and MD5 function initialises libcrypto before its first
 * call into it. Malformed Base64 or percent-encoded input is refused with an exception, not
 * decoded in part.
 */
#include "Korvane/Codec.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace Korvane {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsAsciiAlnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Percent-encodes every byte outside `kept`; a space becomes "+".
std::string PercentEncode(std::string_view bytes, const char* kept) {
  std::string out;
  out.reserve(bytes.size() * 3);
  for (unsigned char c : bytes) {
    // The c != 0 test keeps a zero byte out of strchr, which would otherwise match the terminator
    // of `kept`; zero bytes are therefore written as "%00".
    if (IsAsciiAlnum(c) || (c != 0 && std::strchr(kept, c) != nullptr)) {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 0x0F];
    }
  }
  return out;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+*";

bool IsBase64Character(char c) { return c != 0 && std::strchr(kBase64Alphabet, c) != nullptr; }

// libcrypto reads no configuration file: neither one named by OPENSSL_CONF nor the openssl.cnf
// of its compiled-in folder (on Windows a folder a user may be able to create). The first
// initialisation decides; later ones do nothing.
void InitialiseLibcrypto() { OPENSSL_init_crypto(OPENSSL_INIT_NO_LOAD_CONFIG, nullptr); }

}  // namespace

std::string UrlEncode(std::string_view utf8) { return PercentEncode(utf8, "!$'()*-.@_"); }

std::string FormEncode(std::string_view utf8) { return PercentEncode(utf8, "*-._"); }

// With restoreSeparators, "a=1&b=2" keeps its '=' and '&' instead of "%3D" and "%26". A '%' in the
// input is itself encoded as "%25", so only encoded separators are turned back. The whole text is
// Base64-encoded either way.
std::string EncodeParam(std::string_view utf8, bool restoreSeparators) {
  std::string encoded = UrlEncode(utf8);
  if (restoreSeparators) {
    ReplaceAll(encoded, "%3D", "=");
    ReplaceAll(encoded, "%26", "&");
  }
  return Base64Encode(encoded);
}

std::string Base64Encode(std::string_view bytes) {
  InitialiseLibcrypto();
  // Four characters for each started group of three bytes, padding included: 5 bytes give 4 * (7 /
  // 3) = 8 characters.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(std::max(written, 0)));
  std::replace(out.begin(), out.end(), '/', '*');
  return out;
}

std::string Base64Decode(std::string_view text) {
  // libcrypto's decoder passes blanks and misplaced padding by: the text is checked here first.
  if (text.size() % 4 != 0) throw std::invalid_argument("Base64 text length is not a multiple of 4");
  const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
  for (std::size_t i = 0; i + padding < text.size(); ++i) {
    if (text[i] == '=')
      throw std::invalid_argument(i + 4 < text.size() ? "Base64 padding before the end" : "bad Base64 padding");
    if (!IsBase64Character(text[i])) throw std::invalid_argument("character outside the Base64 alphabet");
  }
  std::string standard(text);
  // Back to the standard alphabet for libcrypto; the check above has already refused any '/', so
  // no character is mistaken.
  std::replace(standard.begin(), standard.end(), '*', '/');
  InitialiseLibcrypto();
  // The decoder writes three bytes for each group of four, padding groups included: a 4-character
  // text ending in "==" yields 3, of which 1 is kept.
  std::string out(text.size() / 4 * 3, '\0');
  const int decoded =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(standard.data()), static_cast<int>(standard.size()));
  if (decoded < 0) throw std::invalid_argument("character outside the Base64 alphabet");
  // The decoder counts the padding's bytes as zeros.
  out.resize(static_cast<std::size_t>(decoded) - padding);
  return out;
}

std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c != '%') {
      out += c;
    } else if (i + 1 < text.size() && text[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      // Both digits must lie inside the text: a "%4" at the end fails here, and the message quotes
      // up to three characters from the '%'.
      const int high = i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
      if (high < 0 || low < 0) {
        throw EUrlDecode("Invalid URL encoded character (" + std::string(text.substr(i, 3)) + ") at position " +
                         std::to_string(i));
      }
      out += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return out;
}

std::string MD5Hex(std::string_view bytes) {
  InitialiseLibcrypto();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // Anything but a 16-byte digest is refused, so a returned text is 32 lower-case hex digits.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1 || length != 16)
    throw std::runtime_error("libcrypto gave no MD5 digest");
  static constexpr char kLowerHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kLowerHex[digest[i] >> 4];
    hex += kLowerHex[digest[i] & 0x0F];
  }
  return hex;
}

}  // namespace Korvane
