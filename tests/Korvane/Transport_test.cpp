// The call layer against real loopback sockets: every kind of failure becomes its result code
// and exactly one log line.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "Korvane/CallLayer.h"
#include "Korvane/Codec.h"
#include "Korvane/Deployment.h"
#include "Korvane/HttpClient.h"
#include "support/LogFile.h"
#include "support/LoopbackServer.h"

namespace Korvane {
namespace {

using testsupport::LoopbackServer;
using testsupport::Reply;

// The last field is set only for kAccountCall. The cases below show that with it set, a socket
// error gives "002" and the shared prefix "请求服务器异常 - ", and without it "000" with the call's own
// prefix.
const CallSpec kAccountCall{"/user/captcha", HttpMethod::Get, "获取验证码异常 - ", true};
const CallSpec kVehicleCall{"/car/list", HttpMethod::Get, "获取车辆列表异常 - ", false};
const CallSpec kPostCall{"/car/add", HttpMethod::Post, "新增车辆异常 - ", false};

class Transport : public ::testing::Test {
 protected:
  // The second value is the read time-out, as the abort test relies on. Keeping it at one second
  // makes the Hang cases end quickly.
  void SetUp() override { Http::SetTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(1000)}); }
  void TearDown() override {
    // Default time-outs and the default base URL are restored for the tests that follow.
    Http::SetTimeouts({});
    SetApiBaseUrl(kDefaultServiceUrl);
  }
  testsupport::ScopedLogFolder log;
};

struct FailureCase {
  const char* name;
  Reply reply;   // what the server does; unused when `refused`
  bool refused;  // nothing listens on the port
  CallSpec call;
  std::string code;
  std::string logStart;  // the log text up to the failure text
};

TEST_F(Transport, EveryFailureGivesItsCodeAndExactlyOneLogLine) {
  const std::vector<FailureCase> cases = {
      {"refused, account call",
       {},
       true,
       kAccountCall,
       "002",
       "请求服务器异常 - ESocketError error raised, with message : "},
      {"refused, vehicle call",
       {},
       true,
       kVehicleCall,
       "000",
       "获取车辆列表异常 - ESocketError error raised, with message : "},
      {"never answers, account call", Reply::Hang(), false, kAccountCall, "001",
       "请求服务器异常 - EReadTimeout error raised, with message : "},
      {"never answers, vehicle call", Reply::Hang(), false, kVehicleCall, "001",
       "请求服务器异常 - EReadTimeout error raised, with message : "},
      {"HTTP 500", Reply::Status(500, "Internal Server Error", "oops"), false, kVehicleCall, "000",
       "获取车辆列表异常 - EHttpStatus error raised, with message : HTTP/1.1 500 Internal Server Error"},
      {"HTTP 302 is not followed", Reply::Status(302, "Found"), false, kAccountCall, "000",
       "获取验证码异常 - EHttpStatus error raised, with message : HTTP/1.1 302 Found"},
      {"body not JSON", Reply::Json("<html>busy</html>"), false, kVehicleCall, "000",
       "获取车辆列表异常 - EBadAnswer error raised, with message : "},
      {"body not JSON, POST", Reply::Json("busy"), false, kPostCall, "000",
       "新增车辆异常 - EBadAnswer error raised, with message : "},
      {"connection dropped, account call", Reply::Drop(), false, kAccountCall, "002",
       "请求服务器异常 - ESocketError error raised, with message : "},
      {"lone percent", Reply::Json("%"), false, kAccountCall, "000",
       "获取验证码异常 - EBadEncoding error raised, with message : "},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own log folder, so "exactly one line" counts only that case's lines and
    // not those of earlier cases.
    testsupport::ScopedLogFolder caseLog;
    std::unique_ptr<LoopbackServer> server;
    if (c.refused) {
      // When nothing listens on the port, the connect fails; no server is made for this case.
      SetApiBaseUrl("http://127.0.0.1:" + std::to_string(testsupport::UnusedPort()));
    } else {
      // The lambda captures the case by reference, which holds because the server is destroyed at
      // the end of the iteration, before c goes.
      server = std::make_unique<LoopbackServer>([&](const auto&) { return c.reply; });
      SetApiBaseUrl(server->baseUrl());
    }
    const TMYResult r = RunCall(c.call, {"token=t"}, ReadResult);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.code, c.code);
    // The message is derived only from the code, so every failure with one code reads the same to
    // the caller.
    EXPECT_EQ(r.message, FailureResult(c.code).message);
    const auto texts = caseLog.errorTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind(c.logStart, 0), 0u) << texts[0];
    // Socket, time-out, parser and encoding failures append their own message after ": ", so only
    // the prefix and a non-empty rest are checked. HTTP status lines are fully known and are
    // compared whole.
    if (c.logStart.ends_with(": ")) {
      EXPECT_GT(texts[0].size(), c.logStart.size()) << "the failure text is missing";
    } else {
      EXPECT_EQ(texts[0], c.logStart);
    }
  }
}

// A well-formed answer with success false is passed through with the service's own code and
// message, and it counts as no failure for the log.
TEST_F(Transport, AServiceRefusalIsReturnedAndNotLogged) {
  LoopbackServer server([](const auto&) {
    return Reply::Json(UrlEncode(R"({"success":false,"error":{"code":"621","message":"请激活"}})"));
  });
  SetApiBaseUrl(server.baseUrl());
  const TMYResult r = RunCall(kAccountCall, {"token=t"}, ReadResult);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.code, "621");
  EXPECT_EQ(r.message, "请激活");
  EXPECT_TRUE(log.lines().empty());
}

// A request ended by its caller's flag is no failure of the service: it ends without waiting
// for the read time-out and writes no log line. The time-out here is long, so a request that
// was not aborted would end as "001" with a line.
TEST_F(Transport, AnAbortFlagEndsARequestInFlightOrUnsentWithoutALogLine) {
  // With a 20-second read time-out, a request that is not aborted would end as "001" with a log
  // line, which the checks below would catch.
  Http::SetTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(20000)});
  LoopbackServer server([](const auto&) { return Reply::Hang(); });
  SetApiBaseUrl(server.baseUrl());
  // In the first pass the flag is set only once the server has recorded the request. In the second
  // pass it is already set, so no request may reach the server at all.
  for (const bool setBeforeTheCall : {false, true}) {
    SCOPED_TRACE(setBeforeTheCall ? "set before the call" : "set while the service holds the answer");
    std::atomic<bool> stop{setBeforeTheCall};
    const std::size_t requestsBefore = server.requests().size();
    // The stopper polls the server's request count every 5 ms. When the flag starts set, it skips
    // the wait and leaves it true.
    std::thread stopper([&] {
      while (!setBeforeTheCall && server.requests().size() == requestsBefore)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      stop = true;
    });
    TMYResult r;
    {
      // The flag is bound to this thread's requests only until the block ends, so the result is
      // copied out of the scope.
      const Http::AbortScope abortable{&stop};
      r = RunCall(kVehicleCall, {"token=t"}, ReadResult);
    }
    stopper.join();
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.code, "000");
    EXPECT_EQ(server.requests().size(), requestsBefore + (setBeforeTheCall ? 0 : 1));
    EXPECT_TRUE(log.lines().empty());
  }
  // Outside the scope the flag no longer counts: the next call runs to its answer.
  LoopbackServer answering([](const auto&) { return Reply::Json(R"({"success":true,"result":{}})"); });
  // The flag in stop is still true, but the scope is gone, so this call must succeed.
  SetApiBaseUrl(answering.baseUrl());
  EXPECT_TRUE(RunCall(kVehicleCall, {"token=t"}, ReadResult).success);
}

TEST_F(Transport, GetSendsTheSignedUrlUnchanged) {
  LoopbackServer server([](const auto&) { return Reply::Json(UrlEncode(R"({"success":true})")); });
  SetApiBaseUrl(server.baseUrl());
  // A fixed clock makes the signed URL built here match the one RunCall builds. The clock is reset
  // right after the call, so no later test sees it.
  SetClock([] { return std::chrono::system_clock::time_point(std::chrono::seconds(1500000000)); });
  const std::string expected = BuildApiUrl("/user/captcha", {"token=t", "register_contact_number=1 3"});
  EXPECT_TRUE(RunCall(kAccountCall, {"token=t", "register_contact_number=1 3"}, ReadResult).success);
  SetClock({});
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // The target appended to the base URL must equal the signed URL exactly, including however
  // BuildApiUrl encoded the space in "1 3".
  EXPECT_EQ(server.baseUrl() + requests[0].target, expected);
  EXPECT_EQ(requests[0].body, "");
}

TEST_F(Transport, PostSendsTheThreeFieldsFormEncodedInOrder) {
  LoopbackServer server([](const auto&) { return Reply::Json(UrlEncode(R"({"success":true})")); });
  SetApiBaseUrl(server.baseUrl());
  SetClock([] { return std::chrono::system_clock::time_point(std::chrono::seconds(1500000000)); });
  const ParamList list = {"token=t", "plate_number=京A12345", "description=a b&c=d"};
  // SignParams gives three fields. The substr calls below remove "parameters=" (11 characters) and
  // "sign=" (5 characters) from the second and third fields.
  const ParamList fields = SignParams(list);
  EXPECT_TRUE(RunCall(kPostCall, list, ReadResult).success);
  SetClock({});

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/car/add");
  EXPECT_NE(requests[0].headers.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
  const std::string parameters = fields[1].substr(11), sign = fields[2].substr(5);
  EXPECT_EQ(requests[0].body, "key=62937&parameters=" + FormEncode(parameters) + "&sign=" + FormEncode(sign));
  // Base64 "=" and "+" travel escaped in a form body.
  EXPECT_EQ(requests[0].body.find('='), 3u);
  EXPECT_NE(requests[0].body.find("%3D"), std::string::npos);
  // The value "a b&c=d" arrives as "a+b%26c%3Dd", so its '&' and '=' cannot split the parameter
  // fields.
  EXPECT_EQ(Base64Decode(parameters).substr(26), "&token=t&plate_number=%E4%BA%ACA12345&description=a+b%26c%3Dd");
}

// Requests within a connection scope share one connection, each with nothing of the request
// before it (a GET after a POST carries neither the form's header nor its body); outside a
// scope every request connects anew, even to a server that would keep the connection.
TEST_F(Transport, AKeptConnectionCarriesItsRequestsOneAfterAnother) {
  const std::string success = UrlEncode(R"({"success":true})");
  // This server keeps connections open after answering, so any new connection it accepts comes
  // from the client.
  LoopbackServer keeping([&](const auto&) { return Reply::Json(success); }, LoopbackServer::Connections::KeptAlive);
  SetApiBaseUrl(keeping.baseUrl());
  {
    // The connection is declared before the scope, so the scope is destroyed first and the
    // connection is never used after it ends.
    Http::KeptConnection connection;
    const Http::ConnectionScope scope{connection};
    // POST and GET alternate, so a Content-Type header or body left over from a POST would show up
    // on the GET after it.
    for (const CallSpec& call : {kPostCall, kVehicleCall, kPostCall, kVehicleCall})
      EXPECT_TRUE(RunCall(call, {"token=t"}, ReadResult).success) << call.path;
  }
  const auto requests = keeping.requests();
  ASSERT_EQ(requests.size(), 4u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    // Even indices are the POSTs in the call order above.
    const bool post = i % 2 == 0;
    EXPECT_EQ(requests[i].method, post ? "POST" : "GET");
    EXPECT_EQ(requests[i].headers.find("Content-Type:") != std::string::npos, post);
    EXPECT_EQ(requests[i].body.empty(), !post);
  }
  EXPECT_EQ(keeping.connectionsAccepted(), 1);

  // Outside the scope each call opens its own connection: the one kept connection plus 2 gives 3.
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(RunCall(kVehicleCall, {"token=t"}, ReadResult).success);
  EXPECT_EQ(keeping.connectionsAccepted(), 3);
  EXPECT_TRUE(log.lines().empty());
}

// A kept connection the server closed, one whose request was aborted, and one whose answer
// failed are made again for the next request.
TEST_F(Transport, AKeptConnectionIsMadeAgainAfterItEnded) {
  // The long read time-out means the hung request below can end only through its abort flag.
  Http::SetTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(20000)});
  std::atomic<int> answer{0};
  const std::string success = UrlEncode(R"({"success":true})");
  // The server closes every connection after its answer without saying it will.
  LoopbackServer closing([&](const auto&) {
    // The server closes after each answer without a Connection header, so the kept connection is
    // found dead each time and made again. Three calls give three accepted connections.
    return Reply::Raw([&](const testsupport::Send& send) {
      send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(success.size()) + "\r\n\r\n" + success);
    });
  });
  LoopbackServer keeping(
      [&](const auto&) {
        // The answer value is read for each request and selects success (0), a hang (1) or HTTP
        // 500 (2).
        switch (answer.load()) {
          case 1: return Reply::Hang();
          case 2: return Reply::Status(500, "Internal Server Error");
          default: return Reply::Json(success);
        }
      },
      LoopbackServer::Connections::KeptAlive);
  Http::KeptConnection connection;
  // The scope lasts to the end of the test, so every call below goes through this one kept
  // connection, even as the base URL moves between servers.
  const Http::ConnectionScope scope{connection};

  SetApiBaseUrl(closing.baseUrl());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(RunCall(kVehicleCall, {"token=t"}, ReadResult).success) << i;
  EXPECT_EQ(closing.connectionsAccepted(), 3);

  SetApiBaseUrl(keeping.baseUrl());
  // This first request to the keeping server succeeds and is its first request.
  EXPECT_TRUE(RunCall(kVehicleCall, {"token=t"}, ReadResult).success);
  answer = 1;
  std::atomic<bool> stop{false};
  // The stopper waits for the second request, the one that hangs, to reach the server before it
  // sets the flag.
  std::thread stopper([&] {
    while (keeping.requests().size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;
  });
  {
    const Http::AbortScope abortable{&stop};
    // The aborted request ends as "000" and writes no log line.
    EXPECT_EQ(RunCall(kVehicleCall, {"token=t"}, ReadResult).code, "000");
  }
  stopper.join();
  answer = 2;
  // The HTTP 500 ends as "000" and writes the single log line counted below.
  EXPECT_EQ(RunCall(kVehicleCall, {"token=t"}, ReadResult).code, "000");
  answer = 0;
  EXPECT_TRUE(RunCall(kVehicleCall, {"token=t"}, ReadResult).success);
  // The four requests are the success, the aborted request, the 500 and the final success.
  EXPECT_EQ(keeping.requests().size(), 4u);
  EXPECT_EQ(log.errorTexts().size(), 1u);  // the failed answer's, not the aborted request's
}

TEST_F(Transport, ConcurrentCallsEachGetTheirOwnAnswerAndTheLogHoldsWholeLines) {
  // The server answers each request with the token it carried; odd tokens get an HTTP error,
  // so that failures from several threads are logged at the same time.
  LoopbackServer server([](const testsupport::CapturedRequest& request) {
    // The parameters value runs from after "parameters=" to the next '&'. It is read raw from the
    // GET query.
    const std::size_t p = request.target.find("parameters=") + 11;
    const std::string parameters = request.target.substr(p, request.target.find('&', p) - p);
    const std::string text = Base64Decode(parameters);
    // The token is the last field, so everything after "token=" is its number.
    const std::string token = text.substr(text.find("token=") + 6);
    if (std::stoi(token) % 2 == 1) return Reply::Status(500, "Internal Server Error");
    // An even token comes back as the error code, so each result proves the answer was the one for
    // that thread's own request.
    return Reply::Json(UrlEncode(R"({"success":false,"error":{"code":")" + token + R"(","message":"m"}})"));
  });
  SetApiBaseUrl(server.baseUrl());

  constexpr int kThreads = 8, kCallsEach = 20;
  std::vector<std::thread> threads;
  std::vector<int> wrong(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < kCallsEach; ++i) {
        // t * 1000 + i is unique across threads for fewer than 1000 calls each, and odd exactly
        // when i is odd.
        const int token = t * 1000 + i;
        const TMYResult r = RunCall(kVehicleCall, {"token=" + std::to_string(token)}, ReadResult);
        const std::string expected = token % 2 == 1 ? "000" : std::to_string(token);
        // Each thread writes only its own slot of wrong, and all are read only after the joins.
        if (r.code != expected) ++wrong[t];
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;

  const auto texts = log.errorTexts();
  // For each thread, 10 of its 20 tokens are odd, so 8 × 10 = 80 lines are expected.
  EXPECT_EQ(texts.size(), static_cast<std::size_t>(kThreads * kCallsEach / 2));
  for (const std::string& text : texts) {
    // Every line must equal the whole text, so writes from different threads that interleaved
    // would show as mismatched or extra lines.
    EXPECT_EQ(text, "获取车辆列表异常 - EHttpStatus error raised, with message : HTTP/1.1 500 Internal Server Error");
  }
}

}  // namespace
}  // namespace Korvane
