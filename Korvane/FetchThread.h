// A thread of its own for a sequence of requests: it makes them one after another, all on one
// kept connection, so that neither a thread nor a connection is made for each.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "Korvane/HttpClient.h"

namespace Korvane {

class TFetchThread {
 public:
  TFetchThread() = default;
  // Waits for the requests given to it, the one it is making and those still queued.
  ~TFetchThread();
  TFetchThread(const TFetchThread&) = delete;
  TFetchThread& operator=(const TFetchThread&) = delete;

  // Runs `request` on the thread (started by the first) after the requests given before it;
  // its result, or what it threw, arrives in the future.
  template <typename Result>
  std::future<Result> Run(std::function<Result()> request) {
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(request));
    std::future<Result> result = task->get_future();
    Post([task] { (*task)(); });
    return result;
  }

 private:
  void Post(std::function<void()> job);
  void Serve();

  Http::KeptConnection connection_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace Korvane
