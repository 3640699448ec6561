// The proxy on Linux: libcurl reads the usual variables (http_proxy, https_proxy, all_proxy,
// no_proxy) itself.
#include "platform/platform.h"

namespace platform {

std::optional<std::string> SystemProxyFor(const std::string&) { return std::nullopt; }

}  // namespace platform
