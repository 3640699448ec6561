/*
 * Serves in-memory files over HTTP on a loopback port the kernel picks, with one thread per
 * connection, for paths under /client/update/; any other path gets a 404. Tests script each file
 * name: hold its requests until release, stall its body after a byte count, or send it in pieces
 * with pauses. Files, scripts, request counts, open connections and waiter counts all sit under
 * lock_, and every waiter blocks on released_ until generation_ changes. release() and the
 * destructor both bump generation_; the destructor also sets stopping_ and shuts sockets down so
 * each blocked thread returns before it is joined.
 */
#include "UpdateServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace updatetest {
namespace {

constexpr const char* kFolder = "/client/update/";

bool SendAll(int fd, const char* data, std::size_t size) {
  std::size_t sent = 0;
  while (sent < size) {
    // MSG_NOSIGNAL makes a send to a client that already hung up fail with an error instead of
    // raising SIGPIPE in the test process.
    const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

bool SendAll(int fd, const std::string& bytes) { return SendAll(fd, bytes.data(), bytes.size()); }

// The path of a GET request's first line; empty when none could be read.
std::string ReadRequestPath(int fd) {
  std::string buffer;
  char chunk[4096];
  // Reads until the blank line ending the headers, so a request split over several packets is
  // still whole before parsing.
  while (buffer.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return {};
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  const std::size_t first = buffer.find(' ');
  const std::size_t second = buffer.find(' ', first + 1);
  // For "GET /client/update/a HTTP/1.1" the text between the first two spaces is
  // "/client/update/a".
  if (first == std::string::npos || second == std::string::npos) return {};
  return buffer.substr(first + 1, second - first - 1);
}

std::string Head(int status, const char* reason, std::size_t length) {
  return "HTTP/1.1 " + std::to_string(status) + " " + reason +
         "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(length) +
         "\r\nConnection: close\r\n\r\n";
}

}  // namespace

UpdateServer::UpdateServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener_ < 0) throw std::runtime_error("socket failed");
  int on = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is left at zero, so bind takes a free port; getsockname then reads it back into
  // port_.
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 16) != 0)
    throw std::runtime_error("bind/listen failed");
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

UpdateServer::~UpdateServer() {
  stopping_ = true;
  {
    std::lock_guard guard(lock_);
    // Bumping generation_ wakes held and stalled senders, and shutting each connection down ends
    // any recv still blocked in ReadRequestPath.
    ++generation_;
    for (const int fd : connections_) ::shutdown(fd, SHUT_RDWR);
  }
  released_.notify_all();
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  ::close(listener_);
  for (std::thread& worker : workers_) worker.join();
}

void UpdateServer::put(const std::string& name, const std::string& bytes) {
  std::lock_guard guard(lock_);
  files_[name] = bytes;
}

void UpdateServer::remove(const std::string& name) {
  std::lock_guard guard(lock_);
  files_.erase(name);
}

void UpdateServer::clear() {
  std::lock_guard guard(lock_);
  files_.clear();
  scripts_.clear();
  requests_.clear();
}

void UpdateServer::holdRequests(const std::string& name) {
  std::lock_guard guard(lock_);
  scripts_[name].hold = true;
}

void UpdateServer::stallAfter(const std::string& name, std::uint64_t bytes) {
  std::lock_guard guard(lock_);
  scripts_[name].stallAt = bytes;
}

void UpdateServer::pace(const std::string& name, std::size_t piece, int pauseMs) {
  std::lock_guard guard(lock_);
  scripts_[name].piece = piece;
  scripts_[name].pauseMs = pauseMs;
}

void UpdateServer::release() {
  {
    std::lock_guard guard(lock_);
    ++generation_;
    for (auto& [name, script] : scripts_) {
      script.hold = false;
      script.stallAt = UINT64_MAX;
    }
  }
  released_.notify_all();
}

int UpdateServer::requests(const std::string& name) const {
  std::lock_guard guard(lock_);
  const auto found = requests_.find(name);
  return found == requests_.end() ? 0 : found->second;
}

int UpdateServer::held() const {
  std::lock_guard guard(lock_);
  return held_;
}

int UpdateServer::stalled() const {
  std::lock_guard guard(lock_);
  return stalled_;
}

void UpdateServer::acceptLoop() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // The 100 ms timeout lets the loop see stopping_ even when no client connects.
    if (::poll(&waiting, 1, 100) <= 0) continue;
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) continue;
    std::lock_guard guard(lock_);
    connections_.push_back(connection);
    workers_.emplace_back([this, connection] { serve(connection); });
  }
}

bool UpdateServer::waitForRelease(int& counter) {
  std::unique_lock guard(lock_);
  // Only a release after this call wakes the waiter, because it compares against the generation
  // seen here; the counter tells held() or stalled() how many threads are waiting now.
  const int generation = generation_;
  ++counter;
  // Returns false on shutdown, so callers drop the connection without answering.
  released_.wait(guard, [&] { return stopping_ || generation_ != generation; });
  --counter;
  return !stopping_;
}

void UpdateServer::serve(int connection) {
  const std::string path = ReadRequestPath(connection);
  const std::string folder = kFolder;
  // A prefix test: only names below the folder are served, and an empty path from a failed read
  // gets no reply at all.
  if (path.rfind(folder, 0) == 0) {
    answer(connection, path.substr(folder.size()));
  } else if (!path.empty()) {
    SendAll(connection, Head(404, "Not Found", 0));
  }
  {
    std::lock_guard guard(lock_);
    connections_.erase(std::remove(connections_.begin(), connections_.end(), connection), connections_.end());
  }
  ::close(connection);
}

void UpdateServer::answer(int connection, const std::string& name) {
  Script script;
  std::string bytes;
  bool found = false;
  {
    std::lock_guard guard(lock_);
    ++requests_[name];
    // The request is counted before any hold, so requests() already includes a held request.
    script = scripts_[name];
  }
  if (script.hold && !waitForRelease(held_)) return;
  {
    std::lock_guard guard(lock_);
    const auto file = files_.find(name);
    found = file != files_.end();
    if (found) bytes = file->second;
    // Files and script are read again after the hold, so changes made while the request waited
    // take effect.
    script = scripts_[name];
  }
  if (!found) {
    SendAll(connection, Head(404, "Not Found", 0));
    return;
  }
  if (!SendAll(connection, Head(200, "OK", bytes.size()))) return;
  sendBody(connection, bytes, script);
}

void UpdateServer::sendBody(int connection, const std::string& bytes, const Script& script) {
  // A piece of zero means the whole body goes out in one send.
  const std::size_t piece = script.piece == 0 ? bytes.size() : script.piece;
  std::uint64_t stallAt = script.stallAt;
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (sent == stallAt) {  // nothing more until released
      if (!waitForRelease(stalled_)) return;
      // This copy is reset locally because release() changes only the stored script, not the one
      // this sender holds.
      stallAt = UINT64_MAX;
    }
    // With 1000 bytes, pieces of 300 and a stall at 500, it sends 300, then min(300, 700, 200) =
    // 200, and stops at 500 until released.
    const std::size_t next =
        static_cast<std::size_t>(std::min<std::uint64_t>(std::min(piece, bytes.size() - sent), stallAt - sent));
    if (!SendAll(connection, bytes.data() + sent, next)) return;
    sent += next;
    if (script.pauseMs > 0 && sent < bytes.size())
      std::this_thread::sleep_for(std::chrono::milliseconds(script.pauseMs));
  }
}

}  // namespace updatetest
