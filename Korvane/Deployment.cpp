#include "Korvane/Deployment.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>
#include <mutex>

namespace Korvane {
namespace {

struct Urls {
  std::mutex lock;
  std::string api = kDefaultServiceUrl;
  std::string portal = kDefaultPortalUrl;
  std::string update = kDefaultUpdateUrl;
};

Urls& Deployment() {
  static Urls urls;
  return urls;
}

// Base URLs are kept without a trailing slash: paths are appended to them as they stand.
std::string WithoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::string Read(std::string Urls::*member) {
  std::lock_guard guard(Deployment().lock);
  return Deployment().*member;
}

void Write(std::string Urls::*member, const std::string& url) {
  std::lock_guard guard(Deployment().lock);
  Deployment().*member = WithoutTrailingSlash(url);
}

// The host of "scheme://[user@]host[:port]/...", lower case; an IPv6 host without brackets.
std::string HostOf(std::string_view url) {
  const std::size_t scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  std::string_view host;
  if (!rest.empty() && rest.front() == '[') {
    host = rest.substr(1, rest.find(']') == std::string_view::npos ? rest.size() - 1 : rest.find(']') - 1);
  } else {
    host = rest.substr(0, rest.find(':'));
  }
  std::string lower(host);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// 127.0.0.0/8 written as four decimal parts, and 0.0.0.0.
bool IsLoopbackIPv4(const std::string& host) {
  unsigned parts[4];
  char tail = 0;
  if (std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail) != 4)
    return false;
  if (std::any_of(std::begin(parts), std::end(parts), [](unsigned p) { return p > 255; })) return false;
  return parts[0] == 127 || (parts[0] == 0 && parts[1] == 0 && parts[2] == 0 && parts[3] == 0);
}

bool IsLoopbackIPv6(const std::string& host) {
  if (host == "::1" || host == "::") return true;
  // The long forms of ::1, e.g. 0:0:0:0:0:0:0:1.
  std::string digits;
  for (const char c : host) {
    if (c == ':') continue;
    if (c != '0' && c != '1') return false;
    digits += c;
  }
  return host.find(':') != std::string::npos && !digits.empty() && digits.back() == '1' &&
         digits.find('1') == digits.size() - 1 && std::count(host.begin(), host.end(), ':') == 7;
}

}  // namespace

bool IsLoopbackUrl(std::string_view url) {
  const std::string host = HostOf(url);
  return host == "localhost" || EndsWith(host, ".localhost") || IsLoopbackIPv4(host) ||
         IsLoopbackIPv6(host);
}

std::string ApiBaseUrl() { return Read(&Urls::api); }
void SetApiBaseUrl(const std::string& url) { Write(&Urls::api, url); }
std::string PortalBaseUrl() { return Read(&Urls::portal); }
void SetPortalBaseUrl(const std::string& url) { Write(&Urls::portal, url); }
std::string UpdateBaseUrl() { return Read(&Urls::update); }
void SetUpdateBaseUrl(const std::string& url) { Write(&Urls::update, url); }

}  // namespace Korvane
