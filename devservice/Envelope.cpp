/*
 * Builds Outcome values and writes them as the answer envelope. A result held as a JSON document
 * goes through a document dump. A result already written as text is wrapped directly. Either path
 * URL-encodes the finished text when the mode asks for it.
 */
#include "devservice/Envelope.h"

#include <string_view>

#include "Korvane/Codec.h"
#include "devservice/ErrorCodes.h"

namespace devservice {

void Validates::add(const std::string& field, const std::string& message) {
  // A field's first message creates its array, so the ordered object keeps fields in the order
  // their first message arrived.
  if (!members_.contains(field)) members_[field] = Json::array();
  members_[field].push_back(message);
}

Outcome Outcome::Ok(Json result) {
  Outcome outcome;
  outcome.result = std::move(result);
  return outcome;
}

Outcome Outcome::OkText(std::string resultText) {
  Outcome outcome;
  outcome.result_text = std::move(resultText);
  return outcome;
}

Outcome Outcome::Fail(std::string code, std::string message) {
  Outcome outcome;
  outcome.error = ServiceError{std::move(code), std::move(message), std::nullopt};
  return outcome;
}

Outcome Outcome::Refuse(Validates validates) {
  Outcome outcome;
  outcome.error = ServiceError{codes::kInvalidFields, "数据校验失败", std::move(validates)};
  return outcome;
}

namespace {

// The envelope of a result written as text, in the bytes the document form would give.
std::string SuccessEnvelope(const std::string& resultText) {
  // No spaces, matching dump() without indent, so both paths give the same bytes.
  constexpr std::string_view kHead = R"({"success":true,"result":)";
  std::string text;
  text.reserve(kHead.size() + resultText.size() + 1);
  text.append(kHead).append(resultText) += '}';
  return text;
}

}  // namespace

std::string AnswerBody(const Outcome& outcome, AnswerMode mode) {
  // result_text is used only on success; a failed outcome always takes the document path.
  if (outcome.ok() && outcome.result_text) {
    const std::string text = SuccessEnvelope(*outcome.result_text);
    return mode == AnswerMode::UrlEncoded ? Korvane::UrlEncode(text) : text;
  }
  Json envelope = Json::object();
  envelope["success"] = outcome.ok();
  if (outcome.ok()) {
    envelope["result"] = outcome.result;
  } else {
    Json error = Json::object();
    error["code"] = outcome.error->code;
    error["message"] = outcome.error->message;
    if (outcome.error->validates) error["validates"] = outcome.error->validates->json();
    envelope["error"] = std::move(error);
  }
  const std::string text = envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
  return mode == AnswerMode::UrlEncoded ? Korvane::UrlEncode(text) : text;
}

const char* AnswerContentType(AnswerMode mode) {
  // URL-encoded bodies are no longer JSON, so they go out as text/plain.
  return mode == AnswerMode::Plain ? "application/json; charset=utf-8" : "text/plain; charset=utf-8";
}

}  // namespace devservice
