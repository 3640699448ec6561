// A company sees and changes only its own vehicles.
#include <gtest/gtest.h>

#include "Korvane/Codec.h"
#include "ServiceHarness.h"
#include "devservice/Seed.h"

namespace devtest {
namespace {

// Two companies share one ServiceHarness: the seeded demo company and a new one holding a single
// vehicle, 苏E77777. The tests check that each company sees and changes only its own vehicles. A
// call with the other company's token but the demo contact number fails with 111. A demo plate
// named under the other company's own contact fails with 201 and leaves the vehicle and the
// balance as they were. Vehicle pages show only a not-found text, a plate registers once across
// companies, and a bad or empty token fails with 105.
const std::string kDemo = devservice::kDemoContactNumber;
const std::string kOther = "13700001234";

class CompanyIsolation : public ::testing::Test {
 protected:
  void SetUp() override {
    demoToken = harness.demoToken();
    // The second company gets its own token; its one vehicle is added below so the lists can tell
    // the two companies apart.
    otherToken = harness.newCompany("other_fleet", kOther);
    const Json cars = list(demoToken, kDemo)["result"]["car_lists"];
    for (const Json& car : cars) {
      // A vehicle with opened locating is taken so that a locate on it can succeed for its own
      // company.
      if (car["locate_status"] == "1") demoPlate = car["plate_number"];
    }
    ASSERT_FALSE(demoPlate.empty());
    ASSERT_TRUE(Succeeds(harness.call("/car/add", {{"token", otherToken},
                                                   {"register_contact_number", kOther},
                                                   {"plate_number", "苏E77777"},
                                                   {"locate_number", "13977777777"}})));
  }
  Json list(const std::string& token, const std::string& contact) const {
    return harness.call("/car/list", {{"token", token},
                                      {"register_contact_number", contact},
                                      {"sort_by", "used_priority"},
                                      {"page_no", "1"},
                                      {"page_size", "999"}});
  }
  Pairs plateCall(const std::string& token, const std::string& contact, const std::string& plate) const {
    return {{"token", token}, {"register_contact_number", contact}, {"plate_number", plate}};
  }

  ServiceHarness harness;
  std::string demoToken;
  std::string otherToken;
  std::string demoPlate;
};

TEST_F(CompanyIsolation, EachListHoldsOnlyTheCompanysVehicles) {
  const Json other = list(otherToken, kOther);
  ASSERT_TRUE(Succeeds(other));
  EXPECT_EQ(other["result"]["total_results"], 1);
  EXPECT_EQ(other["result"]["car_lists"][0]["plate_number"], "苏E77777");
  const Json demo = list(demoToken, kDemo);
  EXPECT_EQ(demo["result"]["total_results"], devservice::kDemoVehicleCount);
  for (const Json& car : demo["result"]["car_lists"]) EXPECT_NE(car["plate_number"], "苏E77777");
}

TEST_F(CompanyIsolation, AnotherCompanysContactNumberIsRefused) {
  const std::vector<std::string> paths = {"/car/locate", "/car/open_locate", "/car/get_locate_status", "/car/delete"};
  for (const std::string& path : paths) {
    // The token belongs to the other company while the contact number is the demo's, and that
    // mismatch is refused with 111 on every plate call.
    EXPECT_TRUE(FailsWith(harness.call(path, plateCall(otherToken, kDemo, demoPlate)), "111")) << path;
  }
  // Listing and adding under the demo contact with the other token are refused the same way.
  EXPECT_TRUE(FailsWith(list(otherToken, kDemo), "111"));
  EXPECT_TRUE(FailsWith(harness.call("/car/add", {{"token", otherToken},
                                                  {"register_contact_number", kDemo},
                                                  {"plate_number", "苏E88888"},
                                                  {"locate_number", "13988888888"}}),
                        "111"));
}

TEST_F(CompanyIsolation, AnotherCompanysPlateIsNotFoundAndStaysUnchanged) {
  const std::vector<std::string> paths = {"/car/locate", "/car/open_locate", "/car/get_locate_status", "/car/delete"};
  for (const std::string& path : paths) {
    // Here the token and contact agree, so the demo plate is simply not found among the other
    // company's vehicles: 201.
    EXPECT_TRUE(FailsWith(harness.call(path, plateCall(otherToken, kOther, demoPlate)), "201")) << path;
  }
  EXPECT_TRUE(FailsWith(harness.call("/car/edit", {{"token", otherToken},
                                                   {"register_contact_number", kOther},
                                                   {"plate_number", demoPlate},
                                                   {"locate_number", "13966666666"},
                                                   {"driver_name", "冒名"}}),
                        "201"));
  // The demo vehicle kept its data, and the other company paid nothing for it.
  bool found = false;
  const Json demo = list(demoToken, kDemo);
  for (const Json& car : demo["result"]["car_lists"]) {
    if (car["plate_number"] != demoPlate) continue;
    found = true;
    // The refused edit must not have written its driver name.
    EXPECT_NE(car["driver_name"], "冒名");
  }
  EXPECT_TRUE(found);
  const Json signedIn =
      harness.call("/user/verify", {{"verify_for", "user"}, {"login_name", "other_fleet"}, {"password", "secret99"}});
  // The other company's balance stays at 10.0 after all the refused calls, so nothing was charged
  // to it.
  EXPECT_DOUBLE_EQ(signedIn["result"]["account_balance"].get<double>(), 10.0);
}

TEST_F(CompanyIsolation, VehiclePagesShowNothingOfAnotherCompanysVehicle) {
  const Json located = harness.call("/car/locate", plateCall(demoToken, kDemo, demoPlate));
  ASSERT_TRUE(Succeeds(located));
  // This position text is searched for in the pages: it must appear for the owner and be absent
  // for the other company.
  const std::string location = located["result"]["location"];
  const auto page = [&](const std::string& token, const std::string& name) {
    // Pages are reached with a GET carrying the token in the query; the plate is URL-encoded
    // because it holds CJK characters.
    return harness.raw("GET", "/user/login_by_api?token=" + token + "&url_for=" + name +
                                  "&client_for_windows=1&plate_number=" + Korvane::UrlEncode(demoPlate));
  };
  ASSERT_NE(page(demoToken, "cars_orbit_view").body.find(location), std::string::npos);
  for (const std::string name : {"cars_orbit_view", "services_verify"}) {
    const Reply other = page(otherToken, name);
    // The other company gets status 200 with a not-found text rather than an error status.
    EXPECT_EQ(other.status, 200) << name;
    EXPECT_NE(other.body.find("未找到车辆"), std::string::npos) << name;
    EXPECT_EQ(other.body.find(location), std::string::npos) << name;
  }
}

TEST_F(CompanyIsolation, APlateIsRegisteredOnceAcrossCompanies) {
  const Json answer = harness.call("/car/add", {{"token", otherToken},
                                                {"register_contact_number", kOther},
                                                {"plate_number", demoPlate},
                                                {"locate_number", "13955555555"}});
  // 300 comes with per-field messages under error.validates; the plate message says the number is
  // already registered.
  ASSERT_TRUE(FailsWith(answer, "300"));
  EXPECT_EQ(answer["error"]["validates"]["plate_number"][0], "车牌号码已经注册");
}

TEST_F(CompanyIsolation, TokensAreCheckedBeforeAnything) {
  EXPECT_TRUE(FailsWith(harness.call("/car/list", {{"token", "0123456789abcdef0123456789abcdef"},
                                                   {"register_contact_number", kDemo},
                                                   {"sort_by", "used_priority"}}),
                        "105"));
  // An unknown token and an empty one both fail with 105.
  EXPECT_TRUE(FailsWith(harness.call("/car/delete", plateCall("", kDemo, demoPlate)), "105"));
  // The delete that carried the empty token left the demo list whole.
  EXPECT_EQ(list(demoToken, kDemo)["result"]["total_results"], devservice::kDemoVehicleCount);
}

}  // namespace
}  // namespace devtest
