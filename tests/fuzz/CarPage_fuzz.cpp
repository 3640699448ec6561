// The fleet list reader, one page of /car/list: whatever the body, it returns or throws one of
// the call layer's failure kinds; it never reports a success for a body whose envelope is not
// one, and it hands over a vehicle list only with a success, whole.
#include <climits>

#include <nlohmann/json.hpp>

#include "EnvelopeOracle.h"
#include "FuzzCheck.h"
#include "Korvane/Failures.h"
#include "Korvane/VehicleCalls.h"

namespace {

// The number of elements of result.car_lists, or -1 when there is no such array.
long long ListedElements(std::string_view body) {
  const auto root = nlohmann::ordered_json::parse(body.begin(), body.end(), nullptr, false);
  if (root.is_discarded() || !root.is_object()) return -1;
  const auto result = root.find("result");
  if (result == root.end() || !result->is_object()) return -1;
  const auto list = result->find("car_lists");
  if (list == result->end() || !list->is_array()) return -1;
  return static_cast<long long>(list->size());
}

void ReadsPage(const std::string& body, int page_no, bool envelopeIsSuccess) {
  Korvane::TCars out;
  try {
    const Korvane::TMYResult result = Korvane::ReadCarPage(body, page_no, out);
    FUZZ_CHECK(!result.success || envelopeIsSuccess);
    FUZZ_CHECK(result.success || !out.cars);
    if (out.cars) {
      FUZZ_CHECK(static_cast<long long>(out.cars->size()) == ListedElements(body));
      for (const Korvane::CarPtr& car : *out.cars) FUZZ_CHECK(car != nullptr);
    }
  } catch (const Korvane::ECallFailure&) {
    FUZZ_CHECK(!out.cars);
  } catch (...) {
    FUZZ_FAIL("the list reader threw something other than a call failure");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(fuzz::AsText(data, size));
  const bool envelopeIsSuccess = fuzz::EnvelopeIsSuccess(body);
  for (const int page_no : {1, 2, 3, 0, -1, INT_MAX, INT_MIN}) ReadsPage(body, page_no, envelopeIsSuccess);
  return 0;
}
