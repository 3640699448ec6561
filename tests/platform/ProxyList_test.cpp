// The proxy and bypass lists of the Windows settings, read as the Windows lookup reads them.
#include "platform/ProxyList.h"

#include <gtest/gtest.h>

namespace {

// One row: the name printed on failure, the proxy list as found in the settings, the scheme asked
// for, and the proxy URL expected ("" means connect directly).
struct ListCase {
  const char* name;
  const char* list;
  const char* scheme;
  const char* proxy;
};

TEST(ProxyListTest, TheProxyOfAScheme) {
  const ListCase cases[] = {
      {"one proxy for every scheme", "proxy.corp:8080", "https", "http://proxy.corp:8080"},
      {"per scheme, https", "http=p1:80;https=p2:8443", "https", "http://p2:8443"},
      {"per scheme, http", "http=p1:80;https=p2:8443", "http", "http://p1:80"},
      {"scheme names in any case", "HTTPS=p2:8443", "https", "http://p2:8443"},
      {"no entry for the scheme: direct", "http=p1:80;ftp=p3:21", "https", ""},
      {"no entry for the scheme but SOCKS", "http=p1:80;socks=s:1080", "https", "socks4://s:1080"},
      {"an entry with its own scheme", "https=https://secure-proxy:443", "https", "https://secure-proxy:443"},
      {"a script's answer of two proxies", "p1:3128; p2:3128", "http", "http://p1:3128"},
      {"a script's DIRECT", "DIRECT", "https", ""},
      {"blanks around entries", "  http=p1:80 ;  https=p2:81 ", "https", "http://p2:81"},
      {"an empty list", "", "http", ""},
      {"an entry without an address", "https=;http=p1:80", "https", ""},
  };
  for (const ListCase& c : cases) EXPECT_EQ(platform::ProxyFromList(c.list, c.scheme), c.proxy) << c.name;
}

// One row: the bypass list, the host and port being reached, and whether the proxy should be
// skipped.
struct BypassCase {
  const char* name;
  const char* list;
  const char* host;
  int port;
  bool bypassed;
};

// Loopback names and addresses bypass even with an empty list; "<local>" matches only names
// without a dot; "*.domain" does not match the bare domain; an entry with a port or a scheme
// matches only that port or scheme.
TEST(ProxyListTest, TheBypassList) {
  const BypassCase cases[] = {
      {"<local>: a name without a dot", "<local>", "intranet", 80, true},
      {"<local>: not a name with a dot", "<local>", "api.example.com", 443, false},
      {"a wildcard domain", "*.corp.example;<local>", "update.corp.example", 443, true},
      {"a wildcard domain, the bare domain is not under it", "*.corp.example", "corp.example", 443, false},
      {"an address range", "10.*;192.168.*", "192.168.4.7", 80, true},
      {"outside the range", "10.*", "110.1.1.1", 80, false},
      {"a host in another case", "API.Example.com", "api.example.com", 443, true},
      {"with a port: only that port", "api.example.com:8443", "api.example.com", 8443, true},
      {"with a port: not another", "api.example.com:8443", "api.example.com", 443, false},
      {"with a scheme: only that scheme", "https://api.example.com", "api.example.com", 443, true},
      {"comma and blank separators", "a.example, b.example c.example", "c.example", 80, true},
      {"loopback always", "", "127.0.0.1", 8610, true},
      {"localhost always", "", "LocalHost", 8610, true},
      {"IPv6 loopback always", "", "::1", 80, true},
      {"an empty list", "", "api.example.com", 443, false},
  };
  for (const BypassCase& c : cases) {
    // The scheme passed in is derived from the port: 443 and 8443 count as https, every other port
    // as http.
    const bool https = c.port == 443 || c.port == 8443;
    EXPECT_EQ(platform::BypassesProxy(c.list, https ? "https" : "http", c.host, c.port), c.bypassed) << c.name;
  }
}

// SplitUrl lowercases the scheme and host, drops user info, path and query, strips the brackets of
// an IPv6 host, and fills the default port of the scheme (443 for https, 80 for http); text
// without a scheme is refused.
TEST(ProxyListTest, AUrlSplitsIntoSchemeHostAndPort) {
  platform::UrlParts parts;
  ASSERT_TRUE(platform::SplitUrl("HTTPS://user:pw@Api.Example.com/car/list?x=1", parts));
  EXPECT_EQ(parts.scheme, "https");
  EXPECT_EQ(parts.host, "api.example.com");
  EXPECT_EQ(parts.port, 443);
  ASSERT_TRUE(platform::SplitUrl("http://[::1]:8610/", parts));
  EXPECT_EQ(parts.host, "::1");
  EXPECT_EQ(parts.port, 8610);
  ASSERT_TRUE(platform::SplitUrl("http://10.0.0.5", parts));
  EXPECT_EQ(parts.port, 80);
  EXPECT_FALSE(platform::SplitUrl("api.example.com/car", parts));
}

}  // namespace
