// A small HTTP/1.1 server on 127.0.0.1 for tests: it records every request's exact bytes and
// answers from a handler, or misbehaves on purpose (never answers, drops the connection).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testsupport {

struct CapturedRequest {
  std::string method;
  std::string target;   // request target as sent: path and query
  std::string headers;  // header lines as sent, CR LF separated
  std::string body;
};

// Sends bytes to the client; false once the client is gone or the server stops.
using Send = std::function<bool(std::string_view bytes)>;

struct Reply {
  enum class Kind { Answer, Hang, Drop, Raw };
  Kind kind = Kind::Answer;
  int status = 200;
  std::string reason = "OK";
  std::string body;
  std::string contentType = "application/json; charset=utf-8";
  // Raw: writes the whole answer itself, status line and headers too (an answer that trickles,
  // lies about its length or never ends); the connection closes when it returns.
  std::function<void(const Send& send)> write = {};

  static Reply Json(std::string body) { return Reply{Kind::Answer, 200, "OK", std::move(body)}; }
  static Reply Status(int status, std::string reason, std::string body = {}) {
    return Reply{Kind::Answer, status, std::move(reason), std::move(body)};
  }
  static Reply Hang() { return Reply{Kind::Hang, 0, {}, {}}; }
  static Reply Drop() { return Reply{Kind::Drop, 0, {}, {}}; }
  static Reply Raw(std::function<void(const Send& send)> write) {
    Reply reply{Kind::Raw, 0, {}, {}};
    reply.write = std::move(write);
    return reply;
  }
};

// A socket: a file descriptor, or a Winsock SOCKET in the Windows build.
using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

class LoopbackServer {
 public:
  using Handler = std::function<Reply(const CapturedRequest&)>;
  // Whether a connection serves one request and is closed, or is kept for the client's next
  // request (answers then say nothing of closing) until the client closes it.
  enum class Connections { OneRequest, KeptAlive };

  explicit LoopbackServer(Handler handler, Connections connections = Connections::OneRequest);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return port_; }
  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<CapturedRequest> requests() const;
  // How many connections clients made.
  int connectionsAccepted() const;

 private:
  void AcceptLoop();
  void Serve(SocketHandle connection);
  bool ServeOne(SocketHandle connection);

  Handler handler_;
  Connections connections_;
  SocketHandle listener_ = kNoSocket;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  mutable std::mutex lock_;
  std::vector<CapturedRequest> requests_;
  std::vector<std::thread> workers_;
  std::vector<SocketHandle> openConnections_;
  int accepted_ = 0;
};

// A loopback port on which nothing listens (bound, then closed).
int UnusedPort();

}  // namespace testsupport
