// Requests under Wine through the proxy of the user's Internet Options, against
// proxy_server.py (with_proxy.sh starts it): the proxy server of the settings is used, its
// bypass list reaches a host directly, and a proxy that demands a Windows sign-in gets the
// client's first leg of it where Wine's security packages can make one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#define SECURITY_WIN32
#include <security.h>

#include "Korvane/Failures.h"
#include "Korvane/HttpClient.h"

namespace {

// An unset environment variable comes back as an empty string, so every caller tests emptiness and
// never a null pointer.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The lines proxy_server.py logged: "<target> <Proxy-Authorization or ->".
std::vector<std::string> LoggedRequests() {
  // When VANDREL_TEST_PROXY_LOG is unset or its file cannot be opened, the stream fails at once
  // and the result is an empty vector.
  std::ifstream file(Variable("VANDREL_TEST_PROXY_LOG"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

void SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
  // The byte count includes the terminating null that REG_SZ data carries: "ab" gives (2 + 1) * 2
  // = 6 bytes.
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

// Each value adds four bytes in the machine's own byte order.
void AppendDword(std::string& blob, DWORD value) { blob.append(reinterpret_cast<const char*>(&value), sizeof value); }

// The user's Internet Options: a proxy server for every scheme and a bypass list, or an
// auto-configuration script, written as the settings dialog writes them (the values and the
// connection's settings blob).
void SetInternetOptions(const std::string& proxy, const std::string& bypass, const std::string& script = {}) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // With no proxy, ProxyEnable is 0, so the script-only settings depend on AutoConfigURL alone.
  const DWORD enable = proxy.empty() ? 0 : 1;
  RegSetValueExW(key, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enable), sizeof enable);
  // Widening byte by byte maps each char to one wchar_t, which keeps the text only while it is
  // ASCII, as the addresses and host patterns here are.
  SetString(key, L"ProxyServer", std::wstring(proxy.begin(), proxy.end()));
  SetString(key, L"ProxyOverride", std::wstring(bypass.begin(), bypass.end()));
  if (!script.empty()) SetString(key, L"AutoConfigURL", std::wstring(script.begin(), script.end()));
  RegCloseKey(key);

  // The blob holds three DWORDs (format, counter, flags), then the proxy, bypass and script
  // strings, each after a DWORD with its length, then 32 zero bytes.
  std::string blob;
  AppendDword(blob, 0x46);                                                          // the format
  AppendDword(blob, 1);                                                             // a change counter
  // A proxy without a script gives flags 0x1 | 0x2 = 0x3; a script alone gives 0x1 | 0x4 = 0x5.
  AppendDword(blob, 0x1 | (proxy.empty() ? 0 : 0x2) | (script.empty() ? 0 : 0x4));  // direct, proxy, script
  AppendDword(blob, static_cast<DWORD>(proxy.size()));
  blob += proxy;
  AppendDword(blob, static_cast<DWORD>(bypass.size()));
  blob += bypass;
  AppendDword(blob, static_cast<DWORD>(script.size()));
  blob += script;
  blob.append(32, '\0');
  // The blob goes under the Connections key next to the plain values, so both places hold the same
  // settings.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER,
                            L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections", 0, nullptr,
                            0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, L"DefaultConnectionSettings", 0, REG_BINARY, reinterpret_cast<const BYTE*>(blob.data()),
                 static_cast<DWORD>(blob.size()));
  RegCloseKey(key);
}

// Whether this system's NTLM package makes the first message of a sign-in for the current
// user (Wine's needs Samba's ntlm_auth).
bool NtlmSignInAvailable() {
  CredHandle credentials{};
  TimeStamp expiry{};
  // A null principal and null authentication data ask for outbound NTLM credentials of the
  // signed-in user.
  if (AcquireCredentialsHandleW(nullptr, const_cast<wchar_t*>(L"NTLM"), SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr,
                                nullptr, &credentials, &expiry) != SEC_E_OK)
    return false;
  char token[4096];
  // The output buffer offers 4096 bytes; InitializeSecurityContextW sets cbBuffer to the length of
  // the token it writes.
  SecBuffer out{sizeof token, SECBUFFER_TOKEN, token};
  SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &out};
  CtxtHandle context{};
  ULONG attributes = 0;
  // With no context and no input token, this call makes the first message of the exchange;
  // SEC_I_CONTINUE_NEEDED is its usual success.
  const SECURITY_STATUS status =
      InitializeSecurityContextW(&credentials, nullptr, const_cast<wchar_t*>(L"HTTP/proxy"), 0, 0, SECURITY_NATIVE_DREP,
                                 nullptr, 0, &context, &outDesc, &attributes, &expiry);
  FreeCredentialsHandle(&credentials);
  // A context exists only after those two statuses, so it is deleted only then.
  if (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED) DeleteSecurityContext(&context);
  // Success also needs a token that is not empty; a package that accepts the call but writes
  // nothing counts as unavailable.
  return (status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED) && out.cbBuffer > 0;
}

class WindowsProxy : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the port that with_proxy.sh exports, there is no proxy_server.py to talk to.
    if (Variable("VANDREL_TEST_PROXY_PORT").empty()) GTEST_SKIP() << "run by with_proxy.sh";
    // These variables are emptied so that only the Internet Options can choose a proxy.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) _putenv_s(name, "");
    proxy_ = "127.0.0.1:" + Variable("VANDREL_TEST_PROXY_PORT");
  }
  std::string proxy_;
};

TEST_F(WindowsProxy, TheInternetOptionsProxyCarriesTheRequest) {
  // The target host matches neither <local> nor *.intranet.test, so the proxy must carry it; the
  // log shows the absolute URL and "-" for no Proxy-Authorization.
  SetInternetOptions(proxy_, "<local>;*.intranet.test");
  EXPECT_EQ(Korvane::Http::Get("http://api.vandrel-service.test/car/list?page=1"), R"({"via":"proxy"})");
  const std::vector<std::string> logged = LoggedRequests();
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged.back(), "http://api.vandrel-service.test/car/list?page=1 -");
}

TEST_F(WindowsProxy, AHostOnTheBypassListIsReachedDirectly) {
  const std::string address = Variable("VANDREL_TEST_HOST_ADDRESS");
  if (address.empty()) GTEST_SKIP() << "this machine has no address other than loopback";
  // The machine's own address is on the bypass list, so the client connects straight to the server
  // on the proxy's port, which logs only the path.
  SetInternetOptions(proxy_, "<local>;" + address);
  const std::string url = "http://" + address + ":" + Variable("VANDREL_TEST_PROXY_PORT") + "/car/list";
  EXPECT_EQ(Korvane::Http::Get(url), R"({"via":"direct"})");
  EXPECT_EQ(LoggedRequests().back(), "/car/list -");
}

TEST_F(WindowsProxy, TheAutoConfigurationScriptChoosesTheProxy) {
  // Only the script is set, and ProxyEnable is 0.
  SetInternetOptions("", "", "http://127.0.0.1:" + Variable("VANDREL_TEST_PROXY_PORT") + "/proxy.pac");
  EXPECT_EQ(Korvane::Http::Get("http://pac.vandrel-service.test/car/list"), R"({"via":"proxy"})");
  EXPECT_EQ(LoggedRequests().back(), "http://pac.vandrel-service.test/car/list -");
  // The script's DIRECT: no request reaches the proxy, and the name does not resolve.
  EXPECT_THROW(Korvane::Http::Get("http://api.direct.test/car/list"), Korvane::ECallFailure);
  // No logged line may name the DIRECT host, which shows the request never reached the proxy.
  for (const std::string& line : LoggedRequests()) EXPECT_EQ(line.find("api.direct.test"), std::string::npos) << line;
}

TEST_F(WindowsProxy, AProxyThatDemandsAWindowsSignInIsAnswered) {
  SetInternetOptions(proxy_, "<local>");
  std::string failure;
  try {
    // The proxy is expected to refuse this path with 407, which Get reports as EHttpStatus.
    Korvane::Http::Get("http://signin.vandrel-service.test/signin/car/list");
  } catch (const Korvane::EHttpStatus& status) {
    failure = status.what();
  }
  EXPECT_NE(failure.find("407"), std::string::npos) << "the proxy never completes the sign-in: " << failure;
  std::vector<std::string> logged;
  for (const std::string& line : LoggedRequests())
    if (line.rfind("http://signin.vandrel-service.test/signin/car/list ", 0) == 0) logged.push_back(line);
  ASSERT_FALSE(logged.empty()) << "the request did not reach the proxy";
  // The skip comes only after the request is shown to reach the proxy, so that part is checked
  // even without NTLM.
  if (!NtlmSignInAvailable())
    GTEST_SKIP() << "Wine's NTLM package cannot sign in the current user here (it needs Samba's "
                    "ntlm_auth), so the sign-in's first leg cannot be shown";
  bool offered = false;
  for (const std::string& line : logged)
    offered =
        offered || line.find(" NTLM TlRMTVNT") != std::string::npos || line.find(" Negotiate ") != std::string::npos;
  EXPECT_TRUE(offered) << "no Proxy-Authorization offered after the 407";
}

}  // namespace
