/*
 * Makes made-up vehicles for seeding: plates, mobiles, driver names, identity numbers, model
 * codes, sizes, expected flows, and an optional last place with its times. Every draw goes through
 * between and pick on random_. Because make and makeNumbered call fillData and then placeAndTime
 * in a fixed order, a given random_ state always yields the same vehicles. make draws the plate
 * and mobile at random. makeNumbered derives them from an index, so distinct indexes give distinct
 * plates and, below 100 000 000, distinct mobiles.
 */
#include "devservice/VehicleFactory.h"

#include <cstdio>
#include <vector>

#include "devservice/Catalogue.h"
#include "devservice/Movement.h"

namespace devservice {
namespace {

const std::vector<std::string> kSurnames = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴", "徐", "孙",
                                            "胡", "朱", "高", "林", "何", "郭", "马", "罗", "梁", "宋", "郑", "谢"};
const std::vector<std::string> kGivenNames = {"建国", "伟",   "强",   "军",   "磊",   "勇",  "杰", "涛",
                                              "明",   "超",   "华",   "平",   "刚",   "辉",  "鹏", "海波",
                                              "志强", "永红", "春生", "德明", "国平", "小龙"};
// Every prefix passes IsMobileNumber. "1705" and "1709" have four digits, so mobile() adds seven
// digits to them instead of eight.
const std::vector<std::string> kMobilePrefixes = {"138", "139", "135", "137", "150", "158", "187", "186",  "130",
                                                  "132", "155", "176", "133", "189", "180", "177", "1705", "1709"};
// Repeated empty entries weight the draw; here 3 of 9 draws give no remark.
const std::vector<std::string> kRemarks = {
    "", "", "", "常跑江浙沪", "可接长途", "冷链专线", "回程车 价格可议", "带尾板", "驾驶经验十年"};
const std::vector<std::string> kWidths = {"", "2.3", "2.4", "2.5", "2.55"};
const std::vector<std::string> kHeights = {"", "2.5", "2.7", "3", "3.2"};
const std::vector<std::string> kVolumes = {"", "", "30", "45", "60", "85", "120"};
const char kPlateLetters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ";
const char kBase36[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The ISO 7064 MOD 11-2 check character of the first 17 digits of an identity number.
char IdCheckCharacter(const std::string& digits17) {
  static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static const char checks[] = "10X98765432";
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (digits17[i] - '0') * weights[i];
  // The remainder picks the check character; for example, a sum with remainder 2 gives 'X'.
  return checks[sum % 11];
}

}  // namespace

// A fresh distribution is built on each call, and both bounds are inclusive.
int VehicleFactory::between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

// Three bytes of province abbreviation, one letter and five tail characters give the 9 bytes
// IsPlateNumber expects. Each tail character is a letter one time in ten.
std::string VehicleFactory::plate() {
  std::string text = pick(PlateProvinces()).abbreviation;
  text += kPlateLetters[between(0, 23)];
  for (int i = 0; i < 5; ++i) {
    // Mostly digits, now and then a letter, as plates are.
    text += between(0, 9) == 0 ? kPlateLetters[between(0, 23)] : static_cast<char>('0' + between(0, 9));
  }
  return text;
}

std::string VehicleFactory::mobile() {
  std::string number = pick(kMobilePrefixes);
  while (number.size() < 11) number += static_cast<char>('0' + between(0, 9));
  return number;
}

std::string VehicleFactory::driverName() { return pick(kSurnames) + pick(kGivenNames); }

// For example, prefix 3205, year 1980, month 7, day 15 and sequence 42 format as the 15 digits
// 320519800715042. Inserting "03" at position 4 gives 17 digits, and the check character makes 18.
// Days stop at 28, so every month is valid.
std::string VehicleFactory::idNumber(const Area& home) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%s%04d%02d%02d%03d", home.code.substr(0, 4).c_str(), between(1965, 1995),
                between(1, 12), between(1, 28), between(0, 999));
  // The third pair of the division code: a county of the city.
  std::string text = std::string(digits).insert(4, "0" + std::to_string(between(1, 9)));
  return text + IdCheckCharacter(text);
}

// A driver is female one time in 10. model_3 is set one time in 4 and model_4 one time in 2.
void VehicleFactory::fillData(MadeVehicle& vehicle) {
  VehicleData& data = vehicle.data;
  data.driver_name = driverName();
  data.driver_gender = between(0, 9) == 0 ? "女" : "男";
  data.model_1 = pick(TypeCodes(1));
  data.model_2 = pick(TypeCodes(2));
  data.model_3 = between(0, 3) == 0 ? pick(TypeCodes(3)) : "";
  data.model_4 = between(0, 1) == 0 ? pick(TypeCodes(4)) : "";
  data.length = pick(LengthChoices());
  data.tonnage = pick(TonnageChoices());
  data.width = pick(kWidths);
  data.height = pick(kHeights);
  data.volume = pick(kVolumes);
  data.description = pick(kRemarks);
}

// Makes one to three draws, each from any place one time in 4. A repeated code is skipped, so the
// flow can hold fewer codes than were drawn.
std::string VehicleFactory::flowFrom(const Area& home) {
  // Mostly destinations in the home part of the country, sometimes far away.
  const std::vector<const Area*> near = PlacesOfRegion(home);
  const std::vector<const Area*> anywhere = AllPlaces();
  std::string flow;
  for (int i = between(1, 3); i > 0; --i) {
    const std::string& code = (between(0, 3) == 0 ? pick(anywhere) : pick(near))->code;
    // Each destination once, as the client's area picker gives them; a repeat is left out
    // rather than drawn again, so the vehicles made after it stay the same.
    if (("," + flow + ",").find("," + code + ",") != std::string::npos) continue;
    if (!flow.empty()) flow += ',';
    flow += code;
  }
  return flow;
}

// Needs the plate already set, because the home place comes from it. used_at falls between 10
// minutes and 30 days before now. A vehicle returned early has no place and no located_at.
void VehicleFactory::placeAndTime(MadeVehicle& vehicle, std::time_t now) {
  const Area& home = HomePlace(vehicle.data.plate_number, 0);
  vehicle.data.expected_flow = flowFrom(home);
  vehicle.data.driver_id_number = between(0, 4) == 0 ? "" : idNumber(home);
  vehicle.locate_status = between(0, 2) == 0 ? 0 : 1;
  vehicle.used_at = now - between(600, 30 * 24 * 3600);
  if (between(0, 5) == 0) return;  // never located yet
  vehicle.place = &NextPlace(home.code, vehicle.data.expected_flow, vehicle.data.plate_number, 1);
  vehicle.located_at = now - between(300, 3 * 24 * 3600);
  // Raising used_at here keeps it no earlier than located_at.
  if (vehicle.located_at > vehicle.used_at) vehicle.used_at = vehicle.located_at;
}

MadeVehicle VehicleFactory::make(std::time_t now) {
  MadeVehicle vehicle;
  vehicle.data.plate_number = plate();
  vehicle.data.locate_number = mobile();
  fillData(vehicle);
  placeAndTime(vehicle, now);
  return vehicle;
}

// Index 3 gives provinces[3], then 'A', then the tail "00000". Index provinces.size() gives
// provinces[0] with 'B'. The mobile for index 42 is 13900000042.
MadeVehicle VehicleFactory::makeNumbered(std::uint64_t index, std::time_t now) {
  const auto& provinces = PlateProvinces();
  std::string plate = provinces[index % provinces.size()].abbreviation;
  plate += static_cast<char>('A' + (index / provinces.size()) % 26);
  std::uint64_t rest = index / (provinces.size() * 26);
  std::string tail(5, '0');
  // Writes rest in base 36 from the rightmost character, so plates stay distinct while rest is
  // below 36^5.
  for (int i = 4; i >= 0; --i, rest /= 36) tail[i] = kBase36[rest % 36];
  char number[16];
  std::snprintf(number, sizeof number, "139%08llu", static_cast<unsigned long long>(index % 100000000ULL));
  MadeVehicle vehicle;
  vehicle.data.plate_number = plate + tail;
  vehicle.data.locate_number = number;
  fillData(vehicle);
  placeAndTime(vehicle, now);
  return vehicle;
}

}  // namespace devservice
