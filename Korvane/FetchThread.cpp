#include "Korvane/FetchThread.h"

#include <utility>

namespace Korvane {

TFetchThread::~TFetchThread() {
  {
    const std::lock_guard guard(lock_);
    ending_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void TFetchThread::Post(std::function<void()> job) {
  {
    const std::lock_guard guard(lock_);
    // Started before the job is queued: a thread that cannot be made leaves no job waiting.
    if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void TFetchThread::Serve() {
  const Http::ConnectionScope kept{connection_};
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock guard(lock_);
      wake_.wait(guard, [this] { return ending_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace Korvane
