// Requests made from many threads that start and end, against the development service: every
// request is answered, and no thread leaves anything behind that breaks when it ends or when a
// later thread makes its requests. (The mingw-w64 build once crashed at the end of the first
// thread that had made a request, so these tests run in the Windows build too.)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Korvane/Failures.h"
#include "Korvane/FetchThread.h"
#include "Korvane/HttpClient.h"

#ifndef _WIN32
#include "support/DevServiceProcess.h"
#endif

namespace Korvane {
namespace {

// Under Wine the Linux development service runs outside the test, started by the test's wrapper,
// which passes its address; elsewhere the test starts one of its own.
class RequestThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* url = std::getenv("VANDREL_TEST_SERVICE_URL"); url != nullptr && *url != '\0') {
      baseUrl_ = url;
      return;
    }
#ifdef _WIN32
    GTEST_SKIP() << "VANDREL_TEST_SERVICE_URL does not name a running development service";
#else
    service_ = std::make_unique<testsupport::DevServiceProcess>();
    baseUrl_ = service_->baseUrl();
#endif
  }

  // The service's clock, which answers a GET and a POST alike.
  std::string clockUrl() const { return baseUrl_ + "/dev/clock"; }

 private:
  std::string baseUrl_;
#ifndef _WIN32
  std::unique_ptr<testsupport::DevServiceProcess> service_;
#endif
};

bool LooksLikeAJsonObject(const std::string& body) { return !body.empty() && body.front() == '{'; }

// Each thread makes its requests (a GET and a POST each time), through `kept` when one is
// given, and ends.
void RunThreads(int threads, bool together, int requestsEach, Http::KeptConnection* kept, const std::string& url,
                std::atomic<int>& answered, std::atomic<int>& failed) {
  auto work = [&] {
    std::optional<Http::ConnectionScope> scope;
    if (kept != nullptr) scope.emplace(*kept);
    for (int r = 0; r < requestsEach; ++r) {
      try {
        const bool both = LooksLikeAJsonObject(Http::Get(url)) && LooksLikeAJsonObject(Http::PostForm(url, "a=1&b=2"));
        ++(both ? answered : failed);
      } catch (const std::exception&) {
        ++failed;
      }
    }
  };
  std::vector<std::thread> running;
  for (int t = 0; t < threads; ++t) {
    running.emplace_back(work);
    if (!together) running.back().join();
  }
  for (std::thread& thread : running)
    if (thread.joinable()) thread.join();
}

TEST_F(RequestThreads, ThreadsThatEndLeaveLaterRequestsWorking) {
  struct Round {
    const char* name;
    int threads;
    bool together;  // started at once, or each after the previous one ended
    int requestsEach;
    bool kept;  // the threads' requests go through one kept connection, made by the first
  };
  const std::vector<Round> rounds = {
      {"one thread", 1, false, 1, false},
      {"threads one after another", 100, false, 1, false},
      {"four threads at once", 4, true, 2, false},
      {"twelve threads at once", 12, true, 1, false},
      {"one thread after the crowd", 1, false, 2, false},
      {"threads one after another, one kept connection", 20, false, 2, true},
      {"four threads at once, one kept connection", 4, true, 3, true},
  };
  // Made before the threads that use it and destroyed after them, on this thread.
  Http::KeptConnection kept;
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.name);
    std::atomic<int> answered{0};
    std::atomic<int> failed{0};
    RunThreads(round.threads, round.together, round.requestsEach, round.kept ? &kept : nullptr, clockUrl(), answered,
               failed);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(answered.load(), round.threads * round.requestsEach);
  }
}

// Only the innermost scope's flags count, and only while it lives; the scopes of one thread do
// not reach the requests of another.
TEST_F(RequestThreads, AbortScopesNestPerThread) {
  std::atomic<bool> set{true};
  std::atomic<bool> clear{false};
  {
    const Http::AbortScope outer{&set};
    EXPECT_THROW(Http::Get(clockUrl()), EAborted);
    {
      const Http::AbortScope inner{&clear};
      EXPECT_TRUE(LooksLikeAJsonObject(Http::Get(clockUrl())));
    }
    EXPECT_THROW(Http::Get(clockUrl()), EAborted);
    std::string fromAnotherThread;
    std::thread([&] { fromAnotherThread = Http::Get(clockUrl()); }).join();
    EXPECT_TRUE(LooksLikeAJsonObject(fromAnotherThread));
  }
  EXPECT_TRUE(LooksLikeAJsonObject(Http::Get(clockUrl())));
}

// A fetch thread makes the requests given to it one after another on one thread of its own;
// what a request throws arrives in its future, and destroying the fetch thread waits for the
// requests still queued.
TEST_F(RequestThreads, AFetchThreadMakesItsRequestsInTurnAndFinishesThemBeforeItEnds) {
  using Answer = std::pair<std::thread::id, std::string>;
  const auto request = [this] { return Answer{std::this_thread::get_id(), Http::Get(clockUrl())}; };
  std::vector<std::future<Answer>> answers;
  std::future<std::string> refused;
  {
    TFetchThread fetcher;
    for (int i = 0; i < 3; ++i) answers.push_back(fetcher.Run<Answer>(request));
    refused = fetcher.Run<std::string>([this] { return Http::Get(clockUrl() + "/none"); });
    for (int i = 0; i < 3; ++i) answers.push_back(fetcher.Run<Answer>(request));
  }
  std::set<std::thread::id> threads;
  for (std::future<Answer>& answer : answers) {
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    const Answer got = answer.get();
    threads.insert(got.first);
    EXPECT_TRUE(LooksLikeAJsonObject(got.second));
  }
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  EXPECT_THROW(refused.get(), EHttpStatus);
}

}  // namespace
}  // namespace Korvane
