// Blocking HTTP GET and form POST through libcurl, safe to call from several threads at once: each
// request has a handle of its own for its duration, made for it or borrowed from a
// KeptConnection. Failures are thrown as the kinds of Failures.h.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::Http {

struct Timeouts {
  std::chrono::milliseconds connect{10000};  // a connect that takes longer is a socket error
  std::chrono::milliseconds read{30000};     // this long without a byte is the read time-out
  // The whole answer must have arrived this long after the request started, however steadily
  // its bytes trickle in; passing it is the read time-out too. A streamed GET has no deadline.
  std::chrono::milliseconds deadline{60000};
};

// The most an answer read whole may hold unless its caller says otherwise: the largest answer
// the client reads (a list page of 999 vehicles). A 2xx answer over its limit is refused as
// EBadAnswer as soon as its Content-Length or its bytes pass the limit; the rest is not read.
inline constexpr std::size_t kDefaultAnswerLimit = std::size_t{16} * 1024 * 1024;

// Shortened by tests. Applies to every thread's next request.
void SetTimeouts(Timeouts timeouts);
Timeouts GetTimeouts();

// While an AbortScope lives, this thread's requests end with EAborted as soon as one of its
// flags is set: a request in flight within a few tens of milliseconds, a later one before it
// is sent. Scopes nest; the inner one holds until it ends.
class AbortScope {
 public:
  explicit AbortScope(std::initializer_list<const std::atomic<bool>*> flags);
  ~AbortScope();
  AbortScope(const AbortScope&) = delete;
  AbortScope& operator=(const AbortScope&) = delete;

  // Whether one of this scope's flags is set.
  bool Requested() const;

 private:
  std::vector<const std::atomic<bool>*> flags_;
  const AbortScope* outer_;
};

// A connection kept from one request to the next of a sequence (the pages of a download), so
// that they do not each connect anew and, over HTTPS, shake hands anew. While a ConnectionScope
// names it, the requests of that thread go through it, one at a time: a request that finds it
// serving another makes a connection of its own. It may pass from thread to thread between
// requests; a connection the server closed meanwhile is made again. Destroying it closes it.
class KeptConnection {
 public:
  KeptConnection() = default;
  ~KeptConnection();
  KeptConnection(const KeptConnection&) = delete;
  KeptConnection& operator=(const KeptConnection&) = delete;

 private:
  friend struct KeptConnectionAccess;
  void* easy_ = nullptr;   // libcurl's handles, made by the first request
  void* multi_ = nullptr;  // (the multi handle holds the connection between requests)
  std::atomic<bool> serving_{false};
};

// While it lives, this thread's requests go through `connection`. Scopes nest.
class ConnectionScope {
 public:
  explicit ConnectionScope(KeptConnection& connection);
  ~ConnectionScope();
  ConnectionScope(const ConnectionScope&) = delete;
  ConnectionScope& operator=(const ConnectionScope&) = delete;

 private:
  KeptConnection* outer_;
};

// GET of the URL as it stands; returns the body of a 2xx answer of at most `maxBytes` bytes.
// Redirects are not followed; the body of an answer with another status is not read.
std::string Get(const std::string& url, std::size_t maxBytes = kDefaultAnswerLimit);

// GET whose 2xx body is handed to `receive` piece by piece as it arrives instead of being
// collected (for large files), with neither a size limit nor a deadline: the receiver keeps
// count and can end it. `receive` returns false to end the transfer at once, which then throws
// ETransportError; an exception it throws ends the transfer and is thrown again once libcurl
// has returned (std::bad_alloc as ESocketError, like running out of memory while collecting a
// body). Other failures are thrown as by Get.
using BodyReceiver = std::function<bool(std::string_view piece)>;
void GetStreamed(const std::string& url, const BodyReceiver& receive);

// POST of an application/x-www-form-urlencoded body; returns the body of a 2xx answer, as Get.
std::string PostForm(const std::string& url, const std::string& body, std::size_t maxBytes = kDefaultAnswerLimit);

}  // namespace Korvane::Http
