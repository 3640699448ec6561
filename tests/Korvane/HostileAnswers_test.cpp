// The call layer against loopback servers that misbehave on purpose: answers that trickle past
// the deadline, answers over their size limit (announced or not), bodies beyond the readers'
// limits, parse failures that quote long bodies, and receivers that fail inside a transfer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Korvane/CallLayer.h"
#include "Korvane/Deployment.h"
#include "Korvane/Failures.h"
#include "Korvane/HttpClient.h"
#include "Korvane/JsonReader.h"
#include "Korvane/Session.h"
#include "Korvane/VehicleCalls.h"
#include "HostileBodies.h"
#include "support/LogFile.h"
#include "support/LoopbackServer.h"

namespace Korvane {
namespace {

using std::chrono::milliseconds;
using testsupport::LoopbackServer;
using testsupport::Nested;
using testsupport::ObjectOfMembers;
using testsupport::Reply;
using testsupport::Send;

const CallSpec kVehicleCall{"/car/delete", HttpMethod::Get, "删除车辆异常 - ", false};

std::string Head(const std::string& headers) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n" + headers + "Connection: close\r\n\r\n";
}

// Keeps the connection open without sending anything until the server stops (a few seconds
// at most): a client that waited for more would end in the read time-out.
void Hold(const Send& send) {
  for (int i = 0; i < 500 && send(""); ++i) std::this_thread::sleep_for(milliseconds(10));
}

// The body with its length announced, one byte every `interval`.
Reply Trickle(std::string body, milliseconds interval) {
  return Reply::Raw([body, interval](const Send& send) {
    if (!send(Head("Content-Length: " + std::to_string(body.size()) + "\r\n"))) return;
    for (const char byte : body) {
      if (!send(std::string_view(&byte, 1))) return;
      std::this_thread::sleep_for(interval);
    }
  });
}

// `bytes` bytes of "x" in chunks without a Content-Length; with `complete` the last chunk
// follows, otherwise the server holds the connection open after them.
Reply Chunked(std::size_t bytes, bool complete) {
  return Reply::Raw([bytes, complete](const Send& send) {
    if (!send(Head("Transfer-Encoding: chunked\r\n"))) return;
    constexpr std::size_t kChunk = 300;
    for (std::size_t sent = 0; sent < bytes; sent += kChunk) {
      const std::size_t size = std::min(kChunk, bytes - sent);
      char hex[16];
      std::snprintf(hex, sizeof hex, "%zx\r\n", size);
      if (!send(hex) || !send(std::string(size, 'x') + "\r\n")) return;
    }
    if (complete) {
      send("0\r\n\r\n");
    } else {
      Hold(send);
    }
  });
}

// `bytes` bytes of "x" announced by Content-Length; the body is sent only with `sendBody`,
// otherwise the server holds the connection open after the headers.
Reply Announced(std::size_t bytes, bool sendBody) {
  return Reply::Raw([bytes, sendBody](const Send& send) {
    if (!send(Head("Content-Length: " + std::to_string(bytes) + "\r\n"))) return;
    if (sendBody) {
      send(std::string(bytes, 'x'));
    } else {
      Hold(send);
    }
  });
}

class HostileAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    // A request that waited for a byte that never comes would end in the read time-out.
    Http::SetTimeouts({milliseconds(2000), milliseconds(1000), milliseconds(5000)});
    auto company = std::make_shared<TCompany>();
    company->token = "tok";
    SetCompany(company);
  }
  void TearDown() override {
    SetCompany(nullptr);
    Http::SetTimeouts({});
    SetApiBaseUrl(kDefaultServiceUrl);
  }
  void Serve(Reply reply) {
    server_ = std::make_unique<LoopbackServer>([reply](const auto&) { return reply; });
    SetApiBaseUrl(server_->baseUrl());
  }
  std::string url() const { return server_->baseUrl() + "/any"; }

  testsupport::ScopedLogFolder log;
  std::unique_ptr<LoopbackServer> server_;
};

constexpr char kSuccess[] = R"({"success":true})";

TEST_F(HostileAnswers, AnAnswerStillTricklingAtTheDeadlineIsTheReadTimeOutWithOneLogLine) {
  // Each byte comes well within the read time-out; only the whole answer's deadline ends it.
  Http::SetTimeouts({milliseconds(2000), milliseconds(1000), milliseconds(600)});
  struct Case {
    const char* name;
    milliseconds interval;
    bool success;
  };
  for (const Case& c : {Case{"done before the deadline", milliseconds(5), true},
                        Case{"still trickling at the deadline", milliseconds(100), false}}) {
    SCOPED_TRACE(c.name);
    testsupport::ScopedLogFolder caseLog;
    Serve(Trickle(kSuccess, c.interval));
    const TMYResult r = RunCall(kVehicleCall, {"token=t"}, ReadResult);
    EXPECT_EQ(r.success, c.success);
    const auto texts = caseLog.errorTexts();
    if (c.success) {
      EXPECT_TRUE(texts.empty());
      continue;
    }
    EXPECT_EQ(r.code, "001");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("请求服务器异常 - EReadTimeout error raised, with message : ", 0), 0u) << texts[0];
  }
}

TEST_F(HostileAnswers, AStreamedDownloadHasNoDeadline) {
  Http::SetTimeouts({milliseconds(2000), milliseconds(1000), milliseconds(200)});
  Serve(Trickle("12345678", milliseconds(60)));
  std::string received;
  Http::GetStreamed(url(), [&](std::string_view piece) {
    received += piece;
    return true;
  });
  EXPECT_EQ(received, "12345678");
}

TEST_F(HostileAnswers, AnAnswerOverItsLimitIsRefusedWithoutReadingTheRest) {
  constexpr std::size_t kLimit = 1000;
  struct Case {
    const char* name;
    Reply reply;
    bool accepted;
  };
  // The refused answers never end: a client that read on would reach the read time-out.
  const std::vector<Case> cases = {
      {"announced, at the limit", Announced(kLimit, true), true},
      {"announced, one over, body never sent", Announced(kLimit + 1, false), false},
      {"announced far beyond any size", Reply::Raw([](const Send& send) {
         if (send(Head("Content-Length: 99999999999999999999999\r\n"))) Hold(send);
       }),
       false},
      {"chunked, at the limit", Chunked(kLimit, true), true},
      {"chunked, one over, never ending", Chunked(kLimit + 1, false), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Serve(c.reply);
    for (const bool post : {false, true}) {
      SCOPED_TRACE(post ? "POST" : "GET");
      const auto request = [&] { return post ? Http::PostForm(url(), "a=1", kLimit) : Http::Get(url(), kLimit); };
      if (c.accepted) {
        EXPECT_EQ(request(), std::string(kLimit, 'x'));
      } else {
        EXPECT_THROW(request(), EBadAnswer);
      }
    }
  }
}

TEST_F(HostileAnswers, TheBodyOfAnErrorStatusIsNotRead) {
  // An endless body after a 500: the status line alone is the failure, at once.
  Serve(Reply::Raw([](const Send& send) {
    if (!send("HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
    for (int i = 0; i < 500 && send("4\r\nbusy\r\n"); ++i) std::this_thread::sleep_for(milliseconds(10));
  }));
  try {
    Http::Get(url());
    FAIL() << "an error status was taken as an answer";
  } catch (const EHttpStatus& e) {
    EXPECT_EQ(e.status(), 500);
    EXPECT_STREQ(e.what(), "HTTP/1.1 500 Internal Server Error");
  }
}

// A list page whose one vehicle has a description of `bytes` bytes.
std::string PageOfOneVehicle(std::size_t bytes) {
  std::string car = R"({"plate_number":"京A12345")";
  for (const char* name : {"model_1", "model_2", "length", "tonnage", "location", "located_time", "driver_name",
                           "locate_number", "expected_flow", "driver_gender", "driver_id_number", "model_3", "model_4",
                           "volume", "width", "height", "locate_status"}) {
    car += std::string(",\"") + name + "\":\"\"";
  }
  car += R"(,"description":")" + std::string(bytes, 'd') + "\"}";
  return R"({"success":true,"result":{"total_results":1,"car_lists":[)" + car + "]}}";
}

TEST_F(HostileAnswers, EachCallHasTheLimitOfWhatItReads) {
  constexpr std::size_t kTwoMiB = 2 * 1024 * 1024;
  // The list page takes two megabytes.
  Serve(Reply::Json(PageOfOneVehicle(kTwoMiB)));
  TCars page;
  const TMYResult listed = GetCarPage("13800000000", 1, 0, page);
  EXPECT_TRUE(listed.success) << listed.code;
  ASSERT_TRUE(page.cars);
  ASSERT_EQ(page.cars->size(), 1u);
  EXPECT_EQ((*page.cars)[0]->description.size(), kTwoMiB);
  EXPECT_TRUE(log.lines().empty());

  // Any other call refuses them as a malformed answer, GET or POST.
  Serve(Reply::Json(R"({"success":true,"padding":")" + std::string(kTwoMiB, 'p') + "\"}"));
  struct Case {
    const char* name;
    std::function<TMYResult()> call;
    std::string logStart;
  };
  const std::vector<Case> cases = {
      {"delete (GET)", [] { return DeleteCar("13800000000", "京A12345"); },
       "删除车辆异常 - EBadAnswer error raised, with message : the answer is larger than the 1048576 bytes"},
      {"add (POST)", [] { return SaveCar(TCar(), 1); },
       "新增车辆异常 - EBadAnswer error raised, with message : the answer is larger than the 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScopedLogFolder caseLog;
    const TMYResult r = c.call();
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.code, "000");
    const auto texts = caseLog.errorTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind(c.logStart, 0), 0u) << texts[0];
  }
}

TEST_F(HostileAnswers, ListPagesBeyondTheReadersLimitsAreMalformedAnswers) {
  // A page without vehicles and one member more, whose value each case makes hostile; the
  // envelope is its first level of nesting.
  struct Case {
    const char* name;
    std::string extra;
    bool read;
  };
  const std::vector<Case> cases = {
      {"the deepest nesting taken", Nested(kMaxJsonDepth - 1), true},
      {"one level deeper", Nested(kMaxJsonDepth), false},
      {"100 000 levels", Nested(100000), false},
      {"the most members taken", ObjectOfMembers(kMaxJsonMembers), true},
      {"one member more", ObjectOfMembers(kMaxJsonMembers + 1), false},
      {"a million members", ObjectOfMembers(1000000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::ScopedLogFolder caseLog;
    Serve(Reply::Json(R"({"success":true,"result":{"total_results":0,"car_lists":[]},"x":)" + c.extra + "}"));
    TCars page;
    const TMYResult r = GetCarPage("13800000000", 1, 0, page);
    EXPECT_EQ(r.success, c.read);
    const auto texts = caseLog.errorTexts();
    if (c.read) {
      EXPECT_EQ(page.total_results, 0);
      EXPECT_TRUE(texts.empty());
      continue;
    }
    EXPECT_EQ(r.code, "000");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("获取车辆列表异常 - EBadAnswer error raised, with message : ", 0), 0u) << texts[0];
  }
}

// The failure text of reading `body`, as the reader throws it.
std::string ReadFailureText(const std::string& body) {
  try {
    JsonObject::Parse(body);
  } catch (const EBadAnswer& e) {
    return e.what();
  }
  return "<read>";
}

TEST_F(HostileAnswers, AFailureTextIsCutTo200BytesOnACharacterBoundary) {
  // An unterminated text of a long body: the parse failure quotes all of it. Every body has
  // the same length, so the quote starts at the same byte of the failure text in each.
  constexpr std::size_t kBodyBytes = 300000;
  const auto body = [&](std::size_t before) {
    const std::string start = R"({"success":true,"x":")" + std::string(before, 'a') + "中";
    return start + std::string(kBodyBytes - start.size(), 'z');
  };
  const std::size_t quoteStart = ReadFailureText(body(0)).find("中");
  ASSERT_LT(quoteStart, 190u);
  struct Case {
    std::size_t characterAt;  // where the three bytes of "中" start in the failure text
    std::size_t cut;          // the bytes of the failure text logged
  };
  for (const Case c : {Case{196, 200}, Case{197, 200}, Case{198, 198}, Case{199, 199}, Case{200, 200}}) {
    SCOPED_TRACE(c.characterAt);
    testsupport::ScopedLogFolder caseLog;
    const std::string answer = body(c.characterAt - quoteStart);
    const std::string failure = ReadFailureText(answer);
    ASSERT_EQ(failure.find("中"), c.characterAt);
    Serve(Reply::Json(answer));
    EXPECT_EQ(
        RunCall(kVehicleCall, {}, [](const std::string& b) { return ReadEnvelope(JsonObject::Parse(b), false); }).code,
        "000");
    const auto texts = caseLog.errorTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "删除车辆异常 - EBadAnswer error raised, with message : " + failure.substr(0, c.cut));
  }
}

TEST(CutAtCharacter, KeepsWholeCharactersWithinTheLimit) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t maxBytes;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {"shorter than the limit", "abc", 5, "abc"},
      {"exactly the limit", "abcde", 5, "abcde"},
      {"ASCII cut at the limit", "abcdef", 5, "abcde"},
      {"three-byte character across the limit", "abcd中", 5, "abcd"},
      {"three-byte character ending at the limit", "ab中d", 5, "ab中"},
      {"four-byte character across the limit", "ab😀", 5, "ab"},
      {"two-byte character across the limit", "abcdé", 5, "abcd"},
      {"a broken run of continuation bytes is cut at the limit", "a\x80\x80\x80\x80\x80\x80", 5, "a\x80\x80\x80\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(CutAtCharacter(c.text, c.maxBytes), c.kept) << c.name;
}

TEST_F(HostileAnswers, AReceiverThatFailsEndsTheTransferAndItsFailureIsThrownAfterIt) {
  // A body far larger than the first piece, so that the transfer would go on after it.
  Serve(Announced(1024 * 1024, true));
  int pieces = 0;
  // Running out of memory is a socket-level failure.
  EXPECT_THROW(Http::GetStreamed(url(),
                                 [&](std::string_view) -> bool {
                                   ++pieces;
                                   throw std::bad_alloc();
                                 }),
               ESocketError);
  EXPECT_EQ(pieces, 1);
  // Any other exception of the receiver is thrown as it was.
  pieces = 0;
  try {
    Http::GetStreamed(url(), [&](std::string_view) -> bool {
      ++pieces;
      throw std::runtime_error("the disk is full");
    });
    FAIL() << "the receiver's exception was lost";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "the disk is full");
  }
  EXPECT_EQ(pieces, 1);
  // And the client goes on working.
  Serve(Reply::Json(kSuccess));
  EXPECT_EQ(Http::Get(url()), kSuccess);
}

}  // namespace
}  // namespace Korvane
