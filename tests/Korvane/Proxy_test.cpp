// Requests through a proxy named by the usual variables (Linux leaves them to libcurl): the
// request reaches the proxy in its absolute form, no_proxy reaches the server directly, and a
// proxy that demands a sign-in gets the credentials the variable names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Korvane/Failures.h"
#include "Korvane/HttpClient.h"
#include "support/LoopbackServer.h"

namespace Korvane {
namespace {

using testsupport::CapturedRequest;
using testsupport::LoopbackServer;
using testsupport::Reply;

constexpr const char* kVariables[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                      "ALL_PROXY",  "no_proxy",    "NO_PROXY"};

class ProxyVariables : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) unsetenv(name);
  }
  void TearDown() override {
    for (const char* name : kVariables) unsetenv(name);
  }
};

bool HasHeader(const CapturedRequest& request, const std::string& line) {
  return request.headers.find(line) != std::string::npos;
}

TEST_F(ProxyVariables, ARequestGoesThroughTheProxyInItsAbsoluteForm) {
  LoopbackServer proxy([](const CapturedRequest&) { return Reply::Json(R"({"via":"proxy"})"); });
  setenv("http_proxy", proxy.baseUrl().c_str(), 1);
  EXPECT_EQ(Http::Get("http://api.vandrel-service.test/car/list?page=1"), R"({"via":"proxy"})");
  ASSERT_EQ(proxy.requests().size(), 1u);
  EXPECT_EQ(proxy.requests()[0].target, "http://api.vandrel-service.test/car/list?page=1");
  EXPECT_TRUE(HasHeader(proxy.requests()[0], "Host: api.vandrel-service.test"));
}

TEST_F(ProxyVariables, NoProxyReachesTheServerDirectly) {
  LoopbackServer proxy([](const CapturedRequest&) { return Reply::Json(R"({"via":"proxy"})"); });
  LoopbackServer server([](const CapturedRequest&) { return Reply::Json(R"({"via":"direct"})"); });
  setenv("http_proxy", proxy.baseUrl().c_str(), 1);
  setenv("no_proxy", "127.0.0.1", 1);
  EXPECT_EQ(Http::Get(server.baseUrl() + "/car/list"), R"({"via":"direct"})");
  EXPECT_TRUE(proxy.requests().empty());
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/car/list");
}

TEST_F(ProxyVariables, AProxyThatDemandsASignInGetsTheNamedCredentials) {
  // 407 without credentials; with "dispatch:s3cret" (Basic) the answer.
  const auto demandSignIn = [](const CapturedRequest& request) {
    if (!HasHeader(request, "Proxy-Authorization: Basic ZGlzcGF0Y2g6czNjcmV0")) {
      Reply reply = Reply::Raw([](const testsupport::Send& send) {
        send(
            "HTTP/1.1 407 Proxy Authentication Required\r\n"
            "Proxy-Authenticate: Basic realm=\"office\"\r\nContent-Length: 0\r\n\r\n");
      });
      return reply;
    }
    return Reply::Json(R"({"signed":"in"})");
  };
  LoopbackServer proxy(demandSignIn);
  const std::string address = "127.0.0.1:" + std::to_string(proxy.port());

  setenv("http_proxy", ("http://" + address).c_str(), 1);
  try {
    Http::Get("http://api.vandrel-service.test/car/list");
    ADD_FAILURE() << "a 407 was taken for an answer";
  } catch (const EHttpStatus& failure) {
    EXPECT_NE(std::string(failure.what()).find("407"), std::string::npos) << failure.what();
  }

  setenv("http_proxy", ("http://dispatch:s3cret@" + address).c_str(), 1);
  EXPECT_EQ(Http::Get("http://api.vandrel-service.test/car/list"), R"({"signed":"in"})");
}

}  // namespace
}  // namespace Korvane
