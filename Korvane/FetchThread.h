// A thread of its own for a sequence of requests: it makes them one after another, all on one
// kept connection, so that neither a thread nor a connection is made for each.
#pragma once

#include <functional>
#include <future>

#include "Korvane/HttpClient.h"
#include "Korvane/JobThread.h"

namespace Korvane {

class TFetchThread {
 public:
  // Destroying it waits for the requests given to it, the one it is making and those queued.

  // Runs `request` on the thread (started by the first) after the requests given before it,
  // on the thread's kept connection; its result, or what it threw, arrives in the future.
  template <typename Result>
  std::future<Result> Run(std::function<Result()> request) {
    return thread_.Run<Result>([this, request = std::move(request)] {
      const Http::ConnectionScope kept{connection_};
      return request();
    });
  }

 private:
  Http::KeptConnection connection_;  // outlives the thread, which is ended first
  TJobThread thread_;
};

}  // namespace Korvane
