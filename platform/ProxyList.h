// The proxy settings of Windows as text: the proxy list of the Internet Options, of WinHTTP and
// of an auto-configuration script's answer, and the bypass list. Pure functions, used by the
// Windows proxy lookup and tested on every system.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The proxy for a request of `scheme` ("http", "https") from a proxy list, as a URL libcurl
// takes ("http://host:port", or "socks4://host:port" for a SOCKS entry); empty for none.
// A list holds either one "host:port" for every scheme, or entries "scheme=host:port"
// separated by ";" or blanks; an auto-configuration answer may list several proxies, of
// which the first counts, and "DIRECT" first means none. An entry that names its own scheme
// ("https://proxy:8443") keeps it.
std::string ProxyFromList(std::string_view list, std::string_view scheme);

// True when `host` (with `port`) is to be reached directly by the bypass list: entries
// separated by ";", "," or blanks, each a host name or address with "*" as a wildcard,
// optionally with a scheme or a port; "<local>" matches every name without a dot. A loopback
// host (IsLoopbackHost) is always reached directly.
bool BypassesProxy(std::string_view bypassList, std::string_view scheme, std::string_view host, int port);

// True when `host` names this machine: localhost (and names under .localhost), 127.0.0.0/8,
// ::1 (also written out), or 0.0.0.0. Any case.
bool IsLoopbackHost(std::string_view host);

// The scheme, host and port of "scheme://[user@]host[:port]/...": lower case, an IPv6 host
// without its brackets, the scheme's default port when none is written (80, 443). False when
// `url` has no "scheme://".
struct UrlParts {
  std::string scheme;
  std::string host;
  int port = 0;
};
bool SplitUrl(std::string_view url, UrlParts& parts);

}  // namespace platform
