// The two readers of a list page side by side: whenever the one-pass reader takes a body, the
// document reader must read the same page from it, member for member. A body the one-pass
// reader declines goes to the document reader anyway, so only what it takes is compared.
#include <climits>

#include "FuzzCheck.h"
#include "Korvane/CarPageReader.h"
#include "Korvane/Failures.h"
#include "Korvane/VehicleCalls.h"

namespace {

bool SamePage(const Korvane::TCars& a, const Korvane::TCars& b) {
  if (a.total_results != b.total_results || a.cars.has_value() != b.cars.has_value()) return false;
  if (!a.cars) return true;
  if (a.cars->size() != b.cars->size()) return false;
  for (std::size_t i = 0; i < a.cars->size(); ++i) {
    for (int field = 0; field < Korvane::CarTexts::kCount; ++field) {
      const auto f = static_cast<Korvane::TCar::Field>(field);
      if ((*a.cars)[i]->text(f) != (*b.cars)[i]->text(f)) return false;
    }
  }
  return true;
}

void Compare(const std::string& body, int page_no) {
  Korvane::TCars fast;
  if (!Korvane::ReadSuccessPage(body, page_no, fast)) return;
  Korvane::TCars document;
  try {
    FUZZ_CHECK(Korvane::ReadCarPageDocument(body, page_no, document).success);
  } catch (const Korvane::ECallFailure&) {
    FUZZ_FAIL("the one-pass reader took a page the document reader refuses");
  }
  FUZZ_CHECK(SamePage(fast, document));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(fuzz::AsText(data, size));
  for (const int page_no : {1, 2, INT_MIN}) Compare(body, page_no);
  return 0;
}
