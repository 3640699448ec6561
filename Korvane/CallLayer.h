// Builds, signs and sends every service request, reads the answer envelope and turns every
// outcome, each transport failure included, into a TMYResult. No call throws to its caller.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Korvane/TMYResult.h"

namespace Korvane {

// name=value texts in the caller's order; values are plain, unescaped text.
using ParamList = std::vector<std::string>;

inline constexpr const char* kApiKey = "62937";
inline constexpr const char* kApiSecret = "Qm5wUjd6Vk1kYTRoTXBXcTJnTnNFeUs4Ym9MdkFyQ2k=";

// The local clock used for the time stamp; tests fix it. An empty clock is the system clock.
using Clock = std::function<std::chrono::system_clock::time_point()>;
void SetClock(Clock clock);
std::chrono::system_clock::time_point Now();

// The parameter text "ts=<now>&p1&...&pn" encoded for `parameters`: every name and value
// URL-encoded, the separators between them bare, then Base64.
std::string EncodeParameters(const ParamList& list);

// "key=62937", "parameters=...", "sign=..." for the list, stamped with Now().
ParamList SignParams(const ParamList& list);

// ApiBaseUrl() + path + "?" + the signed fields joined by "&".
std::string BuildApiUrl(const std::string& path, const ParamList& list);

enum class HttpMethod { Get, Post };

// The most a service answer may hold unless its call says otherwise. Every answer but a list
// page is an envelope with at most a few dozen short members: a few kilobytes.
inline constexpr std::size_t kServiceAnswerLimit = std::size_t{1} * 1024 * 1024;

// How one typed call is sent and how its failures are reported.
struct CallSpec {
  std::string path;  // "/car/list"
  HttpMethod method = HttpMethod::Get;
  std::string prefix;                                // operation prefix of the log line, "获取车辆列表异常 - "
  bool socketErrorIsNetwork = false;                 // socket-level errors give "002" (account calls) not "000"
  std::size_t maxAnswerBytes = kServiceAnswerLimit;  // a longer answer is refused as EBadAnswer
};

// Reads an answer body into the call's result; throws ECallFailure kinds on what it cannot read.
using AnswerReader = std::function<TMYResult(const std::string& body)>;

// Sends the list as `call` says, reads the body with `read`, and turns every failure into
// a FailureResult after writing one log line.
TMYResult RunCall(const CallSpec& call, const ParamList& list, const AnswerReader& read);

// While one lives, the log lines of the failures of this thread's calls are kept in it instead
// of being written: for a call made ahead of need, whose failure counts only once the calls
// before it succeeded. What is not released and written is dropped.
class THeldFailures {
 public:
  THeldFailures();
  ~THeldFailures();
  THeldFailures(const THeldFailures&) = delete;
  THeldFailures& operator=(const THeldFailures&) = delete;

  // Stops holding and hands over the lines kept; on the thread that made it.
  std::vector<std::string> Release();
  // The holder of this thread's failures, if any.
  static THeldFailures* OfThisThread();
  void Keep(std::string line) { lines_.push_back(std::move(line)); }

 private:
  THeldFailures* previous_;
  std::vector<std::string> lines_;
  bool holding_ = true;
};

// A failure text goes into the log cut to this many bytes: a parse failure quotes the answer,
// which may be long and may hold company data or the session's token.
inline constexpr std::size_t kMaxFailureTextBytes = 200;

// The longest start of `text` of at most `maxBytes` bytes that does not end inside a UTF-8
// character.
std::string CutAtCharacter(std::string_view text, std::size_t maxBytes);

// Writes log lines that a THeldFailures kept.
void WriteFailures(const std::vector<std::string>& lines);

// The answer readers of the URL-decoded envelopes.
TMYResult ReadResult(const std::string& body);
TMYResult ReadOpenLocateResult(const std::string& body, int& request_times);
TMYResult ReadLocateStatusResult(const std::string& body, int& locate_status);

// An envelope already parsed: `success`, then on failure error.code, error.message and, with
// `withValidates`, error.validates joined into `detail`. Calls that read their answer
// themselves read it without validates.
class JsonObject;
TMYResult ReadEnvelope(const JsonObject& answer, bool withValidates);

// Network repair: runs the system's DNS flush hidden and waits for it.
int RunHidden(const std::string& commandLine);
void RepairNetwork();

}  // namespace Korvane
