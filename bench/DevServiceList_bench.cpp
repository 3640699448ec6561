// The development service's /car/list answer, in-process: the handler and the envelope text
// of one 999-vehicle page of a 100 000-vehicle demo fleet, without HTTP. CPU time per page
// is the service's share of the fleet window's whole-fleet download.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "devservice/Calls.h"
#include "devservice/Companies.h"
#include "devservice/Seed.h"
#include "devservice/ServiceOptions.h"
#include "devservice/VehicleCalls.h"

namespace {

using namespace devservice;

constexpr std::int64_t kFleetSize = 100'000;
constexpr std::time_t kNow = 1'780'000'000;

// The demo company with a generated fleet, made once for all runs.
struct SeededFleet {
  SeededFleet() : storage(":memory:"), console(nullptr) {
    SeedFleet(storage, kFleetSize - kDemoVehicleCount, kNow);
    company = storage.transact([](Database& db) { return FindCompanyByContact(db, kDemoContactNumber); });
  }
  Storage storage;
  Console console;
  ServiceOptions options;
  std::optional<Company> company;
};

SeededFleet& Fleet() {
  static SeededFleet fleet;
  return fleet;
}

const char* const kSortBy[] = {"used_priority", "location_priority"};

// Arguments: the page number, the order (0 used, 1 location) and whether the page's text is
// made anew each time (as after any change of a vehicle) or kept from the time before.
void BM_ListPage999(benchmark::State& state) {
  const bool anew = state.range(2) == 0;
  SeededFleet& fleet = Fleet();
  ParamList params;
  params.add("sort_by", kSortBy[state.range(1)]);
  params.add("page_no", std::to_string(state.range(0)));
  params.add("page_size", "999");
  std::size_t bodyBytes = 0;
  for (auto _ : state) {
    if (anew) ForgetListPages();
    CallContext call{params, fleet.storage, fleet.console, fleet.options, kNow, fleet.company};
    const Outcome outcome = ListCars(call);
    const std::string body = AnswerBody(outcome, AnswerMode::Plain);
    bodyBytes = body.size();
    benchmark::DoNotOptimize(body.data());
  }
  state.counters["body_bytes"] = static_cast<double>(bodyBytes);
}
BENCHMARK(BM_ListPage999)
    ->ArgNames({"page", "order", "kept"})
    ->Args({1, 0, 0})
    ->Args({50, 0, 0})
    ->Args({100, 0, 0})
    ->Args({50, 1, 0})
    ->Args({50, 0, 1})
    ->Args({50, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
