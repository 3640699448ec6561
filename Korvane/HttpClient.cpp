#include "Korvane/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <curl/curl.h>

#include "Korvane/Failures.h"

namespace Korvane::Http {
namespace {

// Answers larger than this are refused rather than held in memory.
constexpr std::size_t kMaxAnswerBytes = 256u * 1024u * 1024u;

std::atomic<long long> connectTimeoutMs{10000};
std::atomic<long long> readTimeoutMs{30000};

void InitialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The handles of one request: an easy handle and the multi handle that drives it, so that the
// request can look at its abort flags between short waits for the socket. Made for the request
// and cleaned up (its connection closed) when it ends, on the thread that made it: nothing is
// tied to a thread, because per-thread objects with destructors are not reliable at thread exit
// on every platform (under mingw-w64 their storage can be freed before they are destroyed), and
// no request is ever sent again on a connection a server may be closing meanwhile.
class RequestHandles {
 public:
  RequestHandles() {
    InitialiseCurlOnce();
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (easy_ == nullptr || multi_ == nullptr) {
      CleanUp();
      throw ETransportError("the HTTP client could not be created");
    }
  }
  ~RequestHandles() { CleanUp(); }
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
};

// How often a request in flight looks at its abort flags.
constexpr int kAbortPollMs = 20;

// The innermost abort scope of this thread; a plain pointer, so nothing is left to destroy when
// the thread ends.
thread_local const AbortScope* innermostScope = nullptr;

bool AbortRequested() { return innermostScope != nullptr && innermostScope->Requested(); }

struct Exchange {
  std::string body;
  std::string statusLine;
  bool tooLarge = false;
  // A streamed GET: the body of a 2xx answer goes here instead of into `body`.
  CURL* curl = nullptr;
  const BodyReceiver* receiver = nullptr;
  bool refused = false;
};

bool IsSuccessStatus(long status) { return status >= 200 && status <= 299; }

// A piece of a 2xx body for the receiver of a streamed GET.
bool HandsToReceiver(const Exchange& exchange) {
  if (exchange.receiver == nullptr) return false;
  long status = 0;
  curl_easy_getinfo(exchange.curl, CURLINFO_RESPONSE_CODE, &status);
  return IsSuccessStatus(status);
}

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const size_t bytes = size * count;
  if (HandsToReceiver(*exchange)) {
    if ((*exchange->receiver)(std::string_view(data, bytes))) return bytes;
    exchange->refused = true;
    return 0;
  }
  if (exchange->body.size() + bytes > kMaxAnswerBytes) {
    exchange->tooLarge = true;
    return 0;
  }
  exchange->body.append(data, bytes);
  return bytes;
}

// Keeps the status line of the last answer ("HTTP/1.1 500 Internal Server Error").
size_t CollectStatusLine(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const size_t bytes = size * count;
  std::string line(data, bytes);
  if (line.rfind("HTTP/", 0) == 0) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    exchange->statusLine = line;
  }
  return bytes;
}

bool IsSocketLevel(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return true;
    default:
      return false;
  }
}

bool WasConnected(CURL* curl) {
  curl_off_t connectTime = 0;
  return curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK &&
         connectTime > 0;
}

[[noreturn]] void ThrowTransportFailure(CURL* curl, CURLcode code, const char* errorText,
                                        const Exchange& exchange) {
  const std::string message = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
  if (exchange.tooLarge) throw ETransportError("the answer is larger than the client accepts");
  if (exchange.refused) throw ETransportError("the receiver ended the transfer");
  if (code == CURLE_OPERATION_TIMEDOUT) {
    if (WasConnected(curl)) throw EReadTimeout(message);
    throw ESocketError(message);  // the connect itself timed out
  }
  if (IsSocketLevel(code)) throw ESocketError(message);
  throw ETransportError(message);
}

void SetCommonOptions(CURL* curl, const std::string& url, Exchange& exchange, char* errorText) {
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "KorvaneVandrel");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CollectBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectStatusLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &exchange);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeoutMs.load()));
  // Nothing received for the read time-out (whole seconds, at least one) ends the request.
  const long readSeconds = static_cast<long>(std::max<long long>(1, (readTimeoutMs.load() + 999) / 1000));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, readSeconds);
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
  if (code != CURLE_OK) ThrowTransportFailure(curl, code, errorText, exchange);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (!IsSuccessStatus(status)) {
    throw EHttpStatus(status, exchange.statusLine.empty() ? "HTTP status " + std::to_string(status)
                                                          : exchange.statusLine);
  }
  return std::move(exchange.body);
}

}  // namespace

AbortScope::AbortScope(std::initializer_list<const std::atomic<bool>*> flags)
    : flags_(flags), outer_(innermostScope) {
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
}

Timeouts GetTimeouts() {
  return Timeouts{std::chrono::milliseconds(connectTimeoutMs.load()),
                  std::chrono::milliseconds(readTimeoutMs.load())};
}

std::string Get(const std::string& url) {
  RequestHandles handles;
  CURL* curl = handles.easy();
  Exchange exchange;
  char errorText[CURL_ERROR_SIZE] = {};
  SetCommonOptions(curl, url, exchange, errorText);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  return Perform(handles, exchange, errorText);
}

void GetStreamed(const std::string& url, const BodyReceiver& receive) {
  RequestHandles handles;
  CURL* curl = handles.easy();
  Exchange exchange;
  exchange.curl = curl;
  exchange.receiver = &receive;
  char errorText[CURL_ERROR_SIZE] = {};
  SetCommonOptions(curl, url, exchange, errorText);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  Perform(handles, exchange, errorText);
}

std::string PostForm(const std::string& url, const std::string& body) {
  RequestHandles handles;
  CURL* curl = handles.easy();
  Exchange exchange;
  char errorText[CURL_ERROR_SIZE] = {};
  SetCommonOptions(curl, url, exchange, errorText);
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
