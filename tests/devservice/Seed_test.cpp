// The seeded demo company and generated fleets hold data the service itself would accept.
#include <gtest/gtest.h>

#include <set>

#include "ServiceHarness.h"
#include "devservice/AreaTable.h"
#include "devservice/Clock.h"
#include "devservice/Companies.h"
#include "devservice/Seed.h"
#include "devservice/Tracks.h"
#include "devservice/VehicleCalls.h"
#include "devservice/Vehicles.h"

namespace devtest {
namespace {

using namespace devservice;

// Lists every vehicle of the company in Used order with an empty string argument and a bound of
// one million, far above any fleet created here, so no demo or generated vehicle is left out.
std::vector<Vehicle> AllVehicles(Storage& storage, std::int64_t company) {
  return storage.transact([&](Database& db) { return ListVehicles(db, company, SortOrder::Used, "", 0, 1000000); });
}

std::int64_t DemoCompany(Storage& storage) {
  // The lookup is dereferenced unchecked, so the demo company must already be seeded before this
  // is called.
  return storage.transact([](Database& db) { return FindCompanyByContact(db, kDemoContactNumber)->id; });
}

// A stored vehicle must pass the service's own field checks, and its position fields must agree:
// all empty together, or a code naming a place area whose location text matches and whose time
// parses.
void ExpectAcceptable(const Vehicle& vehicle) {
  const Validates refusals = CheckVehicleFields(vehicle.data);
  EXPECT_TRUE(refusals.empty()) << vehicle.data.plate_number << ": " << refusals.json().dump();
  // An unlocated vehicle must carry no location text or time either.
  if (vehicle.position_code.empty()) {
    EXPECT_EQ(vehicle.location, "");
    EXPECT_EQ(vehicle.located_time, "");
    return;
  }
  // The code must resolve to an area that is a place, and the stored location must be exactly the
  // text derived from that area.
  const Area* place = FindArea(vehicle.position_code);
  ASSERT_NE(place, nullptr) << vehicle.data.plate_number;
  EXPECT_TRUE(place->isPlace());
  EXPECT_EQ(vehicle.location, LocationText(*place));
  EXPECT_TRUE(ParseLocalTime(vehicle.located_time).has_value()) << vehicle.located_time;
}

TEST(Seed, TheDemoFleetIsValidDataWithHistories) {
  Storage storage(":memory:");
  // Seeding only happens once: a second call on the same storage returns false.
  ASSERT_TRUE(SeedDemo(storage, FixedNow()));
  EXPECT_FALSE(SeedDemo(storage, FixedNow()));
  const std::int64_t company = DemoCompany(storage);
  const std::vector<Vehicle> vehicles = AllVehicles(storage, company);
  ASSERT_EQ(vehicles.size(), static_cast<std::size_t>(kDemoVehicleCount));
  int opened = 0;
  std::set<std::string> provinces;
  for (const Vehicle& vehicle : vehicles) {
    ExpectAcceptable(vehicle);
    // The status values are summed, and the checks at the end need the sum above zero and below
    // the fleet size, so the demo has both open and closed vehicles.
    opened += vehicle.locate_status;
    // The first three bytes are taken as the province, since a Chinese province character is three
    // bytes in UTF-8; for example "浙A12345" gives "浙".
    provinces.insert(vehicle.data.plate_number.substr(0, 3));
    if (vehicle.position_code.empty()) continue;
    // Every located vehicle needs at least three track points; the last one is its current
    // position and time and lies no later than the frozen now.
    const auto track = storage.transact([&](Database& db) { return TrackOf(db, vehicle.id); });
    ASSERT_GE(track.size(), 3u) << vehicle.data.plate_number;
    EXPECT_EQ(track.back().position_code, vehicle.position_code);
    EXPECT_EQ(FormatLocalTime(track.back().located_at), vehicle.located_time);
    EXPECT_LE(track.back().located_at, FixedNow());
  }
  EXPECT_GT(opened, 0);
  EXPECT_LT(opened, kDemoVehicleCount);
  EXPECT_GE(provinces.size(), 10u) << "plates of many provinces";
}

TEST(Seed, GeneratedFleetsAreValidAndDistinct) {
  Storage storage(":memory:");
  // SeedFleet returns how many vehicles it made; the listing then holds the demo vehicles plus
  // these 2000 under the demo company.
  EXPECT_EQ(SeedFleet(storage, 2000, FixedNow()), 2000);
  const std::vector<Vehicle> vehicles = AllVehicles(storage, DemoCompany(storage));
  ASSERT_EQ(vehicles.size(), static_cast<std::size_t>(kDemoVehicleCount + 2000));
  std::set<std::string> plates;
  std::set<std::string> mobiles;
  for (const Vehicle& vehicle : vehicles) {
    ExpectAcceptable(vehicle);
    plates.insert(vehicle.data.plate_number);
    mobiles.insert(vehicle.data.locate_number);
  }
  // Sets collapse duplicates, so equal sizes mean no plate and no mobile repeats anywhere in the
  // demo or generated vehicles.
  EXPECT_EQ(plates.size(), vehicles.size());
  EXPECT_EQ(mobiles.size(), vehicles.size());
}

}  // namespace
}  // namespace devtest
