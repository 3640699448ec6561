// The answer readers of the URL-encoded envelopes: whatever the body, they return or throw one
// of the call layer's failure kinds (which RunCall turns into a result), and they never report
// a success for a body whose envelope is not one.
#include <exception>

#include "EnvelopeOracle.h"
#include "FuzzCheck.h"
#include "Korvane/CallLayer.h"
#include "Korvane/Codec.h"
#include "Korvane/Failures.h"
#include "Korvane/JsonReader.h"

namespace {

// The decoded text of a body; a body that cannot be decoded is no envelope at all.
bool DecodedIsSuccess(const std::string& body) {
  try {
    return fuzz::EnvelopeIsSuccess(Korvane::UrlDecode(body));
  } catch (const Korvane::EUrlDecode&) {
    return false;
  }
}

// Runs one reader; a success must be backed by the envelope. Returns whether it succeeded.
template <class Read>
bool ReadsWithinTheRules(Read read, bool envelopeIsSuccess) {
  try {
    const Korvane::TMYResult result = read();
    FUZZ_CHECK(!result.success || envelopeIsSuccess);
    FUZZ_CHECK(!result.success || result.code.empty());
    return result.success;
  } catch (const Korvane::ECallFailure&) {
    return false;
  } catch (...) {
    FUZZ_FAIL("a reader threw something other than a call failure");
  }
}

// The counters of the open-locate answers are -1 unless a success carried them.
void CountReader(Korvane::TMYResult (*read)(const std::string&, int&), const std::string& body,
                 bool envelopeIsSuccess) {
  int count = 12345;
  const bool success = ReadsWithinTheRules([&] { return read(body, count); }, envelopeIsSuccess);
  FUZZ_CHECK(success || count == -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(fuzz::AsText(data, size));
  const bool decodedSuccess = DecodedIsSuccess(body);
  ReadsWithinTheRules([&] { return Korvane::ReadResult(body); }, decodedSuccess);
  CountReader(Korvane::ReadOpenLocateResult, body, decodedSuccess);
  CountReader(Korvane::ReadLocateStatusResult, body, decodedSuccess);
  // The envelope of a plain body, as the readers of plain answers take it.
  const bool plainSuccess = fuzz::EnvelopeIsSuccess(body);
  for (const bool withValidates : {true, false}) {
    ReadsWithinTheRules([&] { return Korvane::ReadEnvelope(Korvane::JsonObject::Parse(body), withValidates); },
                        plainSuccess);
  }
  return 0;
}
