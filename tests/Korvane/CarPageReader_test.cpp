// The one-pass reader of list pages against the document reader: whatever page the one-pass
// reader takes, it must read exactly as the document reader does; whatever it must not take
// (no JSON, broken UTF-8, a refusal, a doubled member), it declines and leaves to the other.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "HostileBodies.h"
#include "Korvane/CarPageReader.h"
#include "Korvane/Failures.h"
#include "Korvane/JsonReader.h"
#include "Korvane/VehicleCalls.h"

namespace {

using Korvane::CarTexts;
using Korvane::ReadCarPageDocument;
using Korvane::ReadSuccessPage;
using Korvane::TCar;
using Korvane::TCars;

// Builds one vehicle object with 19 members in a fixed order, every value a quoted text. `extra`
// is pasted in just before the closing brace, so callers start it with a comma: an extra of
// ,"x":[] ends the object with "locate_status":"1","x":[]}.
std::string Car(const std::string& plate, const std::string& extra = "") {
  return R"({"plate_number":")" + plate +
         R"(","model_1":"H01","model_2":"","length":"9.6","tonnage":"30","location":"浙江省杭州市西湖区文三路","located_time":"2026-12-01 08:00:00","driver_name":"张三","locate_number":"13812345678","expected_flow":"北京市,上海市","driver_gender":"男","driver_id_number":"330102198001011234","model_3":"","model_4":"","volume":"","width":"","height":"","description":"备注","locate_status":"1")" +
         extra + "}";
}

// Wraps the vehicles in the envelope both readers expect: success true, then a result holding
// total_results and the car_lists array, with commas between elements and none before the first.
// Page(2, {a, b}) gives {"success":true,"result":{"total_results":2,"car_lists":[a,b]}}.
std::string Page(int total, const std::vector<std::string>& cars) {
  std::string json = R"({"success":true,"result":{"total_results":)" + std::to_string(total) + R"(,"car_lists":[)";
  for (std::size_t i = 0; i < cars.size(); ++i) json += (i ? "," : "") + cars[i];
  return json + "]}}";
}

// What a reader made of a body: the page, or that it failed.
struct Reading {
  // False until a reader accepts the body; `page` means something only when this is true.
  bool read = false;
  TCars page;
};

// ReadSuccessPage reports a declined body only through its return value and writes the page into
// reading.page.
Reading OnePass(const std::string& body, int page_no) {
  Reading reading;
  reading.read = ReadSuccessPage(body, page_no, reading.page);
  return reading;
}

// The document reader throws on bodies it refuses, and it returns an answer whose success flag is
// false for a well-formed refusal. Both count here as not read, so the two readers can be compared
// as plain booleans.
Reading AsDocument(const std::string& body, int page_no) {
  Reading reading;
  try {
    reading.read = ReadCarPageDocument(body, page_no, reading.page).success;
  } catch (const std::exception&) {
    reading.read = false;
  }
  return reading;
}

// Empty when both pages are the same, else what differs first.
std::string Difference(const TCars& a, const TCars& b) {
  // The checks run from coarse to fine, so the message names the first disagreement: the total,
  // then whether a list exists, then its length, then each field of each vehicle.
  if (a.total_results != b.total_results) {
    return "total " + std::to_string(a.total_results) + " vs " + std::to_string(b.total_results);
  }
  if (a.cars.has_value() != b.cars.has_value()) return "one page has a list, the other none";
  // The totals are equal and neither page has a list, so the pages match.
  if (!a.cars) return {};
  if (a.cars->size() != b.cars->size()) return "list sizes differ";
  for (std::size_t i = 0; i < a.cars->size(); ++i) {
    // Walks every index below CarTexts::kCount as a TCar::Field and compares the texts. A mismatch
    // reads, for example, vehicle 0 field 4: "30" vs "31".
    for (int field = 0; field < CarTexts::kCount; ++field) {
      const auto f = static_cast<TCar::Field>(field);
      if ((*a.cars)[i]->text(f) != (*b.cars)[i]->text(f)) {
        return "vehicle " + std::to_string(i) + " field " + std::to_string(field) + ": \"" +
               std::string((*a.cars)[i]->text(f)) + "\" vs \"" + std::string((*b.cars)[i]->text(f)) + "\"";
      }
    }
  }
  return {};
}

// The one-pass reader took the body: the document reader must read the same page.
void ExpectSameAsDocument(const std::string& body, int page_no) {
  // An ASSERT inside this void helper returns from the helper only. A failing case therefore stops
  // here, and the caller's loop goes on to the next case.
  const Reading fast = OnePass(body, page_no);
  ASSERT_TRUE(fast.read) << body;
  const Reading document = AsDocument(body, page_no);
  // A body the one-pass reader takes must also be taken by the document reader. The reverse is not
  // required.
  ASSERT_TRUE(document.read) << "only the one-pass reader took: " << body;
  EXPECT_EQ(Difference(fast.page, document.page), "") << body;
}

TEST(CarPageReader, PagesOfEveryShapeTheServiceMaySendReadAsTheDocumentReaderReadsThem) {
  const struct {
    const char* name;
    std::string body;
    int page_no;
  } cases[] = {
      {"a plain page", Page(2, {Car("浙A12345"), Car("京B00001")}), 1},
      {"escapes of every kind", Page(1, {Car(R"(\"\\\/\b\f\n\r\t\u00e9\u4E2D\ud83d\ude00\u0000x)")}), 1},
      {"numbers, Booleans and null as values",
       Page(
           1,
           {R"({"plate_number":1.50,"model_1":1e2,"model_2":-0,"length":12345678901234567890,"tonnage":-12.5E-3,"location":true,"located_time":false,"driver_name":null,"locate_number":0,"expected_flow":"","driver_gender":"","driver_id_number":"","model_3":"","model_4":"","volume":"","width":"","height":"","description":"","locate_status":1})"}),
       1},
      {"members in another order, unknown members of every type",
       R"({"x":[1,{"a":[]},"s",null],"result":{"car_lists":[)" +
           Car("浙A1", R"(,"extra":{"k":[true,false,{}]},"e2":[])") +
           R"(],"more":{},"total_results":1},"success":true})",
       1},
      {"blanks everywhere",
       " \r\n\t{ \"success\" : true , \"result\" : { \"total_results\" : 1 , \"car_lists\" : [ " + Car("浙A1") +
           " ] } } \n",
       1},
      {"keys written with escapes", R"({"succ\u0065ss":true,"result":{"total_results":0}})", 1},
      {"a page past the total leaves no list", Page(999, {Car("浙A1")}), 2},
      {"no total at all", R"({"success":true,"result":{"car_lists":[]}})", 1},
      {"a negative total", R"({"success":true,"result":{"total_results":-5,"car_lists":[]}})", 1},
      {"an empty list", Page(0, {}), 1},
      {"the largest total", Page(2147483647, {Car("浙A1")}), 1},
      {"characters of four bytes and the last code point", Page(1, {Car("𠀀\xF4\x8F\xBF\xBF")}), 1},
  };
  // SCOPED_TRACE puts the case name on every failure raised inside the helper, whose own messages
  // show only the body.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameAsDocument(c.body, c.page_no);
  }
}

// A number in a text field is shown as decimal text: integral values without a fraction, the
// others as the shortest decimal that reads back the same, never with an exponent. Both readers.
TEST(CarPageReader, NumbersBecomeDecimalTextInBothReaders) {
  const struct {
    const char* token;
    const char* text;
  } cases[] = {
      {"30", "30"},
      {"30.0", "30"},
      {"1.0", "1"},
      {"9.6", "9.6"},
      {"0.1", "0.1"},
      {"-12.5", "-12.5"},
      {"1e21", "1000000000000000000000"},
      {"1E2", "100"},
      {"0.00001", "0.00001"},
      {"2.5e-3", "0.0025"},
      {"-0.0", "0"},
      {"-0", "0"},
      {"13912345678", "13912345678"},
      {"18446744073709551615", "18446744073709551615"},
      {"-9223372036854775808", "-9223372036854775808"},
  };
  // Each token replaces the quoted tonnage and locate_status texts with a bare JSON number, and
  // both fields must come out as the same decimal text. For example, 2.5e-3 becomes 0.0025, and
  // 1e21 becomes a 1 followed by 21 zeros.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    std::string car = Car("浙A1");
    const std::string tonnage = R"("tonnage":"30")";
    // find locates the quoted member that Car wrote, and replace swaps it for the unquoted token.
    car.replace(car.find(tonnage), tonnage.size(), std::string(R"("tonnage":)") + c.token);
    const std::string status = R"("locate_status":"1")";
    car.replace(car.find(status), status.size(), std::string(R"("locate_status":)") + c.token);
    const std::string body = Page(1, {car});
    for (const Reading& reading : {OnePass(body, 1), AsDocument(body, 1)}) {
      // This single assertion guards front() below: the read must succeed and yield a list of
      // exactly one vehicle.
      ASSERT_TRUE(reading.read && reading.page.cars && reading.page.cars->size() == 1u);
      EXPECT_EQ(reading.page.cars->front()->tonnage, c.text);
      EXPECT_EQ(reading.page.cars->front()->locate_status, c.text);
    }
  }
}

// Every member lands in its own field in both readers: the late fields with text, two escaped
// members in one vehicle, and a remark of more than 64 KiB.
TEST(CarPageReader, EveryMemberLandsInItsOwnFieldInBothReaders) {
  const std::string longRemark(70'000, 'r');
  // Every member of the first vehicle has a distinct value, so a value stored in the wrong field
  // shows up in the checks below. driver_name and description carry the two escaped members.
  const std::string first =
      R"({"plate_number":"浙A1","model_1":"CM1_08","model_2":"CM2_04","length":"9.6","tonnage":"30",)"
      R"("location":"杭州","located_time":"2026-12-01 08:00:00","driver_name":"王\u4e8c",)"
      R"("locate_number":"13800000001","expected_flow":"330100","driver_gender":"女",)"
      R"("driver_id_number":"33010219800101123X","model_3":"CM3_02","model_4":"CM4_01","volume":"45",)"
      R"("width":"2.4","height":"3.1","description":"a\"b\\c","locate_status":"1"})";
  std::string second = Car("浙A2");
  const std::string remark = R"("description":"备注")";
  // Only the second vehicle's description changes; its other members stay as Car wrote them.
  second.replace(second.find(remark), remark.size(), R"("description":")" + longRemark + '"');
  const std::string body = Page(2, {first, second});
  // Both readers read the same body and are held to the same expectations.
  for (const Reading& reading : {OnePass(body, 1), AsDocument(body, 1)}) {
    ASSERT_TRUE(reading.read && reading.page.cars && reading.page.cars->size() == 2u);
    const TCar& car = *reading.page.cars->front();
    EXPECT_EQ(car.plate_number, "浙A1");
    EXPECT_EQ(car.model_1, "CM1_08");
    EXPECT_EQ(car.model_2, "CM2_04");
    EXPECT_EQ(car.length, "9.6");
    EXPECT_EQ(car.tonnage, "30");
    EXPECT_EQ(car.location, "杭州");
    EXPECT_EQ(car.located_time, "2026-12-01 08:00:00");
    EXPECT_EQ(car.driver_name, "王二");
    EXPECT_EQ(car.locate_number, "13800000001");
    EXPECT_EQ(car.expected_flow, "330100");
    EXPECT_EQ(car.driver_gender, "女");
    EXPECT_EQ(car.driver_id_number, "33010219800101123X");
    EXPECT_EQ(car.model_3, "CM3_02");
    EXPECT_EQ(car.model_4, "CM4_01");
    EXPECT_EQ(car.volume, "45");
    EXPECT_EQ(car.width, "2.4");
    EXPECT_EQ(car.height, "3.1");
    EXPECT_EQ(car.description, "a\"b\\c");
    EXPECT_EQ(car.locate_status, "1");
    // register_contact_number has no member in the body, yet both readers took the page, and the
    // field stays empty.
    EXPECT_EQ(car.register_contact_number, "");
    // The second vehicle is checked only by its remark and plate, since its other values repeat
    // Car's defaults.
    EXPECT_EQ(reading.page.cars->back()->description, longRemark);
    EXPECT_EQ(reading.page.cars->back()->plate_number, "浙A2");
  }
}

// ",\"e0\":0,\"e1\":0,..." with `count` members.
std::string ExtraMembers(std::size_t count) {
  // ExtraMembers(2) gives ,"e0":0,"e1":0. The leading comma fits Car's `extra` argument.
  std::string members;
  for (std::size_t i = 0; i < count; ++i) members += ",\"e" + std::to_string(i) + "\":0";
  return members;
}

// Nesting and members count wherever they are, in the members both readers read and in those
// the one-pass reader passes over: up to the limits both read the same page, beyond them the
// one-pass reader declines and the document reader refuses.
TEST(CarPageReader, BothReadersHoldTheSameLimits) {
  using Korvane::kMaxJsonDepth;
  using Korvane::kMaxJsonMembers;
  using testsupport::Nested;
  using testsupport::ObjectOfMembers;
  // Adding kMaxJsonMembers - 19 extra members brings a vehicle to exactly kMaxJsonMembers members,
  // and one more member goes past the limit.
  constexpr std::size_t kVehicleMembers = 19;  // those Car() writes
  // The page with an extra member "x" in the envelope (its value one level down), in the
  // result (two levels down) or in the vehicle (four levels down).
  const auto inEnvelope = [](const std::string& value) {
    return R"({"success":true,"x":)" + value + R"(,"result":{"total_results":1,"car_lists":[)" + Car("浙A1") + "]}}";
  };
  const auto inResult = [](const std::string& value) {
    return R"({"success":true,"result":{"total_results":1,"x":)" + value + R"(,"car_lists":[)" + Car("浙A1") + "]}}";
  };
  const auto inVehicle = [](const std::string& value) { return Page(1, {Car("浙A1", R"(,"x":)" + value)}); };
  // Nested's argument is the depth limit less the containers that enclose x (one, two or four).
  // Each beyond body is therefore one level deeper than its atLimit body.
  const struct {
    const char* name;
    std::string atLimit;
    std::string beyond;
  } cases[] = {
      {"nesting in the envelope", inEnvelope(Nested(kMaxJsonDepth - 1)), inEnvelope(Nested(kMaxJsonDepth))},
      {"nesting in the result", inResult(Nested(kMaxJsonDepth - 2)), inResult(Nested(kMaxJsonDepth - 1))},
      {"nesting in a vehicle", inVehicle(Nested(kMaxJsonDepth - 4)), inVehicle(Nested(kMaxJsonDepth - 3))},
      {"members of a vehicle", Page(1, {Car("浙A1", ExtraMembers(kMaxJsonMembers - kVehicleMembers))}),
       Page(1, {Car("浙A1", ExtraMembers(kMaxJsonMembers - kVehicleMembers + 1))})},
      {"members of a member passed over", inResult(ObjectOfMembers(kMaxJsonMembers)),
       inResult(ObjectOfMembers(kMaxJsonMembers + 1))},
  };
  // Every atLimit body must read the same in both readers. Every beyond body must be declined by
  // ReadSuccessPage and must make ReadCarPageDocument throw EBadAnswer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectSameAsDocument(c.atLimit, 1);
    TCars untouched;
    EXPECT_FALSE(ReadSuccessPage(c.beyond, 1, untouched));
    EXPECT_THROW(ReadCarPageDocument(c.beyond, 1, untouched), Korvane::EBadAnswer);
  }
}

TEST(CarPageReader, DeclinesWhatItMustLeaveToTheDocumentReader) {
  const std::string good = Page(1, {Car("浙A1")});
  const struct {
    const char* name;
    std::string body;
  } cases[] = {
      {"empty", ""},
      {"not JSON", "<html>"},
      {"a refusal", R"({"success":false,"error":{"code":"102","message":"x"}})"},
      {"success missing", R"({"result":{"total_results":0}})"},
      {"result missing", R"({"success":true})"},
      {"success twice", R"({"success":true,"success":false,"result":{"total_results":0}})"},
      {"result twice", R"({"success":true,"result":{"total_results":0},"result":5})"},
      {"a list twice", R"({"success":true,"result":{"total_results":1,"car_lists":[],"car_lists":[]}})"},
      {"a member twice in a vehicle", Page(1, {Car("浙A1", R"(,"plate_number":"x")")})},
      {"a member missing", Page(1, {R"({"plate_number":"浙A1"})"})},
      {"an object as a member", Page(1, {R"({"plate_number":{}})"})},
      {"an element that is no object", Page(1, {"5"})},
      {"a list that is no array", R"({"success":true,"result":{"total_results":1,"car_lists":{}}})"},
      {"a total with a fraction", R"({"success":true,"result":{"total_results":1.0,"car_lists":[]}})"},
      {"a total past int", R"({"success":true,"result":{"total_results":2147483648,"car_lists":[]}})"},
      {"a total with a leading zero", R"({"success":true,"result":{"total_results":01,"car_lists":[]}})"},
      {"text after the object", good + "x"},
      {"a second object", good + "{}"},
      {"cut short", good.substr(0, good.size() - 1)},
      {"a byte order mark", "\xEF\xBB\xBF" + good},
      {"a raw control character in a text", Page(1, {Car("浙\x01A")})},
      {"a lone continuation byte", Page(1, {Car("\x80")})},
      {"an overlong form", Page(1, {Car("\xC0\xAF")})},
      {"an encoded surrogate", Page(1, {Car("\xED\xA0\x80")})},
      {"past U+10FFFF", Page(1, {Car("\xF4\x90\x80\x80")})},
      {"a sequence cut short", Page(1, {Car("\xE4\xB8")})},
      {"a lone high surrogate escape", Page(1, {Car(R"(\ud83dx)")})},
      {"a lone low surrogate escape", Page(1, {Car(R"(\ude00)")})},
      {"a high surrogate before a non-surrogate", Page(1, {Car(R"(\ud83d\u0041)")})},
      {"an unknown escape", Page(1, {Car(R"(\x)")})},
      {"a short \\u escape", Page(1, {Car(R"(\u12)")})},
      {"a number with nothing after the point", Page(1, {Car("x", R"(,"n":1.)")})},
      {"a number with a bare exponent", Page(1, {Car("x", R"(,"n":1e)")})},
      {"a number past the range of a double", Page(1, {Car("x", R"(,"n":33002E604)")})},
      {"an integer of 400 digits", Page(1, {Car("x", R"(,"n":)" + std::string(400, '9'))})},
      {"a vehicle member past the range of a double",
       Page(1, {Car("x").replace(Car("x").find(R"("9.6")"), 5, "-1e400")})},
      {"a misspelt literal", Page(1, {Car("x", R"(,"n":nul)")})},
      {"a trailing comma", Page(1, {Car("x", R"(,"n":[1,])")})},
      {"a single-quoted text", Page(1, {Car("x", R"(,'n':1)")})},
      {"an unclosed container", Page(1, {Car("x", R"(,"n":[[{)")})},
  };
  // Every body here must be declined: malformed JSON, a well-formed refusal, and shapes the
  // one-pass reader leaves to the document reader, such as a doubled member.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCars untouched;
    // The preset total of 7 and the absent list show that a declined read writes nothing into the
    // page, neither the total nor a partial list.
    untouched.total_results = 7;
    EXPECT_FALSE(ReadSuccessPage(c.body, 1, untouched));
    EXPECT_EQ(untouched.total_results, 7);
    EXPECT_FALSE(untouched.cars.has_value());
  }
}

// A body with one random change: a byte replaced, inserted or removed, a piece doubled or cut.
std::string Mutated(const std::string& body, std::mt19937& random) {
  // The pieces are fragments of the kinds the decline test uses: quotes and escapes, stray bytes,
  // brackets and separators, literals, numbers and control characters. The NUL piece is built with
  // std::string(1, '\0') because a string literal would end at it.
  static const std::string kPieces[] = {"\"",
                                        "\\",
                                        "\\u",
                                        "\\ud83d",
                                        "\\ude00",
                                        "\\u00e9",
                                        "\xE4",
                                        "\xB8\xAD",
                                        "\xED\xA0\x80",
                                        "\xC0",
                                        "\xF4\x90",
                                        "{",
                                        "}",
                                        "[",
                                        "]",
                                        ",",
                                        ":",
                                        "null",
                                        "true",
                                        "1e9",
                                        "-0",
                                        "01",
                                        " ",
                                        "\x01",
                                        "\x7F",
                                        std::string(1, '\0')};
  std::string text = body;
  // place spans 0 to size inclusive, so an insertion or a cut can fall at the very end. A
  // replacement or an erase at that position changes nothing.
  std::uniform_int_distribution<std::size_t> place(0, text.size());
  std::uniform_int_distribution<int> kind(0, 4);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  const std::size_t at = place(random);
  // The five kinds are: replace one byte with a random byte, insert a piece, erase 1 to 4 bytes,
  // copy up to 39 bytes from elsewhere in the body to `at`, or cut the body at `at`.
  switch (kind(random)) {
    case 0:
      if (at < text.size()) text[at] = static_cast<char>(random());
      break;
    case 1: text.insert(at, kPieces[piece(random)]); break;
    case 2:
      if (at < text.size()) text.erase(at, 1 + random() % 4);
      break;
    // The copied bytes start at a second random place. substr stops at the end of the text, so
    // near the end fewer bytes are copied.
    case 3: text.insert(at, text.substr(place(random) % text.size(), random() % 40)); break;
    default: text.resize(at); break;
  }
  return text;
}

TEST(CarPageReader, AgreesWithTheDocumentReaderOnManyMutatedPages) {
  const std::string seed = Page(3, {Car("浙A12345"), Car(R"(京\u0041\n)", R"(,"x":[1,{"y":null}])"), Car("粤B0")});
  // A fixed seed gives the same 20,000 bodies on every run, so a failure reproduces together with
  // the body printed for it.
  std::mt19937 random(20261212);
  int taken = 0;
  int declinedThoughValid = 0;
  constexpr int kBodies = 20000;
  for (int i = 0; i < kBodies; ++i) {
    std::string body = Mutated(seed, random);
    // Every third body gets a second change on top of the first.
    if (i % 3 == 0) body = Mutated(body, random);
    const Reading fast = OnePass(body, 1);
    const Reading document = AsDocument(body, 1);
    // Only one direction is enforced. A body the one-pass reader takes must be read alike by the
    // document reader, while a body only the document reader reads is counted, not failed.
    if (fast.read) {
      ++taken;
      ASSERT_TRUE(document.read) << "only the one-pass reader took: " << body;
      ASSERT_EQ(Difference(fast.page, document.page), "") << body;
    } else if (document.read) {
      ++declinedThoughValid;
    }
  }
  // The comparison means something only when many mutated bodies were still pages.
  EXPECT_GT(taken, kBodies / 25);
  // RecordProperty adds both counts to the test's XML report.
  RecordProperty("taken", taken);
  RecordProperty("declined_though_read_by_the_document_reader", declinedThoughValid);
}

}  // namespace
