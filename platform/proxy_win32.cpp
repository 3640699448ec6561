// The proxy on Windows, as the user's Internet Options set it (what the browsers use): an
// auto-configuration script or automatic detection (WPAD) first, through WinHTTP, which runs
// the script; then the proxy server named there and its bypass list; without any of these,
// WinHTTP's own setting (netsh winhttp). A proxy variable in the environment leaves the choice
// to libcurl, as on Linux.
#include "platform/platform.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <winhttp.h>

#include "platform/ProxyList.h"
#include "platform/WideText_win32.h"

namespace platform {
namespace {

// How long one answer is kept: a script and a WPAD search cost seconds, a request only
// milliseconds; a minute follows a change of settings soon enough.
constexpr auto kAnswerLifetime = std::chrono::minutes(1);

bool AnyProxyVariableSet() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// A string WinHTTP allocated, taken over and freed.
std::string TakeGlobalString(LPWSTR text) {
  if (text == nullptr) return {};
  std::string utf8 = Utf8FromWide(text);
  GlobalFree(text);
  return utf8;
}

struct ProxySettings {
  bool autoDetect = false;
  std::string autoConfigUrl;
  std::string proxy;   // the proxy list
  std::string bypass;  // the bypass list
};

ProxySettings InternetOptions() {
  ProxySettings settings;
  WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config{};
  if (WinHttpGetIEProxyConfigForCurrentUser(&config)) {
    settings.autoDetect = config.fAutoDetect != FALSE;
    settings.autoConfigUrl = TakeGlobalString(config.lpszAutoConfigUrl);
    settings.proxy = TakeGlobalString(config.lpszProxy);
    settings.bypass = TakeGlobalString(config.lpszProxyBypass);
  }
  return settings;
}

// A proxy answer of WinHTTP, its strings freed: the proxy and bypass lists of a named proxy,
// nothing for a direct connection.
ProxySettings TakeProxyInfo(WINHTTP_PROXY_INFO& info) {
  ProxySettings settings;
  std::string proxy = TakeGlobalString(info.lpszProxy);
  std::string bypass = TakeGlobalString(info.lpszProxyBypass);
  if (info.dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY) {
    settings.proxy = std::move(proxy);
    settings.bypass = std::move(bypass);
  }
  return settings;
}

ProxySettings WinHttpDefault() {
  WINHTTP_PROXY_INFO info{};
  if (!WinHttpGetDefaultProxyConfiguration(&info)) return {};
  return TakeProxyInfo(info);
}

// The answer of the auto-configuration script (or WPAD's) for `url`: the proxy list and its
// bypass list; nullopt when there is no script or it cannot be fetched or run.
std::optional<ProxySettings> AutomaticProxy(const ProxySettings& options, const std::string& url) {
  if (!options.autoDetect && options.autoConfigUrl.empty()) return std::nullopt;
  HINTERNET session =
      WinHttpOpen(L"KorvaneVandrel", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  if (session == nullptr) return std::nullopt;
  const std::wstring scriptUrl = WideFromUtf8(options.autoConfigUrl);
  WINHTTP_AUTOPROXY_OPTIONS automatic{};
  if (!options.autoConfigUrl.empty()) {
    automatic.dwFlags |= WINHTTP_AUTOPROXY_CONFIG_URL;
    automatic.lpszAutoConfigUrl = scriptUrl.c_str();
  }
  if (options.autoDetect) {
    automatic.dwFlags |= WINHTTP_AUTOPROXY_AUTO_DETECT;
    automatic.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
  }
  // A script on a server that asks who the user is gets the user's Windows sign-in.
  automatic.fAutoLogonIfChallenged = TRUE;
  WINHTTP_PROXY_INFO info{};
  const std::wstring wideUrl = WideFromUtf8(url);
  std::optional<ProxySettings> answer;
  if (WinHttpGetProxyForUrl(session, wideUrl.c_str(), &automatic, &info)) answer = TakeProxyInfo(info);
  WinHttpCloseHandle(session);
  return answer;
}

std::string ChooseProxy(const std::string& url) {
  UrlParts parts;
  if (!SplitUrl(url, parts)) return {};
  const ProxySettings options = InternetOptions();
  ProxySettings chosen;
  if (const std::optional<ProxySettings> automatic = AutomaticProxy(options, url))
    chosen = *automatic;
  else if (!options.proxy.empty())
    chosen = options;
  else if (!options.autoDetect && options.autoConfigUrl.empty())
    chosen = WinHttpDefault();
  if (chosen.proxy.empty() || BypassesProxy(chosen.bypass, parts.scheme, parts.host, parts.port)) return {};
  return ProxyFromList(chosen.proxy, parts.scheme);
}

struct Answer {
  std::string proxy;
  std::chrono::steady_clock::time_point when;
};

}  // namespace

std::optional<std::string> SystemProxyFor(const std::string& url) {
  if (AnyProxyVariableSet()) return std::nullopt;
  UrlParts parts;
  if (!SplitUrl(url, parts)) return std::string();
  const std::string key = parts.scheme + "://" + parts.host + ":" + std::to_string(parts.port);
  static std::mutex lock;
  static std::map<std::string, Answer> answers;
  const auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard guard(lock);
    const auto known = answers.find(key);
    if (known != answers.end() && now - known->second.when < kAnswerLifetime) return known->second.proxy;
  }
  // Asked outside the lock: a script may take seconds, and other hosts need not wait for it.
  std::string proxy = ChooseProxy(url);
  std::lock_guard guard(lock);
  answers[key] = Answer{proxy, now};
  return proxy;
}

}  // namespace platform
