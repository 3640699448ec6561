// The account and vehicle calls end to end against vandrel-devservice on a free port.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>

#include "Korvane/AccountCalls.h"
#include "Korvane/CallLayer.h"
#include "Korvane/Codec.h"
#include "Korvane/DateTime.h"
#include "Korvane/Deployment.h"
#include "Korvane/VehicleCalls.h"
#include "support/DevServiceProcess.h"
#include "support/LogFile.h"

namespace Korvane {
namespace {

using testsupport::DevServiceProcess;

// Fixture for tests that each run against their own development service. SetUp and TearDown both
// clear the session and current cars, so nothing from a previous test leaks in. The helpers below
// need a signed-in session, because Company() is null until Verify succeeds.
class ServiceCalls : public ::testing::Test {
 protected:
  // Points the client's global base URL at this fixture's service. This works because `service` is
  // a member and was started before SetUp runs.
  void SetUp() override {
    SetApiBaseUrl(service.baseUrl());
    SetCompany(nullptr);
    SetCurrentCars(nullptr);
  }
  // Puts the client's globals back: SetClock gets an empty value, which drops any fixed clock a
  // test installed. The session and car list are cleared, and the base URL goes back to
  // kDefaultServiceUrl, so later tests start from the defaults.
  void TearDown() override {
    SetClock({});
    SetCompany(nullptr);
    SetCurrentCars(nullptr);
    SetApiBaseUrl(kDefaultServiceUrl);
  }
  // A failed ASSERT here only returns from this helper, so the calling test goes on. Its later
  // steps then fail on the missing session.
  void SignInDemo() {
    const TMYResult r = Verify(VerifyMode::User, DevServiceProcess::kDemoLogin, DevServiceProcess::kDemoPassword);
    ASSERT_TRUE(r.success) << r.code << " " << r.message;
  }
  // The contact number that every vehicle call is keyed by. Company() must already hold a
  // signed-in record.
  std::string number() const { return Company()->register_contact_number; }
  // EXPECT rather than ASSERT, so a failed call still returns the (possibly empty) page. The page
  // is a shared_ptr so it can also be handed to SetCurrentCars.
  std::shared_ptr<TCars> FirstPage(int sort) {
    auto page = std::make_shared<TCars>();
    const TMYResult r = GetCarPage(number(), 1, sort, *page);
    EXPECT_TRUE(r.success) << r.code << " " << r.message;
    return page;
  }
  // A locate_status of exactly "1" counts as opened; any other text, including empty, counts as
  // closed. Returns the first match in list order, or null. Requires cars.cars to hold a list.
  CarPtr FirstWithStatus(const TCars& cars, bool opened) {
    for (const CarPtr& car : *cars.cars) {
      if ((car->locate_status == "1") == opened) return car;
    }
    return nullptr;
  }

  // Members are constructed in declaration order, so the service is up before `log` and before
  // SetUp reads baseUrl().
  DevServiceProcess service;
  testsupport::ScopedLogFolder log;
};

// A refused sign-in must leave the very same shared record (pointer equality, not just equal
// fields), and neither sign-in may write a log line.
TEST_F(ServiceCalls, SignInFillsTheSessionRecord) {
  SignInDemo();
  const auto company = Company();
  EXPECT_EQ(company->register_contact_number, DevServiceProcess::kDemoContact);
  EXPECT_FALSE(company->company_name.empty());
  EXPECT_FALSE(company->token.empty());
  EXPECT_GT(company->account_balance, 0.0);
  EXPECT_TRUE(company->membership_valid);
  EXPECT_EQ(company->login_name, "demo");

  const TMYResult wrong = Verify(VerifyMode::User, "demo", "wrong password");
  EXPECT_FALSE(wrong.success);
  EXPECT_FALSE(wrong.code.empty());
  EXPECT_EQ(Company(), company) << "a refusal keeps the session";
  EXPECT_TRUE(log.lines().empty());
}

// An Access session with empty credentials has an empty login name, yet it is enough to request a
// captcha and register. The captcha is read back from the service's dev endpoint.
TEST_F(ServiceCalls, RegistersANewCompanyThroughAnAccessSession) {
  ASSERT_TRUE(Verify(VerifyMode::Access, "", "").success);
  EXPECT_EQ(Company()->login_name, "");
  const std::string mobile = "13912345670";
  const TMYResult sent = RequestCaptcha(mobile);
  ASSERT_TRUE(sent.success) << sent.code << " " << sent.message << sent.detail;
  const std::string code = service.dev("captcha", "contact_number=" + mobile)["captcha"];

  // Same inputs as the successful call below except the code, so that success can only come from
  // the right captcha.
  const TMYResult wrongCode = RegisterUser("newco_1", "s3cret&x=1", "新公司", mobile, "000000", "330100");
  EXPECT_FALSE(wrongCode.success);

  const TMYResult registered = RegisterUser("newco_1", "s3cret&x=1", "新公司", mobile, code, "330100");
  ASSERT_TRUE(registered.success) << registered.code << " " << registered.message << registered.detail;

  const TMYResult duplicate = RegisterUser("newco_1", "s3cret&x=1", "新公司", mobile, code, "330100");
  EXPECT_FALSE(duplicate.success);
  // The test expects the refusal's detail to hold a blank line ("\r\n\r\n").
  EXPECT_NE(duplicate.detail.find("\r\n\r\n"), std::string::npos) << "refusals name their fields";

  // Before dev activation the new account is refused with code 622; after activation the same
  // credentials sign in.
  const TMYResult inactive = Verify(VerifyMode::User, "newco_1", "s3cret&x=1");
  EXPECT_EQ(inactive.code, "622");
  service.dev("activate", "login_name=newco_1");
  const TMYResult signedIn = Verify(VerifyMode::User, "newco_1", "s3cret&x=1");
  ASSERT_TRUE(signedIn.success) << signedIn.code << " " << signedIn.message;
  EXPECT_EQ(Company()->register_contact_number, mobile);
  // The password contains "&" and "=", so an exact match shows the form encoding did not split the
  // field.
  EXPECT_EQ(Company()->password, "s3cret&x=1");

  // A brand-new company lists nothing: a total of 0, and the car list either absent or empty.
  TCars none;
  ASSERT_TRUE(GetCarPage(mobile, 1, 0, none).success);
  EXPECT_EQ(none.total_results, 0);
  EXPECT_FALSE(none.cars && !none.cars->empty());
}

TEST_F(ServiceCalls, ListsInEachSortOrder) {
  SignInDemo();
  const auto company = Company();
  for (int sort : {0, 1, 2}) {
    SCOPED_TRACE(sort);
    const auto page = FirstPage(sort);
    ASSERT_TRUE(page->cars);
    // Size equals total only because the demo fleet fits in one page; the several-page test shows
    // a first page stops at 999.
    EXPECT_EQ(static_cast<int>(page->cars->size()), page->total_results);
    EXPECT_GE(page->total_results, 20);
    if (sort == 1) {
      EXPECT_NE(page->cars->front()->location.find(company->current_city), std::string::npos)
          << page->cars->front()->location;
    }
  }
  // The seat-city order puts vehicles of the seat city first; the location order those of the
  // current city, and the two cities differ for the demo company.
  const auto bySeat = FirstPage(2), byLocation = FirstPage(1);
  EXPECT_NE(bySeat->cars->front()->plate_number, byLocation->cars->front()->plate_number);
}

// The driver ID "50%&=off" mixes a percent sign with form separators. SaveCar mode 1 adds a
// vehicle and mode 2 edits it; a second add with the same plate is refused.
TEST_F(ServiceCalls, AddsEditsAndDeletesAVehicle) {
  SignInDemo();
  TCar car;
  car.register_contact_number = number();
  car.plate_number = "浙Z9X8Y7";
  car.locate_number = "13700001111";
  car.driver_name = "测试司机";
  car.driver_gender = "男";
  car.driver_id_number = "50%&=off";
  car.model_1 = "CM1_03";
  car.model_2 = "CM2_04";
  car.length = "9.6";
  car.tonnage = "30";
  car.expected_flow = "330100,320100";  // the editor sends area codes
  car.description = "常跑 长三角";
  const TMYResult added = SaveCar(car, 1);
  ASSERT_TRUE(added.success) << added.code << " " << added.message << added.detail;

  const TMYResult again = SaveCar(car, 1);
  EXPECT_FALSE(again.success);
  EXPECT_NE(again.detail.find("\r\n\r\n"), std::string::npos);

  auto page = FirstPage(0);
  auto it = std::find_if(page->cars->begin(), page->cars->end(),
                         [](const CarPtr& c) { return c->plate_number == "浙Z9X8Y7"; });
  ASSERT_NE(it, page->cars->end()) << "the list still reads with a % inside a vehicle's text";
  EXPECT_EQ((*it)->driver_id_number, "50%&=off");
  EXPECT_EQ((*it)->description, "常跑 长三角");
  EXPECT_EQ((*it)->model_1, "CM1_03");
  EXPECT_FALSE((*it)->expected_flow.empty());

  car.driver_name = "新司机";
  const TMYResult edited = SaveCar(car, 2);
  ASSERT_TRUE(edited.success) << edited.code << " " << edited.message << edited.detail;
  page = FirstPage(0);
  it = std::find_if(page->cars->begin(), page->cars->end(),
                    [](const CarPtr& c) { return c->plate_number == "浙Z9X8Y7"; });
  ASSERT_NE(it, page->cars->end());
  EXPECT_EQ((*it)->driver_name, "新司机");

  // `before` is taken from the list after the edit, so a delete must lower the total by exactly
  // one. Deleting the same plate again fails.
  const int before = page->total_results;
  ASSERT_TRUE(DeleteCar(number(), "浙Z9X8Y7").success);
  page = FirstPage(0);
  EXPECT_EQ(page->total_results, before - 1);
  EXPECT_FALSE(DeleteCar(number(), "浙Z9X8Y7").success);
}

// The service keeps a vehicle's texts as they were sent; one that looks URL-encoded must not
// keep the fleet from loading. Each text is listed on its own, then the vehicle is deleted.
TEST_F(ServiceCalls, AVehicleTextThatLooksUrlEncodedDoesNotStopTheList) {
  // Every iteration reuses one plate, so the delete at the end of the loop is what lets the next
  // add succeed instead of being refused as a duplicate. An ASSERT failure stops the remaining
  // texts.
  SignInDemo();
  for (const std::string text : {"11%22x", "%5C", "%0A", "%FF", "50%"}) {
    SCOPED_TRACE(text);
    TCar car;
    car.register_contact_number = number();
    car.plate_number = "浙Z5X6Y7";
    car.locate_number = "13700002222";
    car.driver_id_number = text;
    const TMYResult added = SaveCar(car, 1);
    ASSERT_TRUE(added.success) << added.code << " " << added.message << added.detail;

    TCars page;
    const TMYResult listed = GetCarPage(number(), 1, 0, page);
    EXPECT_TRUE(listed.success) << listed.code << " " << listed.message;
    EXPECT_TRUE(page.cars);
    if (page.cars) {
      EXPECT_EQ(static_cast<int>(page.cars->size()), page.total_results);
      const auto it = std::find_if(page.cars->begin(), page.cars->end(),
                                   [](const CarPtr& c) { return c->plate_number == "浙Z5X6Y7"; });
      ASSERT_NE(it, page.cars->end());
      EXPECT_EQ((*it)->driver_id_number, text);
    }
    // The next text is listed without this one.
    ASSERT_TRUE(DeleteCar(number(), car.plate_number).success);
  }
}

// The clock is frozen so located_time can be compared with FormatDateTime(now).
// SetCurrentCars(page) lets LocateCar update the CarPtr inside this page, which is why `opened`
// itself changes.
TEST_F(ServiceCalls, LocatesAnOpenedVehicleAndChargesForIt) {
  SignInDemo();
  const auto page = FirstPage(0);
  SetCurrentCars(page);
  const CarPtr opened = FirstWithStatus(*page, true);
  const CarPtr closed = FirstWithStatus(*page, false);
  ASSERT_TRUE(opened && closed);
  const auto now = std::chrono::system_clock::now();
  SetClock([now] { return now; });
  const double balance = Company()->account_balance;

  const TMYResult located = LocateCar(number(), opened->plate_number);
  ASSERT_TRUE(located.success) << located.code << " " << located.message;
  EXPECT_FALSE(located.detail.empty());
  EXPECT_EQ(opened->location, located.detail);
  EXPECT_EQ(opened->located_time, FormatDateTime(now));
  // One successful locate costs 0.2: a balance B becomes B - 0.2. The 1e-9 tolerance absorbs
  // floating-point error. The refused request on the closed vehicle (604) must leave it there.
  EXPECT_NEAR(Company()->account_balance, balance - 0.2, 1e-9);

  const TMYResult refused = LocateCar(number(), closed->plate_number);
  EXPECT_EQ(refused.code, "604");
  EXPECT_NEAR(Company()->account_balance, balance - 0.2, 1e-9);
}

TEST_F(ServiceCalls, OpensLocatingUntilTheDriverAnswers) {
  SignInDemo();
  const auto page = FirstPage(0);
  const CarPtr opened = FirstWithStatus(*page, true);
  const CarPtr closed = FirstWithStatus(*page, false);
  ASSERT_TRUE(opened && closed);
  // The service's clock stands at noon of the next day, so that the minutes it is moved on
  // below never cross midnight, where the daily count of requests starts again.
  std::tm noon{};
  const std::time_t today = std::time(nullptr);
  localtime_r(&today, &noon);
  // tm_mday may pass the month's end; mktime normalises it, e.g. 31 January + 1 becomes 1
  // February. With tm_isdst = -1, mktime works out daylight saving itself.
  noon.tm_mday += 1;
  noon.tm_hour = 12;
  noon.tm_min = 0;
  noon.tm_sec = 0;
  noon.tm_isdst = -1;
  const std::time_t at = std::mktime(&noon);
  // Service and client are set to the same instant, so the client's time stamps stay within the
  // service's allowed skew (see the 102 test).
  service.dev("clock", "freeze=" + std::to_string(at));
  auto clientNow = std::chrono::system_clock::from_time_t(at);
  SetClock([clientNow] { return clientNow; });

  int times = 0;
  // An already opened vehicle answers 206 and sets the counter to -1. A closed one first succeeds
  // with 1, and an immediate repeat gets 213.
  EXPECT_EQ(OpenLocate(number(), opened->plate_number, times).code, "206");
  EXPECT_EQ(times, -1);

  TMYResult r = OpenLocate(number(), closed->plate_number, times);
  ASSERT_TRUE(r.success) << r.code << " " << r.message;
  EXPECT_EQ(times, 1);
  EXPECT_EQ(OpenLocate(number(), closed->plate_number, times).code, "213");

  // Past the minute between requests, until the daily limit; the client's clock follows the
  // service's so that its time stamps stay valid.
  std::string code;
  // Each pass moves both clocks on 61 s, past the minute between requests. A success on pass i is
  // request i + 2, e.g. i = 0 gives 2 and i = 1 gives 3. The loop stops at 207 or after 5 passes.
  for (int i = 0; i < 5 && code != "207"; ++i) {
    service.dev("clock", "advance=61");
    clientNow += std::chrono::seconds(61);
    SetClock([clientNow] { return clientNow; });
    r = OpenLocate(number(), closed->plate_number, times);
    code = r.success ? "" : r.code;
    if (r.success) {
      EXPECT_EQ(times, i + 2);
    }
  }
  EXPECT_EQ(code, "207");

  // Seeded with 42 so that a status left unwritten still shows up. The plate is URL-encoded for
  // the dev query because it holds non-ASCII text.
  int status = 42;
  ASSERT_TRUE(GetLocateStatus(number(), closed->plate_number, status).success);
  EXPECT_NE(status, 1);
  service.dev("authorise", "plate_number=" + UrlEncode(closed->plate_number));
  ASSERT_TRUE(GetLocateStatus(number(), closed->plate_number, status).success);
  EXPECT_EQ(status, 1);
}

// A clock 11 minutes ahead is refused with 102, while one 9 minutes behind is accepted.
TEST_F(ServiceCalls, AClockElevenMinutesOffIsRefusedWith102) {
  const auto off = std::chrono::system_clock::now() + std::chrono::minutes(11);
  SetClock([off] { return off; });
  const TMYResult r = Verify(VerifyMode::User, DevServiceProcess::kDemoLogin, DevServiceProcess::kDemoPassword);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.code, "102");
  const auto nearly = std::chrono::system_clock::now() - std::chrono::minutes(9);
  SetClock([nearly] { return nearly; });
  EXPECT_TRUE(Verify(VerifyMode::User, DevServiceProcess::kDemoLogin, DevServiceProcess::kDemoPassword).success);
}

// A second service seeded with at least 2100 vehicles. The first page stops at 999 and
// LoadMorePages appends the rest. After sorting the plates, adjacent_find finding no equal
// neighbours shows that no vehicle came twice.
TEST_F(ServiceCalls, LoadsAFleetOfSeveralPages) {
  DevServiceProcess big({"--seed-fleet", "2100"});
  SetApiBaseUrl(big.baseUrl());
  SignInDemo();
  TCars cars;
  ASSERT_TRUE(GetCarPage(number(), 1, 0, cars).success);
  EXPECT_EQ(cars.cars->size(), 999u);
  LoadMorePages(number(), cars, 0);
  EXPECT_EQ(static_cast<int>(cars.cars->size()), cars.total_results);
  EXPECT_GE(cars.total_results, 2100);
  std::vector<std::string> plates;
  for (const CarPtr& car : *cars.cars) plates.push_back(car->plate_number);
  std::sort(plates.begin(), plates.end());
  EXPECT_EQ(std::adjacent_find(plates.begin(), plates.end()), plates.end()) << "pages do not overlap";
}

}  // namespace
}  // namespace Korvane
