/*
 * Parses the proxy settings of Windows given as text: ProxyFromList picks one proxy URL for a
 * scheme from a proxy list, BypassesProxy decides from a bypass list whether a host is reached
 * directly, and SplitUrl breaks a URL into scheme, host and port. Both lists are split by Entries
 * into trimmed entries and compared in lower case. Bypass entries are matched by WildcardMatches
 * against the host and against "host:port". Loopback hosts are recognised by name and by IPv4 and
 * IPv6 form, and they always bypass the proxy. Nothing is kept between calls.
 */
#include "platform/ProxyList.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <vector>

namespace platform {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The entries of a list separated by any of `separators`, blanks trimmed, empty ones dropped.
std::vector<std::string> Entries(std::string_view list, std::string_view separators) {
  std::vector<std::string> entries;
  std::size_t start = 0;
  // `<=` lets the text after the last separator be read: for "a;b", start 0 gives "a", start 2
  // gives "b", and start 4 ends the loop; an empty list yields one empty entry, which is dropped.
  while (start <= list.size()) {
    std::size_t end = list.find_first_of(separators, start);
    if (end == std::string_view::npos) end = list.size();
    std::string_view entry = list.substr(start, end - start);
    while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.front()))) entry.remove_prefix(1);
    while (!entry.empty() && std::isspace(static_cast<unsigned char>(entry.back()))) entry.remove_suffix(1);
    if (!entry.empty()) entries.emplace_back(entry);
    start = end + 1;
  }
  return entries;
}

// "*" matches any run of characters; the rest is compared as it stands (both lower case).
bool WildcardMatches(std::string_view pattern, std::string_view text) {
  // starAt is the last "*" seen and resumeAt the text position it began at. On a mismatch the star
  // takes one more character and matching restarts after it: "*.com" against "a.b.com" retries
  // until ".com" lines up.
  std::size_t p = 0, t = 0, starAt = std::string_view::npos, resumeAt = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starAt = p++;
      resumeAt = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (starAt != std::string_view::npos) {
      p = starAt + 1;
      t = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// 127.0.0.0/8 written as four decimal parts, and 0.0.0.0.
bool IsLoopbackIPv4(const std::string& host) {
  unsigned parts[4];
  char tail = 0;
  if (std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4) return false;
  if (std::any_of(std::begin(parts), std::end(parts), [](unsigned p) { return p > 255; })) return false;
  return parts[0] == 127 || (parts[0] == 0 && parts[1] == 0 && parts[2] == 0 && parts[3] == 0);
}

bool IsLoopbackIPv6(const std::string& host) {
  if (host == "::1" || host == "::") return true;
  // The long forms of ::1, e.g. 0:0:0:0:0:0:0:1.
  std::string digits;
  for (const char c : host) {
    if (c == ':') continue;
    // Only the digits 0 and 1 may appear. "0:0:0:0:0:0:0:1" gives "00000001", whose single 1 is
    // last, and it has seven colons.
    if (c != '0' && c != '1') return false;
    digits += c;
  }
  return host.find(':') != std::string::npos && !digits.empty() && digits.back() == '1' &&
         digits.find('1') == digits.size() - 1 && std::count(host.begin(), host.end(), ':') == 7;
}

// "host:port" or "scheme://host:port" as a proxy URL.
std::string ProxyUrl(const std::string& entry, std::string_view defaultScheme) {
  if (entry.find("://") != std::string::npos) return entry;
  return std::string(defaultScheme) + "://" + entry;
}

}  // namespace

bool IsLoopbackHost(std::string_view host) {
  const std::string lower = Lower(host);
  return lower == "localhost" || EndsWith(lower, ".localhost") || IsLoopbackIPv4(lower) || IsLoopbackIPv6(lower);
}

bool SplitUrl(std::string_view url, UrlParts& parts) {
  const std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos || schemeEnd == 0) return false;
  parts.scheme = Lower(url.substr(0, schemeEnd));
  std::string_view rest = url.substr(schemeEnd + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  // rfind takes the last "@", so everything before it is dropped as user information.
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  std::string_view portText;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    // Without a closing "]" the rest of the text is taken as the host.
    parts.host = Lower(rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    if (close != std::string_view::npos && close + 1 < rest.size() && rest[close + 1] == ':')
      portText = rest.substr(close + 2);
  } else {
    const std::size_t colon = rest.find(':');
    parts.host = Lower(rest.substr(0, colon));
    if (colon != std::string_view::npos) portText = rest.substr(colon + 1);
  }
  parts.port = parts.scheme == "https" ? 443 : 80;
  // Port text that is empty, longer than five characters or not all digits leaves the scheme's
  // default port.
  if (!portText.empty() && portText.size() <= 5 &&
      std::all_of(portText.begin(), portText.end(), [](unsigned char c) { return std::isdigit(c); }))
    parts.port = std::stoi(std::string(portText));
  return !parts.host.empty();
}

std::string ProxyFromList(std::string_view list, std::string_view scheme) {
  const std::string wanted = Lower(scheme);
  std::string forAll, forScheme, socks;
  for (const std::string& entry : Entries(list, "; \t\r\n")) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      const std::string lower = Lower(entry);
      if (lower == "direct") {
        // "DIRECT" before any proxy means none; once a proxy has been found it is ignored.
        if (forAll.empty() && forScheme.empty()) return {};
        continue;
      }
      // Only the first plain entry counts, and it gets "http" unless it names its own scheme.
      if (forAll.empty()) forAll = ProxyUrl(entry, "http");
      continue;
    }
    const std::string name = Lower(entry.substr(0, equals));
    const std::string address = entry.substr(equals + 1);
    if (address.empty()) continue;
    if (name == wanted && forScheme.empty()) forScheme = ProxyUrl(address, "http");
    if (name == "socks" && socks.empty()) socks = ProxyUrl(address, "socks4");
  }
  if (!forScheme.empty()) return forScheme;
  if (!forAll.empty()) return forAll;
  return socks;
}

bool BypassesProxy(std::string_view bypassList, std::string_view scheme, std::string_view host, int port) {
  const std::string lowerHost = Lower(host);
  if (IsLoopbackHost(lowerHost)) return true;
  const std::string lowerScheme = Lower(scheme);
  const std::string hostAndPort = lowerHost + ":" + std::to_string(port);
  for (std::string entry : Entries(Lower(bypassList), ";, \t\r\n")) {
    if (entry == "<local>") {
      // A colon also excludes the host, so IPv6 literals never count as local names.
      if (lowerHost.find('.') == std::string::npos && lowerHost.find(':') == std::string::npos) return true;
      continue;
    }
    if (const std::size_t schemeEnd = entry.find("://"); schemeEnd != std::string::npos) {
      // An entry with a scheme applies only to requests of that scheme; its scheme is then removed
      // before matching.
      if (entry.substr(0, schemeEnd) != lowerScheme) continue;
      entry = entry.substr(schemeEnd + 3);
    }
    if (!entry.empty() && entry.front() == '[') {  // "[::1]:80" and the like
      entry.erase(0, 1);
      if (const std::size_t close = entry.find(']'); close != std::string::npos) entry.erase(close, 1);
    }
    // Matching "host:port" as well lets an entry such as "proxy:8080" bypass only that port, while
    // plain entries match the host alone.
    if (WildcardMatches(entry, lowerHost) || WildcardMatches(entry, hostAndPort)) return true;
  }
  return false;
}

}  // namespace platform
