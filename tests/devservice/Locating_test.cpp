// Locating now, opening locating (the SMS, its limits, the driver's reply) and its status.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "Korvane/Codec.h"
#include "ServiceHarness.h"
#include "devservice/AreaTable.h"
#include "devservice/Companies.h"
#include "devservice/Seed.h"
#include "devservice/Tracks.h"
#include "devservice/Vehicles.h"

namespace devtest {
namespace {

// Exercises the demo company's locating calls through one ServiceHarness per test. /car/locate
// charges and records a position, and /car/open_locate sends the driver an SMS, shown on the
// service console, and counts the day's requests. /dev/authorise stands for the driver's reply,
// and /car/get_locate_status reports the result. The Locating fixture picks one demo vehicle with
// locating opened and one without. It offers helpers that list, call by plate, read the balance in
// fen from storage and search the console. Time moves through the service clock's advance, and
// AutoAuthorisation reruns the fixture with a 30-second automatic authorisation.
const std::string kContact = devservice::kDemoContactNumber;

// A demo vehicle whose locating is opened, and one whose is not.
struct DemoPlates {
  std::string opened;
  std::string closed;
};

class Locating : public ::testing::Test {
 protected:
  // The options are forwarded to the harness, so subclasses can change how the service behaves.
  explicit Locating(devservice::ServiceOptions options = {}) : harness(std::move(options)) {}

  void SetUp() override {
    token = harness.demoToken();
    const Json cars = list()["result"]["car_lists"];
    for (const Json& car : cars) {
      const std::string status = car["locate_status"];
      // The first vehicle of each status in the used_priority list is kept, and the test cannot
      // run without one of each.
      if (status == "1" && plates.opened.empty()) plates.opened = car["plate_number"];
      if (status != "1" && plates.closed.empty()) plates.closed = car["plate_number"];
    }
    ASSERT_FALSE(plates.opened.empty());
    ASSERT_FALSE(plates.closed.empty());
  }

  Json list() const {
    return harness.call("/car/list", {{"token", token},
                                      {"register_contact_number", kContact},
                                      {"sort_by", "used_priority"},
                                      {"page_no", "1"},
                                      {"page_size", "999"}});
  }
  Json listed(const std::string& plate) const {
    const Json answer = list();
    for (const Json& car : answer["result"]["car_lists"]) {
      if (car["plate_number"] == plate) return car;
    }
    return Json();
  }
  Json plateCall(const std::string& path, const std::string& plate) const {
    return harness.call(path, {{"token", token}, {"register_contact_number", kContact}, {"plate_number", plate}});
  }
  int status(const std::string& plate) const {
    const Json answer = plateCall("/car/get_locate_status", plate);
    EXPECT_TRUE(Succeeds(answer));
    // Reads locate_status by JSON pointer, giving -1 when the answer lacks it.
    return answer.value("/result/locate_status"_json_pointer, -1);
  }
  Reply authorise(const std::string& plate, const std::string& company = "") const {
    std::string target = "/dev/authorise?plate_number=" + Korvane::UrlEncode(plate);
    // An empty company leaves the parameter out of the request.
    if (!company.empty()) target += "&company=" + company;
    return harness.raw("GET", target);
  }
  // Reads the balance in fen straight from storage, where the 199.8 shown in an answer is 19980.
  std::int64_t balanceFen() {
    return harness.service().storage().transact(
        [](devservice::Database& db) { return devservice::FindCompanyByContact(db, kContact)->balance_fen; });
  }
  bool consoleHas(const std::string& a, const std::string& b) const {
    for (const std::string& line : harness.service().console().lines()) {
      if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) return true;
    }
    return false;
  }

  ServiceHarness harness;
  std::string token;
  DemoPlates plates;
};

TEST_F(Locating, LocateChargesAndAnswersThePositionPlainly) {
  const Reply reply = harness.get(
      "/car/locate", {{"token", token}, {"register_contact_number", kContact}, {"plate_number", plates.opened}});
  // The plain answer starts with a brace, while open_locate and get_locate_status answers start
  // with its URL-encoded form %7B.
  ASSERT_EQ(reply.body.rfind("{", 0), 0u) << reply.body;
  const Json answer = Envelope(reply, false);
  ASSERT_TRUE(Succeeds(answer));
  // One locate costs 0.2, taking the demo balance from 200.00 to 199.80.
  EXPECT_DOUBLE_EQ(answer["result"]["account_balance"].get<double>(), 199.8);
  EXPECT_EQ(balanceFen(), 19980);
  const std::string location = answer["result"]["location"];
  const Json car = listed(plates.opened);
  EXPECT_EQ(car["location"], location);
  // The clock stands at 2024-05-14 10:00:00 when the test starts, so advancing 90 seconds gives
  // 10:01:30 below.
  EXPECT_EQ(car["located_time"], "2024-05-14 10:00:00");

  harness.service().clock().advance(90);
  const Json again = plateCall("/car/locate", plates.opened);
  ASSERT_TRUE(Succeeds(again));
  EXPECT_DOUBLE_EQ(again["result"]["account_balance"].get<double>(), 199.6);
  EXPECT_EQ(listed(plates.opened)["located_time"], "2024-05-14 10:01:30");
}

TEST_F(Locating, LocateRefusalsChargeNothing) {
  // A vehicle whose locating is not open fails with 604, and an unknown plate fails with 201.
  EXPECT_TRUE(FailsWith(plateCall("/car/locate", plates.closed), "604"));
  EXPECT_TRUE(FailsWith(plateCall("/car/locate", "浙Z99999"), "201"));
  harness.service().storage().transact([](devservice::Database& db) {
    devservice::SetBalance(db, devservice::FindCompanyByContact(db, kContact)->id, 19);
  });
  // 19 fen is below the 20 fen a locate costs, so it is refused with 605 and nothing is taken.
  EXPECT_TRUE(FailsWith(plateCall("/car/locate", plates.opened), "605"));
  EXPECT_EQ(balanceFen(), 19);
  harness.service().storage().transact([](devservice::Database& db) {
    devservice::SetBalance(db, devservice::FindCompanyByContact(db, kContact)->id, 20000);
  });
  // The demo membership runs one year.
  harness.service().clock().advance(366 * 24 * 3600);
  // The balance was restored first, so the refusal with 606 comes from the expired membership and
  // not from money.
  EXPECT_TRUE(FailsWith(plateCall("/car/locate", plates.opened), "606"));
  EXPECT_EQ(balanceFen(), 20000);
}

// Area names of "province,city" location texts.
std::map<std::string, const devservice::Area*> AreasByName() {
  std::map<std::string, const devservice::Area*> byName;
  // A later area with the same name would overwrite an earlier one; the area table test keeps
  // names unique.
  for (const devservice::Area& area : devservice::Areas()) byName[area.name] = &area;
  return byName;
}

TEST_F(Locating, EveryLocateMovesPlausiblyAndIsRecorded) {
  const auto byName = AreasByName();
  std::vector<const devservice::Area*> visited;
  for (int i = 0; i < 40; ++i) {
    harness.service().clock().advance(3600);
    const Json answer = plateCall("/car/locate", plates.opened);
    ASSERT_TRUE(Succeeds(answer));
    const std::string location = answer["result"]["location"];
    const std::size_t comma = location.find(',');
    ASSERT_NE(comma, std::string::npos) << location;
    const auto province = byName.find(location.substr(0, comma));
    const auto place = byName.find(location.substr(comma + 1));
    ASSERT_TRUE(province != byName.end() && province->second->isProvince()) << location;
    ASSERT_TRUE(place != byName.end() && place->second->isPlace()) << location;
    // The city part must belong to the province part of the same text.
    EXPECT_EQ(place->second->provinceCode(), province->second->code) << location;
    visited.push_back(place->second);
  }
  // Each step stays in the part of the country or heads for one of the destinations.
  const std::string flow = harness.service().storage().transact(
      [&](devservice::Database& db) { return devservice::FindVehicleByPlate(db, plates.opened)->data.expected_flow; });
  for (std::size_t i = 1; i < visited.size(); ++i) {
    // Two places count as the same region when their codes share the first digit, as 330200 and
    // 310000 do.
    const bool sameRegion = visited[i]->code[0] == visited[i - 1]->code[0];
    const bool destination =
        flow.find(visited[i]->code) != std::string::npos || flow.find(visited[i]->provinceCode()) != std::string::npos;
    EXPECT_TRUE(sameRegion || destination) << visited[i - 1]->name << " -> " << visited[i]->name;
  }
  // The track holds every locate, in order, after the seeded history.
  const auto track = harness.service().storage().transact([&](devservice::Database& db) {
    return devservice::TrackOf(db, devservice::FindVehicleByPlate(db, plates.opened)->id);
  });
  ASSERT_GE(track.size(), visited.size());
  for (std::size_t i = 0; i < visited.size(); ++i) {
    // The last visited.size() entries of the track must be the visited places, in order.
    EXPECT_EQ(track[track.size() - visited.size() + i].position_code, visited[i]->code);
  }
}

TEST_F(Locating, OpenLocateSendsTheSmsAndCountsTodaysRequests) {
  const Reply reply = harness.get(
      "/car/open_locate", {{"token", token}, {"register_contact_number", kContact}, {"plate_number", plates.closed}});
  // The second argument to Envelope marks the body as URL-encoded, as the leading %7B shows.
  ASSERT_EQ(reply.body.rfind("%7B", 0), 0u) << reply.body;
  const Json first = Envelope(reply, true);
  ASSERT_TRUE(Succeeds(first));
  EXPECT_EQ(first["result"]["request_times"], 1);
  const std::string mobile = listed(plates.closed)["locate_number"];
  // The SMS shows up as a console line holding both the driver's mobile and the plate.
  EXPECT_TRUE(consoleHas(mobile, plates.closed));

  // Within 60 seconds: too frequent; then the second and third of the day; then the limit.
  const std::vector<std::pair<std::time_t, std::string>> steps = {{30, "213"}, {29, "213"}, {1, "2"},
                                                                  {61, "3"},   {61, "207"}, {3600, "207"}};
  // Each wait is added to the clock since the previous request. After 30 and then 29 seconds,
  // within 60 of the first, the requests fail with 213. One more second makes 60, and the second
  // request of the day passes. 61 later the third passes, and after that 207 marks the daily limit
  // of three.
  for (const auto& [wait, expected] : steps) {
    harness.service().clock().advance(wait);
    const Json answer = plateCall("/car/open_locate", plates.closed);
    // Three-character expectations are error codes, and shorter ones are the expected request
    // count.
    if (expected.size() == 3) {
      EXPECT_TRUE(FailsWith(answer, expected)) << "after " << wait;
    } else {
      ASSERT_TRUE(Succeeds(answer)) << "after " << wait;
      EXPECT_EQ(answer["result"]["request_times"], std::stoi(expected));
    }
  }
  // A new day starts counting again.
  harness.service().clock().advance(24 * 3600);
  // A day later the count starts again from 1, and without the driver's reply locating stays
  // closed.
  const Json nextDay = plateCall("/car/open_locate", plates.closed);
  ASSERT_TRUE(Succeeds(nextDay));
  EXPECT_EQ(nextDay["result"]["request_times"], 1);
  EXPECT_EQ(status(plates.closed), 0);
}

TEST_F(Locating, TheDriversReplyOpensLocating) {
  ASSERT_TRUE(Succeeds(plateCall("/car/open_locate", plates.closed)));
  EXPECT_EQ(status(plates.closed), 0);
  EXPECT_TRUE(FailsWith(plateCall("/car/locate", plates.closed), "604"));
  // A reply naming another company is refused with 404 and changes nothing.
  EXPECT_EQ(authorise(plates.closed, "someone_else").status, 404);
  EXPECT_EQ(status(plates.closed), 0);
  EXPECT_EQ(authorise(plates.closed, kContact).status, 200);
  EXPECT_EQ(status(plates.closed), 1);
  EXPECT_EQ(listed(plates.closed)["locate_status"], "1");
  EXPECT_TRUE(Succeeds(plateCall("/car/locate", plates.closed)));
  harness.service().clock().advance(120);
  // With locating open, open_locate is refused with 206.
  EXPECT_TRUE(FailsWith(plateCall("/car/open_locate", plates.closed), "206"));
  EXPECT_EQ(authorise("浙Z99999").status, 404);
  // The demo login name is accepted as the company, as well as the contact number.
  EXPECT_EQ(authorise(plates.opened, devservice::kDemoLoginName).status, 200);
}

TEST_F(Locating, StatusIsAnIntegerInAUrlEncodedAnswer) {
  const Reply reply =
      harness.get("/car/get_locate_status",
                  {{"token", token}, {"register_contact_number", kContact}, {"plate_number", plates.opened}});
  ASSERT_EQ(reply.body.rfind("%7B", 0), 0u) << reply.body;
  const Json answer = Envelope(reply, true);
  ASSERT_TRUE(Succeeds(answer));
  // Unlike the string in the list, the status here is a JSON integer.
  EXPECT_TRUE(answer["result"]["locate_status"].is_number_integer());
  EXPECT_EQ(answer["result"]["locate_status"], 1);
  EXPECT_EQ(status(plates.closed), 0);
  EXPECT_TRUE(FailsWith(plateCall("/car/get_locate_status", "浙Z99999"), "201"));
}

devservice::ServiceOptions AutoAuthorise(int seconds) {
  devservice::ServiceOptions options;
  // The number of seconds after an open_locate at which the service authorises by itself.
  options.auto_authorise_seconds = seconds;
  return options;
}

class AutoAuthorisation : public Locating {
 protected:
  AutoAuthorisation() : Locating(AutoAuthorise(30)) {}
};

TEST_F(AutoAuthorisation, OpensLocatingWhenTheDelayHasPassed) {
  ASSERT_TRUE(Succeeds(plateCall("/car/open_locate", plates.closed)));
  // 29 seconds is still short of the delay, and the 30th opens locating and leaves a console line
  // with 自动.
  harness.service().clock().advance(29);
  EXPECT_EQ(status(plates.closed), 0);
  harness.service().clock().advance(1);
  EXPECT_EQ(status(plates.closed), 1);
  EXPECT_TRUE(consoleHas("自动", plates.closed));
}

TEST_F(AutoAuthorisation, TheBackgroundTickOpensItWithoutARequest) {
  ASSERT_TRUE(Succeeds(plateCall("/car/open_locate", plates.closed)));
  harness.service().clock().advance(30);
  // Nothing asks the service; its own tick must notice the due authorisation.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!consoleHas("自动", plates.closed) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(consoleHas("自动", plates.closed));
}

}  // namespace
}  // namespace devtest
