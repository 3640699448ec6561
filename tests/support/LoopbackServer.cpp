#include "LoopbackServer.h"

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <stdexcept>

namespace testsupport {
namespace {

// The few calls that differ between POSIX sockets and Winsock.
#if defined(_WIN32)
using NativeSocket = SOCKET;
constexpr int kNoSignal = 0;
constexpr int kShutBoth = SD_BOTH;
void CloseSocket(SocketHandle socket) { ::closesocket(static_cast<SOCKET>(socket)); }
int PollSocket(pollfd& waiting, int milliseconds) { return ::WSAPoll(&waiting, 1, milliseconds); }
// Winsock wants starting once in the process.
void StartSockets() {
  // A static local runs its lambda once per process, so WSAStartup is called once; every later
  // call rethrows if that one failed.
  static const bool started = [] {
    WSADATA data;
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) throw std::runtime_error("WSAStartup failed");
}
#else
using NativeSocket = int;
constexpr int kNoSignal = MSG_NOSIGNAL;
constexpr int kShutBoth = SHUT_RDWR;
void CloseSocket(SocketHandle socket) { ::close(static_cast<int>(socket)); }
int PollSocket(pollfd& waiting, int milliseconds) { return ::poll(&waiting, 1, milliseconds); }
void StartSockets() {}
#endif

NativeSocket Native(SocketHandle socket) { return static_cast<NativeSocket>(socket); }

SocketHandle ListenOnLoopback(int& port) {
  StartSockets();
  const NativeSocket made = ::socket(AF_INET, SOCK_STREAM, 0);
  const SocketHandle fd = static_cast<SocketHandle>(made);
  // Both APIs' failure values become -1 once converted to the signed SocketHandle, so one check
  // covers them.
  if (fd < 0) throw std::runtime_error("socket failed");
  int on = 1;
  ::setsockopt(made, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port, which getsockname then reads back into `port`.
  address.sin_port = 0;
  if (::bind(made, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(made, 64) != 0) {
    CloseSocket(fd);
    throw std::runtime_error("bind/listen failed");
  }
  socklen_t length = sizeof address;
  ::getsockname(made, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

bool ReadMore(SocketHandle fd, std::string& buffer) {
  char chunk[4096];
  const auto n = ::recv(Native(fd), chunk, sizeof chunk, 0);
  if (n <= 0) return false;
  buffer.append(chunk, static_cast<std::size_t>(n));
  return true;
}

std::size_t ContentLength(const std::string& headers) {
  std::string lower = headers;
  // Only the copy is lowercased for the search; the number is parsed from the original at the same
  // offset. 17 is the length of "\r\ncontent-length:", and stoul skips the blank before the
  // digits.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return std::stoul(headers.substr(at + 17));
}

bool ReadRequest(SocketHandle fd, CapturedRequest& request) {
  std::string buffer;
  std::size_t headerEnd;
  // Reads until the blank line that ends the head; a connection that closes or fails before then
  // yields no request.
  while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
    if (!ReadMore(fd, buffer)) return false;
  }
  const std::string head = buffer.substr(0, headerEnd);
  const std::size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const std::size_t space1 = requestLine.find(' ');
  const std::size_t space2 = requestLine.rfind(' ');
  request.method = requestLine.substr(0, space1);
  // The target lies between the first and last spaces of the request line: "GET /a?b=1 HTTP/1.1"
  // gives "/a?b=1".
  request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
  request.headers = lineEnd == std::string::npos ? "" : head.substr(lineEnd + 2);
  // A CR LF is put in front because the stored headers start without one, and ContentLength only
  // matches the name right after a line break. With no Content-Length, the body is empty.
  const std::size_t length = ContentLength("\r\n" + request.headers);
  std::string body = buffer.substr(headerEnd + 4);
  while (body.size() < length) {
    if (!ReadMore(fd, body)) return false;
  }
  // Bytes beyond Content-Length that arrived in the same reads are not kept.
  request.body = body.substr(0, length);
  return true;
}

bool SendAll(SocketHandle fd, std::string_view bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // On POSIX, MSG_NOSIGNAL stops a send to a closed peer from raising SIGPIPE; a failed or
    // zero-byte send returns false.
    const auto n = ::send(Native(fd), bytes.data() + sent, static_cast<int>(bytes.size() - sent), kNoSignal);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

LoopbackServer::LoopbackServer(Handler handler, Connections connections)
    : handler_(std::move(handler)), connections_(connections) {
  listener_ = ListenOnLoopback(port_);
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
  // Setting the flag first makes the acceptor leave its loop within one 100 ms poll.
  stopping_ = true;
  ::shutdown(Native(listener_), kShutBoth);
  CloseSocket(listener_);
  acceptor_.join();
  {
    std::lock_guard guard(lock_);
    // Shutting down open connections wakes workers blocked in recv, including Hang replies, so the
    // joins below can finish.
    for (const SocketHandle fd : openConnections_) ::shutdown(Native(fd), kShutBoth);
  }
  for (std::thread& worker : workers_) worker.join();
}

std::vector<CapturedRequest> LoopbackServer::requests() const {
  std::lock_guard guard(lock_);
  return requests_;
}

int LoopbackServer::connectionsAccepted() const {
  std::lock_guard guard(lock_);
  return accepted_;
}

void LoopbackServer::AcceptLoop() {
  while (!stopping_) {
    pollfd waiting{Native(listener_), POLLIN, 0};
    if (PollSocket(waiting, 100) <= 0) continue;
    const auto connection = static_cast<SocketHandle>(::accept(Native(listener_), nullptr, nullptr));
    if (connection < 0) continue;
    // The guard covers the push and the thread start, so a worker cannot erase its connection from
    // openConnections_ before it is added.
    std::lock_guard guard(lock_);
    openConnections_.push_back(connection);
    ++accepted_;
    workers_.emplace_back([this, connection] { Serve(connection); });
  }
}

void LoopbackServer::Serve(SocketHandle connection) {
  // Keeps serving while each answer kept the connection open and the server runs; in OneRequest
  // mode it ends after the first request.
  while (ServeOne(connection) && connections_ == Connections::KeptAlive && !stopping_) {
  }
  {
    std::lock_guard guard(lock_);
    openConnections_.erase(std::remove(openConnections_.begin(), openConnections_.end(), connection),
                           openConnections_.end());
  }
  // The connection leaves openConnections_ before it is closed, so the destructor never shuts down
  // a handle that is already closed.
  CloseSocket(connection);
}

// Reads one request and answers it; false when the connection is done with (no request came,
// or the answer was one that ends the connection).
bool LoopbackServer::ServeOne(SocketHandle connection) {
  CapturedRequest request;
  if (!ReadRequest(connection, request)) return false;
  {
    std::lock_guard guard(lock_);
    // Recorded before the handler runs, so the request shows in requests() even when the reply
    // hangs or drops.
    requests_.push_back(request);
  }
  const Reply reply = handler_(request);
  if (reply.kind == Reply::Kind::Hang) {
    // Hold the connection open without a byte until the peer gives up or the server stops.
    char sink[256];
    while (!stopping_ && ::recv(Native(connection), sink, sizeof sink, 0) > 0) {
    }
    return false;
  }
  if (reply.kind == Reply::Kind::Raw) {
    reply.write([this, connection](std::string_view bytes) { return !stopping_ && SendAll(connection, bytes); });
    return false;
  }
  // Drop ends here without a byte; Serve then closes the socket.
  if (reply.kind != Reply::Kind::Answer) return false;
  const bool keep = connections_ == Connections::KeptAlive;
  // One send: a head sent apart from its body would wait for the client's acknowledgement.
  const std::string answer = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason +
                             "\r\nContent-Type: " + reply.contentType +
                             "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                             (keep ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n") + reply.body;
  // A kept-alive connection carries on only if the whole answer was sent.
  return SendAll(connection, answer) && keep;
}

int UnusedPort() {
  int port = 0;
  // The listener is closed at once, so nothing listens on the returned port.
  CloseSocket(ListenOnLoopback(port));
  return port;
}

}  // namespace testsupport
