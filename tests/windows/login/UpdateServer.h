// A scripted update server on 127.0.0.1 for the update tests: it serves files under
// "/client/update/" from memory (404 for others) and can misbehave with one of them on
// purpose: hold a request before answering, stop sending after some bytes of the body until
// released (or for good, so that the client's read time-out ends it), or send the body in
// small paced pieces.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace updatetest {

class UpdateServer {
 public:
  UpdateServer();
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // The file "/client/update/<name>"; remove() makes it a 404.
  void put(const std::string& name, const std::string& bytes);
  void remove(const std::string& name);
  void clear();

  // Requests for the file wait before they are answered, until release().
  void holdRequests(const std::string& name);
  // The file's body stops after `bytes` until release().
  void stallAfter(const std::string& name, std::uint64_t bytes);
  // The file's body goes out in pieces of `piece` bytes, `pauseMs` apart.
  void pace(const std::string& name, std::size_t piece, int pauseMs);
  // Ends every hold and stall; later requests are answered at once.
  void release();

  // Requests for the file so far.
  int requests(const std::string& name) const;
  // Requests waiting in holdRequests() right now, and bodies stalled right now.
  int held() const;
  int stalled() const;

 private:
  struct Script {
    bool hold = false;
    std::uint64_t stallAt = UINT64_MAX;
    std::size_t piece = 0;
    int pauseMs = 0;
  };

  void acceptLoop();
  void serve(int connection);
  void answer(int connection, const std::string& name);
  void sendBody(int connection, const std::string& bytes, const Script& script);
  // Waits until release() or the server stops; false when it stops.
  bool waitForRelease(int& counter);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex lock_;
  std::condition_variable released_;
  int generation_ = 0;
  std::map<std::string, std::string> files_;
  std::map<std::string, Script> scripts_;
  std::map<std::string, int> requests_;
  int held_ = 0;
  int stalled_ = 0;
  std::vector<std::thread> workers_;
  std::vector<int> connections_;
};

}  // namespace updatetest
