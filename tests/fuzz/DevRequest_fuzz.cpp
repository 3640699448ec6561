// The development service's request decoding: any query, form body or parameter text is
// decoded or refused without a crash or an exception, and a request the client signed is
// accepted with exactly the pairs the client sent, in order, over GET and over POST.
#include <chrono>
#include <utility>
#include <variant>

#include "FuzzCheck.h"
#include "Korvane/CallLayer.h"
#include "Korvane/Codec.h"
#include "devservice/RequestDecoder.h"
#include "devservice/Validation.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr std::time_t kNow = 1780000000;

void DecodesOrRefusesAnyText(std::string_view text) {
  devservice::DecodeSignedRequest(devservice::FieldsFromQuery(text), kNow);
  devservice::DecodeSignedRequest(devservice::FieldsFromForm(text), kNow);
  const auto decoded = devservice::DecodeParameters(text);
  if (const auto* params = std::get_if<devservice::ParamList>(&decoded)) {
    for (const auto& [name, value] : params->pairs()) {
      FUZZ_CHECK(!name.empty());
      FUZZ_CHECK(devservice::IsValidUtf8(name) && devservice::IsValidUtf8(value));
    }
  }
}

// Pairs the client can send: a name that is not empty and holds no "=", both UTF-8 texts.
Pairs PairsOf(const std::vector<std::string>& parts) {
  Pairs pairs;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
    const std::string& name = parts[i];
    const std::string& value = parts[i + 1];
    if (name.empty() || name.find('=') != std::string::npos) continue;
    if (!devservice::IsValidUtf8(name) || !devservice::IsValidUtf8(value)) continue;
    pairs.emplace_back(name, value);
  }
  return pairs;
}

// The form body of the signed fields, each value form-encoded, as the client posts them.
std::string FormBodyOf(const Korvane::ParamList& fields) {
  std::string body;
  for (const std::string& field : fields) {
    const std::size_t equals = field.find('=');
    if (!body.empty()) body += '&';
    body += field.substr(0, equals + 1) + Korvane::FormEncode(field.substr(equals + 1));
  }
  return body;
}

void AcceptsWhatTheClientSigned(const devservice::SignedFields& fields, const Pairs& sent) {
  const auto decoded = devservice::DecodeSignedRequest(fields, kNow);
  const auto* params = std::get_if<devservice::ParamList>(&decoded);
  FUZZ_CHECK(params != nullptr);
  const Pairs& received = params->pairs();
  FUZZ_CHECK(received.size() == sent.size() + 1 && received.front().first == "ts");
  FUZZ_CHECK(Pairs(received.begin() + 1, received.end()) == sent);
}

void ClientRequestsDecodeBack(const std::vector<std::string>& parts) {
  const Pairs sent = PairsOf(parts);
  Korvane::ParamList list;
  for (const auto& [name, value] : sent) list.push_back(name + "=" + value);
  const std::string url = Korvane::BuildApiUrl("/car/list", list);
  AcceptsWhatTheClientSigned(devservice::FieldsFromQuery(url.substr(url.find('?') + 1)), sent);
  AcceptsWhatTheClientSigned(devservice::FieldsFromForm(FormBodyOf(Korvane::SignParams(list))), sent);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool clockSet = [] {
    Korvane::SetClock([] { return std::chrono::system_clock::from_time_t(kNow); });
    return true;
  }();
  (void)clockSet;
  const std::string_view input = fuzz::AsText(data, size);
  DecodesOrRefusesAnyText(input);
  ClientRequestsDecodeBack(fuzz::SplitParts(input, 8));
  return 0;
}
