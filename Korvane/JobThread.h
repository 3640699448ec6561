// A thread kept for a sequence of jobs: it runs them one after another, so that a thread is
// not started for each. Starting one is cheap on Linux but not everywhere: under Wine every
// loaded library hears of a new thread, and the start takes about a millisecond.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace Korvane {

class TJobThread {
 public:
  TJobThread() = default;
  // Waits for the jobs given to it, the one it is running and those still queued.
  ~TJobThread();
  TJobThread(const TJobThread&) = delete;
  TJobThread& operator=(const TJobThread&) = delete;

  // Runs `job` on the thread (started by the first) after the jobs given before it; its
  // result, or what it threw, arrives in the future. Throws std::system_error, leaving nothing
  // queued, when the thread cannot be started.
  template <typename Result>
  std::future<Result> Run(std::function<Result()> job) {
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
    std::future<Result> result = task->get_future();
    Post([task] { (*task)(); });
    return result;
  }

  // Whether the calling thread is this one: a job that waits for another job of the same
  // thread would wait for ever.
  bool IsCurrent() const;

 private:
  void Post(std::function<void()> job);
  void Serve();

  mutable std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace Korvane
