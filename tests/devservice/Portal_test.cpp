// The portal pages the client opens and the update files it fetches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "Korvane/Codec.h"
#include "ServiceHarness.h"
#include "devservice/Seed.h"

namespace devtest {
namespace {

namespace fs = std::filesystem;

// kContact is copied once from the demo constant so that every request in this file sends the same
// registered contact number.
const std::string kContact = devservice::kDemoContactNumber;

class Portal : public ::testing::Test {
 protected:
  // SetUp runs after the harness member is built, so the demo token is ready before any test body
  // calls page().
  void SetUp() override { token = harness.demoToken(); }
  // The query argument is appended right after the token, so it must begin with "&" or be empty.
  // An empty query opens the home page.
  Reply page(const std::string& query) const { return harness.raw("GET", "/user/login_by_api?token=" + token + query); }
  // Returns the text between the first "<h1>" and the first "</h1>". For "<h1>ab</h1>", start is 0
  // and end is 6, so substr(4, 2) gives "ab". It returns an empty string when either tag is
  // missing.
  static std::string title(const std::string& html) {
    const std::size_t start = html.find("<h1>");
    const std::size_t end = html.find("</h1>");
    if (start == std::string::npos || end == std::string::npos) return std::string();
    return html.substr(start + 4, end - start - 4);
  }
  // Asks for a page size of 999 so that every demo vehicle comes back in a single list.
  Json cars() const {
    return harness.call("/car/list", {{"token", token},
                                      {"register_contact_number", kContact},
                                      {"sort_by", "used_priority"},
                                      {"page_no", "1"},
                                      {"page_size", "999"}})["result"]["car_lists"];
  }

  ServiceHarness harness;
  std::string token;
};

TEST_F(Portal, EveryPageNameOfTheClientHasAChinesePage) {
  const std::vector<std::pair<std::string, std::string>> pages = {
      {"user_info_edit", "修改信息"},     {"password_change", "修改密码"},      {"account_consume_logs", "消费记录"},
      {"account_pay", "账户充值"},        {"account_buy_packages", "购买套餐"}, {"account_rebates", "积分兑换"},
      {"cars_filter", "找车运货"},        {"cars_filter_public", "网上车库"},   {"new_insurance", "货运保险"},
      {"portal_activity", "优惠活动"},    {"contact_us", "联系客服"},           {"cars_orbit_view", "车辆历史轨迹"},
      {"services_verify", "司机证件核查"}};
  // The page name is attached to each failure message, so a failing entry is reported by name
  // rather than by its position in the list.
  for (const auto& [name, expected] : pages) {
    const Reply reply = page("&url_for=" + name);
    EXPECT_EQ(reply.status, 200) << name;
    EXPECT_EQ(reply.content_type, "text/html; charset=utf-8") << name;
    EXPECT_EQ(title(reply.body), expected) << name;
  }
  // With no url_for, the service returns the home page, which must show the demo company name.
  const Reply home = page("");
  EXPECT_EQ(home.status, 200);
  EXPECT_NE(home.body.find(devservice::kDemoCompanyName), std::string::npos);
  // An unknown page name gets 404, not the home page.
  EXPECT_EQ(page("&url_for=no_such_page").status, 404);
}

TEST_F(Portal, TheSignInAddressNeedsACompanyToken) {
  // A token that the service never issued is refused with 403.
  EXPECT_EQ(harness.raw("GET", "/user/login_by_api?token=nothing&url_for=contact_us").status, 403);
  // An access token comes from verify_for=access and belongs to no company, so the portal also
  // refuses it with 403.
  const Json access = harness.call("/user/verify", {{"verify_for", "access"}});
  const std::string accessToken = access["result"]["token"];
  EXPECT_EQ(harness.raw("GET", "/user/login_by_api?token=" + accessToken).status, 403);
}

TEST_F(Portal, TheHistoryTrackShowsTheRecordedPositionsInOrder) {
  std::string plate;
  // Keeps the last vehicle whose locate_status is "1", which is a vehicle that can be located.
  for (const Json& car : cars()) {
    if (car["locate_status"] == "1") plate = car["plate_number"];
  }
  ASSERT_FALSE(plate.empty());
  std::vector<std::string> locations;
  for (int i = 0; i < 3; ++i) {
    // The service clock moves 7200 seconds before each locate, so the three points get times two
    // hours apart, as the expected stamps below show.
    harness.service().clock().advance(7200);
    const Json located =
        harness.call("/car/locate", {{"token", token}, {"register_contact_number", kContact}, {"plate_number", plate}});
    ASSERT_TRUE(Succeeds(located));
    locations.push_back(located["result"]["location"]);
  }
  // The plate is URL-encoded because it can contain characters that are not ASCII.
  const Reply reply = page("&url_for=cars_orbit_view&client_for_windows=1&plate_number=" + Korvane::UrlEncode(plate));
  ASSERT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.find(plate), std::string::npos);
  // The three new points close the table, each with its time.
  const std::vector<std::string> times = {"2024-05-14 12:00:00", "2024-05-14 14:00:00", "2024-05-14 16:00:00"};
  // The search starts at the track table, and each later find starts where the one before it
  // matched. This enforces that the times and locations appear in this order.
  std::size_t at = reply.body.find("<table class=\"track\">");
  ASSERT_NE(at, std::string::npos);
  for (std::size_t i = 0; i < 3; ++i) {
    at = reply.body.find(times[i], at);
    ASSERT_NE(at, std::string::npos) << times[i];
    at = reply.body.find(locations[i], at);
    ASSERT_NE(at, std::string::npos) << locations[i];
  }
  // No "<tr>" after the last matched location means the three new points are the final rows of the
  // table.
  EXPECT_EQ(reply.body.find("<tr>", at), std::string::npos) << "no row after the newest point";
}

TEST_F(Portal, VehiclePagesEscapeWhatTheyEcho) {
  // The plate parameter carries URL-encoded angle brackets. The page must echo them as HTML
  // entities and must never contain a literal script tag.
  const Reply reply = page("&url_for=cars_orbit_view&plate_number=%3Cscript%3Ex");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body.find("<script>"), std::string::npos);
  EXPECT_NE(reply.body.find("&lt;script&gt;x"), std::string::npos);
}

TEST_F(Portal, TheDocumentCheckShowsTheDriver) {
  // Uses the first vehicle of the demo list, so this test depends on the demo seed having at least
  // one vehicle.
  const Json car = cars()[0];
  const Reply reply = page("&url_for=services_verify&client_for_windows=1&plate_number=" +
                           Korvane::UrlEncode(car["plate_number"].get<std::string>()));
  ASSERT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.find(car["driver_name"].get<std::string>()), std::string::npos);
}

TEST_F(Portal, PasswordResetAndActivationPages) {
  // These pages are reached without a token.
  const Reply reset = harness.raw("GET", "/password/reset/step1");
  EXPECT_EQ(reset.status, 200);
  EXPECT_EQ(title(reset.body), "找回密码");
  const Reply activation = harness.raw("GET", "/v2/");
  EXPECT_EQ(activation.status, 200);
  EXPECT_NE(activation.body.find("id=\"login\""), std::string::npos);
}

TEST_F(Portal, TheActivationFormActivatesWithTheRightPassword) {
  const Json access = harness.call("/user/verify", {{"verify_for", "access"}});
  const std::string accessToken = access["result"]["token"];
  // Registration needs a captcha sent to the contact number. The code is then read back from the
  // /dev/captcha endpoint rather than from a message.
  ASSERT_TRUE(
      Succeeds(harness.call("/user/captcha", {{"token", accessToken}, {"register_contact_number", "13322223333"}})));
  const Json code = Envelope(harness.raw("GET", "/dev/captcha?contact_number=13322223333"), false);
  ASSERT_TRUE(Succeeds(harness.call("/user/register", {{"token", accessToken},
                                                       {"username", "web_user"},
                                                       {"password", "secret99"},
                                                       {"company", "网页物流"},
                                                       {"contact_number", "13322223333"},
                                                       {"captcha", code["result"]["captcha"]},
                                                       {"seat", "110000"}})));
  // A wrong password on the activation form is refused with 403 before the right one is accepted.
  EXPECT_EQ(harness.raw("POST", "/v2/activate", "login_name=web_user&password=wrong").status, 403);
  EXPECT_EQ(harness.raw("POST", "/v2/activate", "login_name=web_user&password=secret99").status, 200);
  const Json signedIn =
      harness.call("/user/verify", {{"verify_for", "user"}, {"login_name", "web_user"}, {"password", "secret99"}});
  ASSERT_TRUE(Succeeds(signedIn));
  // The seat value given at registration is expected back as a city name when the user signs in.
  EXPECT_EQ(signedIn["result"]["seat_city"], "北京市");
}

// Serves a temporary update folder that has a sibling "secret" folder. The sibling lets the test
// check that a request cannot reach files outside the update folder.
class UpdateFiles : public ::testing::Test {
 protected:
  UpdateFiles() {
    std::random_device random;
    folder = fs::temp_directory_path() / ("devservice-update-" + std::to_string(random()));
    fs::create_directories(folder / "update");
    fs::create_directories(folder / "secret");
    // Builds a 10240-byte (256 × 40) binary body, so the test also checks that a larger file is
    // sent whole and unchanged.
    for (int i = 0; i < 256 * 40; ++i) executable += static_cast<char>(i % 251);
    // Each ofstream is a temporary that is flushed and closed at the end of its statement, so the
    // files are complete before the harness starts.
    std::ofstream(folder / "update" / "vandrel.exe", std::ios::binary) << executable;
    std::ofstream(folder / "update" / "vandrel.inf") << "[Vandrel]\nversion=5.2.1.13\n";
    std::ofstream(folder / "secret" / "key.txt") << "private";
    devservice::ServiceOptions options;
    options.update_dir = (folder / "update").string();
    // Only update_dir is set; the other options keep their defaults.
    harness = std::make_unique<ServiceHarness>(options, false);
  }
  ~UpdateFiles() override {
    // The harness is reset before the folder is removed, so the service stops before its files
    // disappear.
    harness.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  fs::path folder;
  std::string executable;
  std::unique_ptr<ServiceHarness> harness;
};

TEST_F(UpdateFiles, ServesTheFolderUnderClientUpdate) {
  const Reply exe = harness->raw("GET", "/client/update/vandrel.exe");
  EXPECT_EQ(exe.status, 200);
  EXPECT_EQ(exe.body, executable);
  const Reply inf = harness->raw("GET", "/client/update/vandrel.inf");
  EXPECT_EQ(inf.status, 200);
  EXPECT_EQ(inf.body, "[Vandrel]\nversion=5.2.1.13\n");
  EXPECT_EQ(harness->raw("GET", "/client/update/missing.exe").status, 404);
  // A path that climbs out of the update folder must not return the sibling file: the status must
  // not be 200, and the body must not contain the file's text.
  const Reply outside = harness->raw("GET", "/client/update/../secret/key.txt");
  EXPECT_NE(outside.status, 200);
  EXPECT_EQ(outside.body.find("private"), std::string::npos);
}

TEST(UpdateFilesAbsent, WithoutAFolderNothingIsServed) {
  // With default options update_dir is empty, so update requests get 404 with error code "113" in
  // a plain envelope.
  ServiceHarness harness(devservice::ServiceOptions{}, false);
  const Reply reply = harness.raw("GET", "/client/update/vandrel.inf");
  EXPECT_EQ(reply.status, 404);
  EXPECT_TRUE(FailsWith(Envelope(reply, false), "113"));
}

}  // namespace
}  // namespace devtest
