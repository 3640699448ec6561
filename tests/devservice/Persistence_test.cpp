// A file database keeps its data across restarts.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "ServiceHarness.h"
#include "devservice/Seed.h"

namespace devtest {
namespace {

namespace fs = std::filesystem;

// Creates a uniquely named folder under the system temp directory and deletes it with everything
// inside when the object goes out of scope, so each test gets its own database folder.
class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::random_device random;
    // The folder name takes its suffix from std::random_device, so tests that run at once are
    // unlikely to share a folder. create_directories does not fail if the folder already exists.
    path_ = fs::temp_directory_path() / ("devservice-test-" + std::to_string(random()));
    fs::create_directories(path_);
  }
  ~TemporaryFolder() {
    // The error_code overload of remove_all reports failures instead of throwing, so a destructor
    // never throws during stack unwinding.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Builds options that differ from the defaults only in the database path, so the service stores
// its data in that file instead of the default.
devservice::ServiceOptions OnFile(const fs::path& file) {
  devservice::ServiceOptions options;
  options.database = file.string();
  return options;
}

TEST(Persistence, ARestartKeepsCompaniesVehiclesTokensAndTracks) {
  TemporaryFolder folder;
  const fs::path file = folder.path() / "service.db";
  std::string token;
  std::string location;
  {
    ServiceHarness harness(OnFile(file));
    // A file database is expected to run in write-ahead-log journal mode.
    EXPECT_EQ(harness.service().storage().journalMode(), "wal");
    token = harness.newCompany("kept_fleet", "13612345678");
    ASSERT_TRUE(Succeeds(harness.call("/car/add", {{"token", token},
                                                   {"register_contact_number", "13612345678"},
                                                   {"plate_number", "鲁B12345"},
                                                   {"locate_number", "13512345678"},
                                                   {"driver_name", "赵刚"}})));
    // The vehicle is authorised through the dev endpoint before it is located. After the restart
    // its locate_status is expected to read "1".
    ASSERT_EQ(harness.raw("GET", "/dev/authorise?plate_number=%E9%B2%81B12345").status, 200);
    const Json located = harness.call(
        "/car/locate", {{"token", token}, {"register_contact_number", "13612345678"}, {"plate_number", "鲁B12345"}});
    ASSERT_TRUE(Succeeds(located));
    // The location from the first run is kept as text so that the list and the track page of the
    // second run can be matched against it.
    location = located["result"]["location"];
  }
  // The database must still be on disk after the first harness is gone; without it the restart
  // would start from nothing.
  ASSERT_TRUE(fs::exists(file));

  // The second harness opens the same file and is given no data other than the saved token.
  ServiceHarness restarted(OnFile(file));
  // A page_size of 999 returns every vehicle on one page, so total_results and the first row can
  // be checked together.
  const Json listed = restarted.call("/car/list", {{"token", token},
                                                   {"register_contact_number", "13612345678"},
                                                   {"sort_by", "used_priority"},
                                                   {"page_no", "1"},
                                                   {"page_size", "999"}});
  ASSERT_TRUE(Succeeds(listed)) << "the token of the first run still counts";
  ASSERT_EQ(listed["result"]["total_results"], 1);
  const Json& car = listed["result"]["car_lists"][0];
  EXPECT_EQ(car["driver_name"], "赵刚");
  EXPECT_EQ(car["location"], location);
  EXPECT_EQ(car["locate_status"], "1");
  const Json signedIn =
      restarted.call("/user/verify", {{"verify_for", "user"}, {"login_name", "kept_fleet"}, {"password", "secret99"}});
  ASSERT_TRUE(Succeeds(signedIn));
  EXPECT_DOUBLE_EQ(signedIn["result"]["account_balance"].get<double>(), 9.8);
  // The track page of the restarted service must contain the position recorded before the restart,
  // which shows that the track history was saved too.
  const Reply track = restarted.raw("GET", "/user/login_by_api?token=" + token +
                                               "&url_for=cars_orbit_view&client_for_windows=1"
                                               "&plate_number=%E9%B2%81B12345");
  EXPECT_EQ(track.status, 200);
  EXPECT_NE(track.body.find(location), std::string::npos);
}

// Each harness seeds the demo company on start. If the second start added it again, the second run
// would report more than kDemoVehicleCount vehicles.
TEST(Persistence, SeedingTwiceAddsTheDemoCompanyOnce) {
  TemporaryFolder folder;
  const fs::path file = folder.path() / "demo.db";
  for (int run = 0; run < 2; ++run) {
    // The same file is reopened on the second pass, so the demo company from the first pass is
    // already there when seeding runs again.
    ServiceHarness harness(OnFile(file));  // seeds the demo company each time it starts
    const Json listed = harness.call("/car/list", {{"token", harness.demoToken()},
                                                   {"register_contact_number", devservice::kDemoContactNumber},
                                                   {"sort_by", "used_priority"},
                                                   {"page_no", "1"},
                                                   {"page_size", "1"}});
    // The run number in the message shows which pass failed.
    EXPECT_EQ(listed["result"]["total_results"], devservice::kDemoVehicleCount) << "run " << run;
  }
}

TEST(Persistence, GeneratedFleetsGrowAcrossRunsWithoutRepeatingPlates) {
  TemporaryFolder folder;
  const fs::path file = folder.path() / "fleet.db";
  for (int run = 0; run < 2; ++run) {
    // Storage is used directly, with no harness. The object is destroyed at the end of each loop
    // pass, so the second pass reopens the file.
    devservice::Storage storage(file.string());
    // Both passes use the same FixedNow() time. Each pass must still add all 500 vehicles, so
    // generated plates do not collide with those from the earlier pass.
    EXPECT_EQ(devservice::SeedFleet(storage, 500, FixedNow()), 500);
  }
  // The harness adds the demo company's vehicles. The total then comes to kDemoVehicleCount plus
  // the 1000 generated in the two passes, all under the demo contact number.
  ServiceHarness harness(OnFile(file));
  const Json listed = harness.call("/car/list", {{"token", harness.demoToken()},
                                                 {"register_contact_number", devservice::kDemoContactNumber},
                                                 {"sort_by", "seat_priority"},
                                                 {"page_no", "2"},
                                                 {"page_size", "1000"}});
  ASSERT_TRUE(Succeeds(listed));
  EXPECT_EQ(listed["result"]["total_results"], devservice::kDemoVehicleCount + 1000);
  // Page 2 of size 1000 holds only the rows past the first thousand, which is kDemoVehicleCount
  // rows. The expected 30 therefore matches only when that constant is 30.
  EXPECT_EQ(listed["result"]["car_lists"].size(), 30u);
}

}  // namespace
}  // namespace devtest
