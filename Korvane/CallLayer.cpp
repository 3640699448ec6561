/*
 * Builds, signs and sends service requests, then turns each outcome into a TMYResult. RunCall
 * calls SendRequest, which signs the list through SignParams: EncodeParameters stamps it with
 * Now() and Base64-encodes it, and an MD5 digest signs it. A GET carries the signed fields in its
 * query; a POST carries them as a form body. The caller's reader then parses the URL-decoded JSON
 * envelope. Each exception is logged through LogFailure, which writes to the innermost
 * THeldFailures of the thread when one exists, and is mapped to a code. The shared state is the
 * mutex-guarded clock and the thread-local holder chain.
 */
#include "Korvane/CallLayer.h"

#include <climits>
#include <mutex>

#include "Korvane/Codec.h"
#include "Korvane/DateTime.h"
#include "Korvane/Deployment.h"
#include "Korvane/Failures.h"
#include "Korvane/HttpClient.h"
#include "Korvane/JsonReader.h"
#include "platform/Utf8Sequence.h"
#include "uLogger/uLogger.h"

namespace Korvane {
namespace {

// clockLock guards `clock`. Now copies the clock under the lock and calls it outside, so the lock
// is never held while the clock function runs.
std::mutex clockLock;
Clock clock;

// "name=value" with the name and the value URL-encoded on their own, so that an "=" or "&"
// inside a value stays %3D / %26 and cannot pass for a separator.
std::string EncodePair(const std::string& pair) {
  const std::size_t equals = pair.find('=');
  // A pair without "=" is encoded as one piece. "a=b=c" splits at the first "=": the name is "a"
  // and the value is "b=c".
  if (equals == std::string::npos) return UrlEncode(pair);
  return UrlEncode(std::string_view(pair).substr(0, equals)) + "=" +
         UrlEncode(std::string_view(pair).substr(equals + 1));
}

std::string JoinFields(const ParamList& fields, const std::function<std::string(const std::string&)>& form) {
  std::string joined;
  for (const std::string& field : fields) {
    // "&" goes only between fields, never before the first.
    if (!joined.empty()) joined += '&';
    joined += form(field);
  }
  return joined;
}

// The signed fields as a form body: each value in the HTTP client's form encoding.
std::string FormBody(const ParamList& signedFields) {
  return JoinFields(signedFields, [](const std::string& field) {
    const std::size_t equals = field.find('=');
    // The names (key, parameters, sign) go out as they are. Only the values are form-encoded,
    // which covers the Base64 "+", "/" and "=" in parameters.
    return field.substr(0, equals) + "=" + FormEncode(std::string_view(field).substr(equals + 1));
  });
}

std::string SendRequest(const CallSpec& call, const ParamList& list) {
  if (call.method == HttpMethod::Post) {
    // Both methods cap the answer at the call's maxAnswerBytes.
    return Http::PostForm(ApiBaseUrl() + call.path, FormBody(SignParams(list)), call.maxAnswerBytes);
  }
  return Http::Get(BuildApiUrl(call.path, list), call.maxAnswerBytes);
}

// This points to the innermost live holder on this thread. Holders link to the one before them
// through previous_.
thread_local THeldFailures* heldFailures = nullptr;

void LogFailure(const std::string& prefix, const std::string& kind, std::string_view text) {
  // The failure text is cut to kMaxFailureTextBytes at a UTF-8 character boundary before the line
  // is kept or written.
  std::string line = prefix + kind + " error raised, with message : " + CutAtCharacter(text, kMaxFailureTextBytes);
  if (THeldFailures* held = THeldFailures::OfThisThread())
    held->Keep(std::move(line));
  else
    LogError(line);
}

constexpr const char* kRequestPrefix = "请求服务器异常 - ";

JsonObject ParseUrlDecoded(const std::string& body) {
  std::string decoded;
  try {
    decoded = UrlDecode(body);
  } catch (const EUrlDecode& e) {
    // A decoding failure is rethrown as EBadEncoding, so RunCall logs it under that type.
    throw EBadEncoding(e.what());
  }
  return JsonObject::Parse(decoded);
}

}  // namespace

TMYResult ReadEnvelope(const JsonObject& answer, bool withValidates) {
  TMYResult result;
  result.success = answer.Bool("success");
  // On success, code, message and detail keep their defaults.
  if (result.success) return result;
  const JsonObject error = answer.Object("error");
  result.code = error.Text("code");
  result.message = error.Text("message");
  if (withValidates && error.Has("validates")) {
    // Each message is preceded by "\r\n" after a leading "\r\n". For messages "a" and "b", detail
    // becomes "\r\n\r\na\r\nb".
    result.detail = "\r\n";
    for (const std::string& message : error.TextsOfObject("validates")) result.detail += "\r\n" + message;
  }
  return result;
}

namespace {

int ClampToInt(long long value) {
  // For example, 5000000000 becomes INT_MAX and -5000000000 becomes INT_MIN.
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The URL-decoded envelope, and on success one integer of `result`.
TMYResult ReadResultWithCount(const std::string& body, const char* member, int& out) {
  // `out` is set first, so it stays -1 whenever parsing throws or the envelope reports failure.
  out = -1;
  const JsonObject answer = ParseUrlDecoded(body);
  TMYResult result = ReadEnvelope(answer, true);
  if (result.success) out = ClampToInt(answer.Object("result").Int(member));
  return result;
}

}  // namespace

void SetClock(Clock newClock) {
  std::lock_guard guard(clockLock);
  // Setting an empty clock returns Now to the system clock.
  clock = std::move(newClock);
}

std::chrono::system_clock::time_point Now() {
  Clock current;
  {
    std::lock_guard guard(clockLock);
    current = clock;
  }
  return current ? current() : std::chrono::system_clock::now();
}

std::string EncodeParameters(const ParamList& list) {
  // ts always comes first, then the caller's pairs in their given order.
  std::string text = "ts=" + UrlEncode(FormatDateTime(Now()));
  for (const std::string& pair : list) text += "&" + EncodePair(pair);
  return Base64Encode(text);
}

ParamList SignParams(const ParamList& list) {
  const std::string parameters = EncodeParameters(list);
  // The digest covers key, encoded parameters and secret, joined with no separator. Since Now() is
  // read once per call, the signature matches the time stamp it signs.
  const std::string digest = MD5Hex(std::string(kApiKey) + parameters + kApiSecret);
  return {std::string("key=") + kApiKey, "parameters=" + parameters, "sign=" + EncodeParam(digest)};
}

std::string BuildApiUrl(const std::string& path, const ParamList& list) {
  return ApiBaseUrl() + path + "?" + JoinFields(SignParams(list), [](const std::string& f) { return f; });
}

// Each new holder becomes the thread's current one and remembers the one it replaced. Holders must
// end in the reverse order of creation, on the same thread.
THeldFailures::THeldFailures() : previous_(heldFailures) { heldFailures = this; }

THeldFailures* THeldFailures::OfThisThread() { return heldFailures; }

THeldFailures::~THeldFailures() {
  // The link is restored only if Release has not already done so.
  if (holding_) heldFailures = previous_;
}

std::vector<std::string> THeldFailures::Release() {
  if (holding_) heldFailures = previous_;
  holding_ = false;
  // After this, OfThisThread no longer returns this holder, so later lines go to the previous
  // holder or the log.
  return std::move(lines_);
}

std::string CutAtCharacter(std::string_view text, std::size_t maxBytes) {
  return std::string(platform::detail::CutAtCharacter(text, maxBytes));
}

void WriteFailures(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) LogError(line);
}

// The first matching catch clause wins. EAborted gives "000" without logging, a read timeout gives
// "001", and a socket error gives "002" or "000" depending on the call. Anything else is logged
// with the call's prefix and gives "000".
TMYResult RunCall(const CallSpec& call, const ParamList& list, const AnswerReader& read) {
  try {
    return read(SendRequest(call, list));
  } catch (const EAborted&) {
    // Ended on the caller's own request: nothing went wrong, so nothing is logged.
    return FailureResult("000");
  } catch (const EReadTimeout& e) {
    LogFailure(kRequestPrefix, e.kind(), e.what());
    return FailureResult("001");
  } catch (const ESocketError& e) {
    LogFailure(call.socketErrorIsNetwork ? kRequestPrefix : call.prefix, e.kind(), e.what());
    return FailureResult(call.socketErrorIsNetwork ? "002" : "000");
  } catch (const ECallFailure& e) {
    LogFailure(call.prefix, e.kind(), e.what());
  } catch (const std::exception& e) {
    LogFailure(call.prefix, "Exception", e.what());
  } catch (...) {
    LogFailure(call.prefix, "Exception", "unknown failure");
  }
  return FailureResult("000");
}

// Unlike Verify, these readers join error.validates into detail.
TMYResult ReadResult(const std::string& body) { return ReadEnvelope(ParseUrlDecoded(body), true); }

TMYResult ReadOpenLocateResult(const std::string& body, int& request_times) {
  return ReadResultWithCount(body, "request_times", request_times);
}

TMYResult ReadLocateStatusResult(const std::string& body, int& locate_status) {
  return ReadResultWithCount(body, "locate_status", locate_status);
}

int RunHidden(const std::string& commandLine) { return platform::RunHidden(commandLine); }

// The command's exit code is ignored.
void RepairNetwork() { RunHidden(platform::FlushDnsCommand()); }

}  // namespace Korvane
