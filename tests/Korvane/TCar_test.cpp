// A vehicle record keeps its twenty texts in one buffer; each field must still behave as a
// text of its own.
#include <gtest/gtest.h>

#include <string>

#include "Korvane/FleetList.h"

namespace {

using Korvane::TCar;

TEST(TCar, EachFieldHoldsItsOwnTextThroughWritesOfTheOthers) {
  TCar car;
  EXPECT_EQ(car.plate_number, "");
  EXPECT_STREQ(car.location.c_str(), "");
  car.plate_number = "浙A12345";
  car.locate_status = "1";
  car.register_contact_number = std::string("13800000000");
  car.location = std::string(300, 'x');  // longer than any short-text buffer
  car.description = std::string("a\0b", 3);
  car.plate_number = "京B1";  // rewriting one field keeps every other
  EXPECT_EQ(car.plate_number, "京B1");
  EXPECT_EQ(car.register_contact_number, "13800000000");
  EXPECT_EQ(car.locate_status, "1");
  EXPECT_EQ(car.location.size(), 300u);
  EXPECT_EQ(car.description.view(), std::string_view("a\0b", 3)) << "a NUL inside a text is kept";
  EXPECT_STREQ(car.locate_status.c_str(), "1");
  EXPECT_TRUE(car.driver_name.empty());
  car.locate_status.clear();
  EXPECT_EQ(car.locate_status, "");
  EXPECT_EQ(car.plate_number, "京B1");
}

// The buffer counts its texts' ends in two bytes while they fit and in four beyond: every
// field reads back on both sides of that line, and a record crosses it in both directions.
TEST(TCar, RecordsOnEitherSideOf64KiBKeepEveryField) {
  // Twenty texts of these lengths, one NUL each: 65 535 bytes in all for the first.
  for (const std::size_t remarks : {65535u - 20u - 19u, 65535u - 20u - 19u + 1u, 300000u}) {
    SCOPED_TRACE(remarks);
    TCar car;
    for (int field = 0; field < Korvane::CarTexts::kCount; ++field)
      car.setText(static_cast<TCar::Field>(field), std::string(1, static_cast<char>('a' + field)));
    car.description = std::string(remarks, 'r');
    EXPECT_EQ(car.description.size(), remarks);
    for (int field = 0; field < Korvane::CarTexts::kCount; ++field) {
      if (field != TCar::kDescription) {
        EXPECT_EQ(car.text(static_cast<TCar::Field>(field)), std::string(1, static_cast<char>('a' + field)));
      }
    }
    EXPECT_STREQ(car.locate_status.c_str(), "t");
    const TCar copy = car;
    EXPECT_EQ(copy.description.size(), remarks);
    EXPECT_EQ(copy.locate_status, "t");
    car.description = "short again";
    EXPECT_EQ(car.description, "short again");
    EXPECT_EQ(car.locate_status, "t");
    EXPECT_EQ(copy.description.size(), remarks);
  }
}

TEST(TCar, AFieldMayBeSetFromATextOfTheSameRecord) {
  TCar car;
  car.location = "浙江省杭州市";
  car.description = "备注";
  car.driver_name = car.location;                // another field of the same record
  car.location = car.location.view().substr(3);  // a view into the buffer being replaced
  car.description = car.description;             // itself
  EXPECT_EQ(car.driver_name, "浙江省杭州市");
  EXPECT_EQ(car.location, "江省杭州市");
  EXPECT_EQ(car.description, "备注");
}

TEST(TCar, CopiesAreIndependent) {
  TCar car;
  car.plate_number = "浙A1";
  car.location = "杭州";
  TCar copy = car;
  copy.plate_number = "浙A2";
  EXPECT_EQ(car.plate_number, "浙A1");
  EXPECT_EQ(copy.location, "杭州");
  TCar assigned;
  assigned.driver_name = "张三";
  assigned = car;
  EXPECT_EQ(assigned.driver_name, "");
  EXPECT_EQ(assigned.plate_number, "浙A1");
  TCar empty;
  assigned = empty;
  EXPECT_EQ(assigned.plate_number, "");
}

TEST(TCar, FieldsReadAsTexts) {
  TCar car;
  car.plate_number = "浙A1";
  const std::string plate = car.plate_number;
  EXPECT_EQ(plate, "浙A1");
  EXPECT_EQ("车牌" + car.plate_number, "车牌浙A1");
  EXPECT_EQ(car.plate_number + "!", "浙A1!");
  EXPECT_EQ(car.plate_number.substr(0, 3), "浙");
  EXPECT_EQ(car.plate_number.find("A"), 3u);
  EXPECT_TRUE(car.plate_number < std::string("浙B"));
  EXPECT_TRUE(car.plate_number != "浙A2");
}

}  // namespace
