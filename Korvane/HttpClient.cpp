#include "Korvane/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <exception>
#include <limits>
#include <mutex>
#include <new>
#include <optional>

#include <curl/curl.h>

#include "Korvane/Failures.h"
#include "platform/platform.h"

namespace Korvane::Http {
namespace {

std::atomic<long long> connectTimeoutMs{10000};
std::atomic<long long> readTimeoutMs{30000};
std::atomic<long long> deadlineMs{60000};

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The kept connection this thread's requests go through (see ConnectionScope); a plain
// pointer, so nothing is left to destroy when the thread ends.
thread_local KeptConnection* keptConnection = nullptr;

}  // namespace

// What a request needs of a kept connection.
struct KeptConnectionAccess {
  // The connection's handles for one request, made by its first request and cleared of the
  // options of the request before; false while it serves another request.
  static bool Borrow(KeptConnection& connection, CURL*& easy, CURLM*& multi) {
    if (connection.serving_.exchange(true, std::memory_order_acquire)) return false;
    if (connection.easy_ == nullptr) connection.easy_ = curl_easy_init();
    if (connection.multi_ == nullptr) connection.multi_ = curl_multi_init();
    if (connection.easy_ == nullptr || connection.multi_ == nullptr) {
      GiveBack(connection);
      return false;
    }
    curl_easy_reset(connection.easy_);
    easy = connection.easy_;
    multi = connection.multi_;
    return true;
  }
  static void GiveBack(KeptConnection& connection) { connection.serving_.store(false, std::memory_order_release); }
};

namespace {

// The handles of one request: an easy handle and the multi handle that drives it, so that the
// request can look at its abort flags between short waits for the socket. Borrowed from the
// thread's kept connection, or else made for the request and cleaned up (its connection
// closed) when it ends, on the thread that made it: nothing is tied to a thread, because
// per-thread objects with destructors are not reliable at thread exit on every platform (under
// mingw-w64 their storage can be freed before they are destroyed), and outside a kept
// connection no request is sent again on a connection a server may be closing meanwhile.
class RequestHandles {
 public:
  RequestHandles() {
    InitialiseCurlOnce();
    if (keptConnection != nullptr && KeptConnectionAccess::Borrow(*keptConnection, easy_, multi_)) {
      kept_ = keptConnection;
      return;
    }
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (easy_ == nullptr || multi_ == nullptr) {
      CleanUp();
      throw ETransportError("the HTTP client could not be created");
    }
  }
  ~RequestHandles() {
    if (kept_ != nullptr) {
      KeptConnectionAccess::GiveBack(*kept_);
    } else {
      CleanUp();
    }
  }
  RequestHandles(const RequestHandles&) = delete;
  RequestHandles& operator=(const RequestHandles&) = delete;
  CURL* easy() const { return easy_; }
  CURLM* multi() const { return multi_; }

 private:
  void CleanUp() {
    if (easy_ != nullptr) curl_easy_cleanup(easy_);
    if (multi_ != nullptr) curl_multi_cleanup(multi_);
  }
  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  KeptConnection* kept_ = nullptr;
};

// The size of the pieces an answer is read in.
constexpr long kReceiveBufferBytes = 128L * 1024;

// How often a request in flight looks at its abort flags.
constexpr int kAbortPollMs = 20;

// The innermost abort scope of this thread; a plain pointer, so nothing is left to destroy when
// the thread ends.
thread_local const AbortScope* innermostScope = nullptr;

bool AbortRequested() { return innermostScope != nullptr && innermostScope->Requested(); }

struct Exchange {
  CURL* curl = nullptr;
  std::string body;
  std::string statusLine;
  std::size_t maxBytes = kDefaultAnswerLimit;
  // A streamed GET: the body of a 2xx answer goes here instead of into `body`.
  const BodyReceiver* receiver = nullptr;
  // Why a callback ended the transfer, for the failure thrown once libcurl has returned.
  bool tooLarge = false;
  bool refused = false;
  bool errorStatus = false;  // the answer's status is no success: its body is not wanted
  bool outOfMemory = false;
  std::exception_ptr callbackFailure;
};

bool IsSuccessStatus(long status) { return status >= 200 && status <= 299; }

bool HasSuccessStatus(const Exchange& exchange) {
  long status = 0;
  curl_easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
  return IsSuccessStatus(status);
}

// What a callback returns to make libcurl end the transfer.
#ifdef CURL_WRITEFUNC_ERROR
constexpr size_t kEndTransfer = CURL_WRITEFUNC_ERROR;
#else
constexpr size_t kEndTransfer = 0;
#endif

// Runs a callback's work; nothing may be thrown through libcurl, which is C. Running out of
// memory or an exception of a receiver ends the transfer and is noted for after it.
template <typename Work>
size_t Guarded(Exchange& exchange, Work&& work) noexcept {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    exchange.outOfMemory = true;
  } catch (...) {
    exchange.callbackFailure = std::current_exception();
  }
  return kEndTransfer;
}

size_t TakeBodyPiece(Exchange& exchange, const char* data, size_t bytes) {
  if (!HasSuccessStatus(exchange)) {
    exchange.errorStatus = true;
    return kEndTransfer;
  }
  if (exchange.receiver != nullptr) {
    if ((*exchange.receiver)(std::string_view(data, bytes))) return bytes;
    exchange.refused = true;
    return kEndTransfer;
  }
  if (bytes > exchange.maxBytes - exchange.body.size()) {
    exchange.tooLarge = true;
    return kEndTransfer;
  }
  exchange.body.append(data, bytes);
  return bytes;
}

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  return Guarded(*exchange, [&] { return TakeBodyPiece(*exchange, data, size * count); });
}

// The value of a "Content-Length:" header line (any case), or nullopt for any other line. A
// length too large to be held reads as the largest size.
std::optional<std::size_t> ContentLengthOf(std::string_view line) {
  constexpr std::string_view kName = "content-length:";
  if (line.size() < kName.size()) return std::nullopt;
  for (std::size_t i = 0; i < kName.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(line[i])) != kName[i]) return std::nullopt;
  line.remove_prefix(kName.size());
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), length);
  if (error == std::errc::result_out_of_range) return std::numeric_limits<std::size_t>::max();
  if (error != std::errc() || end == line.data()) return std::nullopt;
  return length;
}

// Keeps the status line of the last answer ("HTTP/1.1 500 Internal Server Error") and refuses
// a 2xx answer whose announced length is over its limit before any of its body is read.
size_t TakeHeaderLine(Exchange& exchange, const char* data, size_t bytes) {
  std::string_view line(data, bytes);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  if (line.rfind("HTTP/", 0) == 0) {
    exchange.statusLine = line;
  } else if (const auto length = ContentLengthOf(line)) {
    if (*length > exchange.maxBytes && HasSuccessStatus(exchange)) {
      exchange.tooLarge = true;
      return kEndTransfer;
    }
  }
  return bytes;
}

size_t CollectHeaderLine(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  return Guarded(*exchange, [&] { return TakeHeaderLine(*exchange, data, size * count); });
}

bool IsSocketLevel(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE: return true;
    default: return false;
  }
}

bool WasConnected(CURL* curl) {
  curl_off_t connectTime = 0;
  return curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0;
}

// Why a callback of the exchange ended the transfer, thrown as its failure; nothing when none did.
void ThrowCallbackFailure(const Exchange& exchange) {
  if (exchange.callbackFailure) std::rethrow_exception(exchange.callbackFailure);
  if (exchange.outOfMemory) throw ESocketError("out of memory while receiving the answer");
  if (exchange.tooLarge) {
    throw EBadAnswer("the answer is larger than the " + std::to_string(exchange.maxBytes) +
                     " bytes the client accepts for it");
  }
  if (exchange.refused) throw ETransportError("the receiver ended the transfer");
}

[[noreturn]] void ThrowTransportFailure(CURL* curl, CURLcode code, const char* errorText, const Exchange& exchange) {
  ThrowCallbackFailure(exchange);
  const std::string message = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
  if (code == CURLE_OPERATION_TIMEDOUT) {
    if (WasConnected(curl)) throw EReadTimeout(message);
    throw ESocketError(message);  // the connect itself timed out
  }
  if (IsSocketLevel(code)) throw ESocketError(message);
  throw ETransportError(message);
}

// The proxy the system's settings choose; a proxy that asks who the user is gets the user's
// Windows sign-in (Negotiate or NTLM through SSPI, the ":" standing for the current user).
// Where the system leaves the choice to libcurl, it reads the proxy variables itself.
void SetProxyOptions(CURL* curl, const std::string& url) {
  const std::optional<std::string> proxy = platform::SystemProxyFor(url);
  if (!proxy) return;
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy->c_str());  // "": a direct connection
  if (proxy->empty()) return;
  curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_NEGOTIATE | CURLAUTH_NTLM));
  curl_easy_setopt(curl, CURLOPT_PROXYUSERPWD, ":");
}

void SetCommonOptions(CURL* curl, const std::string& url, Exchange& exchange, char* errorText) {
  exchange.curl = curl;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "KorvaneVandrel");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectHeaderLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutMs.load()));
  // Nothing received for the read time-out (whole seconds, at least one) ends the request.
  const long readSeconds = static_cast<long>(std::max<long long>(1, (readTimeoutMs.load() + 999) / 1000));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, readSeconds);
  // A page of the fleet list is some 400 kB: read in pieces of libcurl's default 16 kB, each
  // piece is a wait on the socket and a read of its own, which the Windows build pays dearly
  // for (the whole fleet of 100 000 took 1.0 s under Wine, 0.62-0.70 s with this size; larger
  // buffers cost more in making them than they save).
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  SetProxyOptions(curl, url);
  // Schannel refuses a certificate whose revocation it cannot check, as behind a proxy that
  // blocks the revocation servers; a certificate found revoked, or one Windows does not trust,
  // is still refused. Other TLS libraries do not check revocation and ignore this.
  curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
  curl_easy_setopt(curl, CURLOPT_PROXY_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
}

// An answer read whole: at most `maxBytes`, and all of it within the deadline.
void SetAnswerBounds(CURL* curl, Exchange& exchange, std::size_t maxBytes) {
  exchange.maxBytes = maxBytes;
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, deadlineMs.load())));
}

// Runs the transfer to its end, or until an abort flag is set; returns curl's result.
CURLcode Transfer(const RequestHandles& handles) {
  CURL* curl = handles.easy();
  CURLM* multi = handles.multi();
  if (AbortRequested()) throw EAborted("the request was cancelled before it was sent");
  curl_multi_add_handle(multi, curl);
  CURLcode result = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) result = message->data.result;
      break;
    }
    if (AbortRequested()) {
      curl_multi_remove_handle(multi, curl);
      throw EAborted("the request was cancelled");
    }
    curl_multi_poll(multi, nullptr, 0, kAbortPollMs, nullptr);
  }
  curl_multi_remove_handle(multi, curl);
  return result;
}

std::string Perform(const RequestHandles& handles, Exchange& exchange, char* errorText) {
  CURL* curl = handles.easy();
  const CURLcode code = Transfer(handles);
  // An answer with an error status was ended at its first body byte: its status line is the failure.
  if (code != CURLE_OK && !exchange.errorStatus) ThrowTransportFailure(curl, code, errorText, exchange);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (!IsSuccessStatus(status)) {
    throw EHttpStatus(status,
                      exchange.statusLine.empty() ? "HTTP status " + std::to_string(status) : exchange.statusLine);
  }
  return std::move(exchange.body);
}

}  // namespace

KeptConnection::~KeptConnection() {
  if (easy_ != nullptr) curl_easy_cleanup(easy_);
  if (multi_ != nullptr) curl_multi_cleanup(multi_);  // closes the connection it holds
}

ConnectionScope::ConnectionScope(KeptConnection& connection) : outer_(keptConnection) {
  keptConnection = &connection;
}

ConnectionScope::~ConnectionScope() { keptConnection = outer_; }

AbortScope::AbortScope(std::initializer_list<const std::atomic<bool>*> flags) : flags_(flags), outer_(innermostScope) {
  innermostScope = this;
}

AbortScope::~AbortScope() { innermostScope = outer_; }

bool AbortScope::Requested() const {
  for (const std::atomic<bool>* flag : flags_)
    if (flag != nullptr && flag->load()) return true;
  return false;
}

void SetTimeouts(Timeouts timeouts) {
  connectTimeoutMs = timeouts.connect.count();
  readTimeoutMs = timeouts.read.count();
  deadlineMs = timeouts.deadline.count();
}

Timeouts GetTimeouts() {
  return Timeouts{std::chrono::milliseconds(connectTimeoutMs.load()), std::chrono::milliseconds(readTimeoutMs.load()),
                  std::chrono::milliseconds(deadlineMs.load())};
}

std::string Get(const std::string& url, std::size_t maxBytes) {
  RequestHandles handles;
  CURL* curl = handles.easy();
  Exchange exchange;
  char errorText[CURL_ERROR_SIZE] = {};
  SetCommonOptions(curl, url, exchange, errorText);
  SetAnswerBounds(curl, exchange, maxBytes);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  return Perform(handles, exchange, errorText);
}

void GetStreamed(const std::string& url, const BodyReceiver& receive) {
  RequestHandles handles;
  CURL* curl = handles.easy();
  Exchange exchange;
  exchange.receiver = &receive;
  exchange.maxBytes = std::numeric_limits<std::size_t>::max();
  char errorText[CURL_ERROR_SIZE] = {};
  SetCommonOptions(curl, url, exchange, errorText);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  Perform(handles, exchange, errorText);
}

std::string PostForm(const std::string& url, const std::string& body, std::size_t maxBytes) {
  RequestHandles handles;
  CURL* curl = handles.easy();
  Exchange exchange;
  char errorText[CURL_ERROR_SIZE] = {};
  SetCommonOptions(curl, url, exchange, errorText);
  SetAnswerBounds(curl, exchange, maxBytes);
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
  headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_POST, 1L);
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  try {
    std::string answer = Perform(handles, exchange, errorText);
    curl_slist_free_all(headers);
    return answer;
  } catch (...) {
    curl_slist_free_all(headers);
    throw;
  }
}

}  // namespace Korvane::Http
