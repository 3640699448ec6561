// A company's vehicle count is remembered between list pages; it must follow every way the
// vehicles can change: through the service, in a transaction that is rolled back, and
// through another connection to the same file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>

#include "devservice/Companies.h"
#include "devservice/Seed.h"
#include "devservice/Storage.h"
#include "devservice/Vehicles.h"

namespace devtest {
namespace {

namespace fs = std::filesystem;
using devservice::Database;

// A fixed now for seeding and inserts; only its staying constant matters here.
constexpr std::time_t kNow = 1'715'652'000;

// Uses a real database file in a fresh temporary folder instead of memory, so that a second
// connection can open the same data.
class VehicleCount : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // A random suffix keeps runs from sharing a folder.
    folder = fs::temp_directory_path() / ("devservice-count-" + std::to_string(random()));
    fs::create_directories(folder);
    storage = std::make_unique<devservice::Storage>(file().string());
    devservice::SeedDemo(*storage, kNow);
    company = storage->transact(
        [](Database& db) { return devservice::FindCompanyByContact(db, devservice::kDemoContactNumber)->id; });
  }
  void TearDown() override {
    // The storage is closed before the folder is removed, and removal errors are ignored so that
    // leftovers cannot fail the test.
    storage.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  fs::path file() const { return folder / "service.db"; }
  // Counts through the storage's own connection inside a transaction.
  std::int64_t count() const {
    return storage->transact([&](Database& db) { return devservice::CountVehicles(db, company); });
  }
  // Only the plate and the mobile are set; every other field keeps its default.
  static devservice::VehicleData Car(const std::string& plate, const std::string& mobile) {
    devservice::VehicleData data;
    data.plate_number = plate;
    data.locate_number = mobile;
    return data;
  }

  fs::path folder;
  std::unique_ptr<devservice::Storage> storage;
  std::int64_t company = 0;
};

TEST_F(VehicleCount, FollowsEveryChangeOfTheVehicles) {
  const std::int64_t seeded = devservice::kDemoVehicleCount;
  ASSERT_EQ(count(), seeded);

  storage->transact(
      [&](Database& db) { devservice::InsertVehicle(db, company, Car("浙Z00001", "13700000001"), kNow); });
  EXPECT_EQ(count(), seeded + 1) << "added through the service";

  // The insert is visible inside its own transaction (seeded + 2), and the throw rolls it back,
  // after which the count must be seeded + 1 again.
  const auto addThenFail = [&] {
    storage->transact([&](Database& db) {
      devservice::InsertVehicle(db, company, Car("浙Z00002", "13700000002"), kNow);
      EXPECT_EQ(devservice::CountVehicles(db, company), seeded + 2);
      throw std::runtime_error("undone");
    });
  };
  EXPECT_THROW(addThenFail(), std::runtime_error);
  EXPECT_EQ(count(), seeded + 1) << "counted inside a transaction that was rolled back";

  {
    // A separate connection deletes the row with raw SQL, bypassing the service, and is closed at
    // the end of the block before counting.
    Database other(file().string());
    other.exec("DELETE FROM vehicles WHERE plate_number = '浙Z00001'");
  }
  EXPECT_EQ(count(), seeded) << "deleted through another connection";

  storage->transact([&](Database& db) {
    // Fetches the single most recently used vehicle, a page of one in Used order, and deletes it
    // through the service.
    const auto newest = devservice::ListVehicles(db, company, devservice::SortOrder::Used, "", 0, 1);
    devservice::DeleteVehicle(db, newest.at(0).id);
  });
  EXPECT_EQ(count(), seeded - 1) << "deleted through the service";
}

}  // namespace
}  // namespace devtest
