// The list answer is written as text without a JSON document; its bytes must be those the
// document form gives (nlohmann's dump with invalid UTF-8 replaced), for any texts a vehicle
// may hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ServiceHarness.h"
#include "devservice/AreaTable.h"
#include "devservice/Clock.h"
#include "devservice/Companies.h"
#include "devservice/JsonText.h"
#include "devservice/Vehicles.h"

namespace devtest {
namespace {

// Checks that devservice's direct JSON text writing produces byte for byte what nlohmann's dump
// gives with error_handler_t::replace. AppendJsonString covers strings, and JsonTextWriter covers
// objects, arrays and numbers. The comparison runs first on chosen odd texts, then on 200,000
// random byte strings, then on a small nested document. A fixture stores 23 vehicles whose every
// text field holds those odd texts, each positioned one second apart. It compares whole /car/list
// pages with a document built member by member from the same data in newest-first order. A last
// test shows that a page reflects a position written into storage and a delete made through the
// service.
std::string DumpLikeTheService(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The text in a form a failure message can show.
std::string AsciiDump(const std::string& text) {
  std::string shown;
  for (unsigned char byte : text) {
    char hex[4];
    // Two hex digits and a space need four bytes with the terminator.
    std::snprintf(hex, sizeof hex, "%02X ", byte);
    shown += hex;
  }
  return shown;
}

std::string Written(std::string_view text) {
  std::string out;
  devservice::AppendJsonString(out, text);
  return out;
}

// Texts that need care: quotes, backslashes, every control character, DEL, CJK and
// characters outside the BMP, empty, long, and bytes that are not well-formed UTF-8
// (stray continuation bytes, overlong forms, surrogates, code points above U+10FFFF,
// sequences cut short in the middle and at the end).
std::vector<std::string> OddTexts() {
  std::string controls;
  // Every byte from 0x00 to 0x1F is appended one by one, so the nul is kept.
  for (char c = 0; c < 0x20; ++c) controls += c;
  // Texts with an embedded nul are built with an explicit length so the nul stays in; there are 15
  // texts, a count the fixture's index arithmetic depends on.
  return {"",
          "say \"hi\"",
          "C:\\fleet\\\\\\",
          controls,
          "tab\there\nnew line\r\f\b\x7f",
          std::string("nul\0inside", 10),
          "浙江省,杭州市 全国",
          "𠀀 😀 \xF4\x8F\xBF\xBF",
          "</script> / &amp; 'single'",
          std::string(5000, 'x') + "长" + std::string(3000, '\\'),
          "\xFF\xFE stray \x80\xBF",
          "overlong \xC0\xAF \xE0\x80\xAF \xF0\x80\x80\xAF",
          "surrogate \xED\xA0\x80 high \xF4\x90\x80\x80 \xF5\x80",
          "cut \xE6\x97 short \xF0\x9F\x98 then text",
          "ends cut \xE6\x97"};
}

TEST(ListAnswerText, StringsAreWrittenAsTheDocumentDumpWritesThem) {
  for (const std::string& text : OddTexts()) {
    EXPECT_EQ(Written(text), DumpLikeTheService(Json(text))) << AsciiDump(text);
  }
}

// Random byte strings, weighted towards the bytes that start, continue or break UTF-8.
TEST(ListAnswerText, RandomBytesAreWrittenAsTheDocumentDumpWritesThem) {
  // A fixed seed makes every run draw the same strings, so a failure can be reproduced.
  std::mt19937 random(20261212);
  const unsigned char interesting[] = {0x00, 0x08, 0x1F, 0x20, '"',  '\\', 0x7F, 0x80, 0x8F, 0x90,
                                       0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xED,
                                       0xEE, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xFF, 'a'};
  std::uniform_int_distribution<int> length(0, 12);
  std::uniform_int_distribution<int> pickKind(0, 2);
  std::uniform_int_distribution<int> pickInteresting(0, sizeof interesting - 1);
  std::uniform_int_distribution<int> anyByte(0, 255);
  int differing = 0;
  for (int round = 0; round < 200'000; ++round) {
    std::string text;
    for (int n = length(random); n > 0; --n) {
      // One draw in three takes any byte, and the other two take a byte from the list above.
      text += static_cast<char>(pickKind(random) == 0 ? anyByte(random) : interesting[pickInteresting(random)]);
    }
    // Every difference is counted, but only the first five are reported, which keeps the output
    // short.
    if (Written(text) != DumpLikeTheService(Json(text)) && ++differing <= 5) {
      ADD_FAILURE() << "differs for " << AsciiDump(text);
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(ListAnswerText, ObjectsArraysAndNumbersAreWrittenAsTheDocumentDumpWritesThem) {
  std::string out;
  devservice::JsonTextWriter json(out);
  json.beginObject().key("total_results").number(0).key("empty").beginArray().endArray();
  json.key("numbers").beginArray();
  // Both int64 extremes are included along with small, negative and zero values.
  const std::int64_t numbers[] = {
      0, 7, -1, 999, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()};
  for (std::int64_t number : numbers) json.number(number);
  json.endArray().key("objects").beginArray();
  json.beginObject().endObject();
  // A key holding a quote, and an empty key with an empty value, go through the same string
  // escaping.
  json.beginObject().member("a\"b", "c").member("", "").endObject();
  json.endArray().endObject();

  Json expected = Json::object();
  expected["total_results"] = 0;
  expected["empty"] = Json::array();
  expected["numbers"] = Json::array();
  for (std::int64_t number : numbers) expected["numbers"].push_back(number);
  expected["objects"] = Json::array({Json::object(), Json::object()});
  expected["objects"][1]["a\"b"] = "c";
  expected["objects"][1][""] = "";
  EXPECT_EQ(out, DumpLikeTheService(expected));
}

// A company whose vehicles hold the odd texts in every field, stored directly (the add call
// would refuse most of them), each located at its own time so that the order of use is known.
class ListAnswerOfOddVehicles : public ::testing::Test {
 protected:
  static constexpr const char* kContact = "13900007777";
  static constexpr int kVehicles = 23;

  ServiceHarness harness{devservice::ServiceOptions{}, false};
  std::string token;
  // Kept in the order the list is expected to give: inserting each vehicle at the front makes the
  // last one, located latest, come first.
  std::vector<devservice::Vehicle> newestFirst;

  void SetUp() override {
    token = harness.newCompany("oddtexts", kContact);
    const std::vector<std::string> odd = OddTexts();
    const std::vector<std::string> flows = {"", "330100,310000", "x\"y,330100", "440100,,\\"};
    harness.service().storage().transact([&](devservice::Database& db) {
      const auto company = devservice::FindCompanyByContact(db, kContact);
      ASSERT_TRUE(company.has_value());
      for (int i = 0; i < kVehicles; ++i) {
        devservice::Vehicle vehicle;
        devservice::VehicleData& data = vehicle.data;
        // Sixteen text fields, the last being the location, each filled with an odd text shifted
        // by the vehicle index.
        std::string* texts[] = {
            &data.plate_number, &data.locate_number, &data.driver_name, &data.driver_gender, &data.driver_id_number,
            &data.model_1,      &data.model_2,       &data.model_3,     &data.model_4,       &data.length,
            &data.tonnage,      &data.volume,        &data.width,       &data.height,        &data.description,
            &vehicle.location};
        int field = 0;
        // Field f of vehicle i gets odd text (i + f) mod 15, so driver_name (field 2) of vehicle 2
        // gets text 4.
        for (std::string* text : texts) *text = odd[(i + field++) % odd.size()];
        // The suffix keeps plate and locate numbers distinct, since 23 vehicles cycle through only
        // 15 texts.
        data.plate_number += "#" + std::to_string(i);
        data.locate_number += "#" + std::to_string(i);
        data.expected_flow = flows[i % flows.size()];
        // The times are one second apart, from now − 1000 for vehicle 0 to now − 978 for vehicle
        // 22, which is therefore the newest.
        const std::time_t at = harness.now() - 1000 + i;
        vehicle.id = devservice::InsertVehicle(db, company->id, data, at);
        devservice::SetPosition(db, vehicle.id, "330100", vehicle.location, at);
        vehicle.located_time = devservice::FormatLocalTime(at);
        // Every third vehicle, indices 0, 3, … 21, has locating opened, and the copy kept here
        // records the same status.
        if (i % 3 == 0) devservice::OpenLocating(db, vehicle.id);
        vehicle.locate_status = i % 3 == 0 ? 1 : 0;
        newestFirst.insert(newestFirst.begin(), vehicle);
      }
    });
  }

  // The page as the answer was built before: a document of documents, member by member.
  static Json ExpectedMember(const devservice::Vehicle& vehicle) {
    const devservice::VehicleData& data = vehicle.data;
    Json car = Json::object();
    car["plate_number"] = data.plate_number;
    car["model_1"] = data.model_1;
    car["model_2"] = data.model_2;
    car["length"] = data.length;
    car["tonnage"] = data.tonnage;
    car["location"] = vehicle.location;
    car["located_time"] = vehicle.located_time;
    car["driver_name"] = data.driver_name;
    car["locate_number"] = data.locate_number;
    // The flow is shown as area names, so a flow such as x"y,330100 reduces to the names of its
    // known codes.
    car["expected_flow"] = devservice::AreaNamesOfCodes(data.expected_flow);
    car["driver_gender"] = data.driver_gender;
    car["driver_id_number"] = data.driver_id_number;
    car["model_3"] = data.model_3;
    car["model_4"] = data.model_4;
    car["volume"] = data.volume;
    car["width"] = data.width;
    car["height"] = data.height;
    car["description"] = data.description;
    // Here locate_status is written as a string, unlike the integer that /car/get_locate_status
    // answers.
    car["locate_status"] = std::to_string(vehicle.locate_status);
    return car;
  }

  Json expectedPage(int pageNo, int pageSize) const {
    Json cars = Json::array();
    // Page n of size s covers indices (n−1)·s to n·s−1, cut at 23: page 4 of size 7 holds 21 and
    // 22, and page 5 holds none.
    for (int i = (pageNo - 1) * pageSize; i < pageNo * pageSize && i < kVehicles; ++i) {
      cars.push_back(ExpectedMember(newestFirst[static_cast<std::size_t>(i)]));
    }
    Json envelope = Json::object();
    envelope["success"] = true;
    envelope["result"]["total_results"] = kVehicles;
    envelope["result"]["car_lists"] = std::move(cars);
    return envelope;
  }

  Reply page(int pageNo, int pageSize) const {
    return harness.get("/car/list", {{"token", token},
                                     {"register_contact_number", kContact},
                                     {"sort_by", "used_priority"},
                                     {"page_no", std::to_string(pageNo)},
                                     {"page_size", std::to_string(pageSize)}});
  }
};

TEST_F(ListAnswerOfOddVehicles, EveryPageIsTheDocumentTheMembersMake) {
  struct Case {
    int pageNo;
    int pageSize;
  };
  // Includes a partial last page (4 of 7), a page past the end (5 of 7, empty) and the last single
  // item (23 of 1).
  const Case cases[] = {{1, 999}, {1, 7}, {2, 7}, {4, 7}, {5, 7}, {1, 1}, {23, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.pageNo) + " of size " + std::to_string(c.pageSize));
    const Reply reply = page(c.pageNo, c.pageSize);
    ASSERT_EQ(reply.status, 200);
    const Json expected = expectedPage(c.pageNo, c.pageSize);
    const Json answered = Json::parse(reply.body, nullptr, false);
    ASSERT_FALSE(answered.is_discarded()) << "not JSON";
    // Comparing parsed documents first gives a readable failure before the exact byte comparison
    // that follows.
    EXPECT_EQ(answered, Json::parse(DumpLikeTheService(expected)));
    EXPECT_EQ(reply.body, DumpLikeTheService(expected));
  }
}

// A page asked for again is the same text while nothing changed, and shows every change made
// in between: through the service's calls and written into its storage directly.
TEST_F(ListAnswerOfOddVehicles, APageAskedAgainShowsEveryChangeMadeSince) {
  const std::string before = page(1, 7).body;
  // Asking again with nothing changed must give identical text.
  ASSERT_EQ(page(1, 7).body, before);
  ASSERT_EQ(before, DumpLikeTheService(expectedPage(1, 7)));

  devservice::Vehicle& newest = newestFirst.front();
  harness.service().storage().transact([&](devservice::Database& db) {
    newest.location = "新疆维吾尔自治区,乌鲁木齐市";
    // Written straight into storage at now − 1, later than every seeded time, so this vehicle
    // stays newest.
    devservice::SetPosition(db, newest.id, "650100", newest.location, harness.now() - 1);
    newest.located_time = devservice::FormatLocalTime(harness.now() - 1);
  });
  const std::string afterPosition = page(1, 7).body;
  EXPECT_NE(afterPosition, before);
  EXPECT_EQ(afterPosition, DumpLikeTheService(expectedPage(1, 7)));

  const Json deleted = harness.call(
      "/car/delete",
      {{"token", token}, {"register_contact_number", kContact}, {"plate_number", newest.data.plate_number}});
  // value() with a default keeps a missing success member from throwing.
  ASSERT_TRUE(deleted.value("success", false)) << deleted.dump();
  const Json afterDelete = Json::parse(page(1, 7).body, nullptr, false);
  ASSERT_FALSE(afterDelete.is_discarded());
  EXPECT_EQ(afterDelete["result"]["total_results"], kVehicles - 1);
  // After the newest vehicle is deleted, the former second takes the first place.
  EXPECT_EQ(afterDelete["result"]["car_lists"][0]["plate_number"], newestFirst[1].data.plate_number);
}

}  // namespace
}  // namespace devtest
