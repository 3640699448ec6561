/*
 * Post queues a job under lock_ and wakes the thread, starting the thread on the first call; Serve
 * takes jobs in order until ending_ is set and the queue is empty, so the destructor's join waits
 * for every job already queued.
 */
#include "Korvane/JobThread.h"

#include <utility>

namespace Korvane {

TJobThread::~TJobThread() {
  {
    const std::lock_guard guard(lock_);
    ending_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

bool TJobThread::IsCurrent() const {
  const std::lock_guard guard(lock_);
  return thread_.joinable() && thread_.get_id() == std::this_thread::get_id();
}

void TJobThread::Post(std::function<void()> job) {
  {
    const std::lock_guard guard(lock_);
    // Started before the job is queued: a thread that cannot be made leaves no job waiting.
    if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void TJobThread::Serve() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock guard(lock_);
      wake_.wait(guard, [this] { return ending_ || !jobs_.empty(); });
      // Empty here only once ending_ is set: jobs queued before the destructor still run.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

}  // namespace Korvane
