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

TEST(TCar, AFieldMayBeSetFromATextOfTheSameRecord) {
  TCar car;
  car.location = "浙江省杭州市";
  car.description = "备注";
  car.driver_name = car.location;          // another field of the same record
  car.location = car.location.view().substr(3);  // a view into the buffer being replaced
  car.description = car.description;       // itself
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
