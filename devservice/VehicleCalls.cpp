/*
 * Handles the vehicle list, add, edit and delete calls. Each handler reads its parameters from
 * CallContext, refuses on format errors, and then works inside call.storage.transact, so its
 * database checks and its writes see the same state. List pages are written directly as JSON text
 * and kept in one process-wide ListPageCache. A cached page is reused only while the vehicles
 * version counter, which the schema's triggers raise, still matches. Add and edit share
 * VehicleDataFrom and CheckVehicleFields, then add the refusals that depend on stored rows before
 * they write.
 */
#include "devservice/VehicleCalls.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "devservice/AreaTable.h"
#include "devservice/Catalogue.h"
#include "devservice/ErrorCodes.h"
#include "devservice/JsonText.h"
#include "devservice/LocateCalls.h"
#include "devservice/Validation.h"

namespace devservice {
namespace {

// About the bytes one vehicle takes in a list page, to size the answer once.
constexpr std::size_t kListedVehicleBytes = 512;

Outcome VehicleNotFound(const std::string& plate) {
  return Outcome::Fail(codes::kVehicleNotFound, "车辆不存在: " + plate);
}

// The whole text must be consumed. "", "12abc", "+5", " 5", "0" and "-3" all give nullopt, and so
// does a value too large for int64, through result_out_of_range.
std::optional<std::int64_t> PositiveNumber(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || at != end || value < 1) return std::nullopt;
  return value;
}

// An empty value is allowed, because these fields are optional.
void CheckNumberField(Validates& refusals, const char* field, const std::string& value, const char* message) {
  if (!value.empty() && !IsDecimalNumber(value)) refusals.add(field, message);
}

// The punctuation check comes first, so a text that has both faults gets only that refusal. The
// limit counts characters, not bytes: 20 Chinese characters are 60 bytes and still pass a limit of
// 20.
void CheckFreeText(Validates& refusals, const char* field, const std::string& value, std::size_t maxCharacters,
                   const std::string& label) {
  if (HasIllegalChar(value)) {
    refusals.add(field, label + "不能包含特殊字符");
  } else if (CharacterCount(value) > maxCharacters) {
    refusals.add(field, label + "不能超过" + std::to_string(maxCharacters) + "个字");
  }
}

// Stops at the first unknown code, so the field gets at most one refusal. That refusal names the
// offending code.
void CheckFlow(Validates& refusals, const std::string& flow) {
  for (const std::string& code : SplitList(flow)) {
    if (FindArea(code) == nullptr) {
      refusals.add("expected_flow", "期望流向包含未知的地区代码: " + code);
      return;
    }
  }
}

// One vehicle of a list page, its members in the order the client's list shows them.
void WriteCarListMember(JsonTextWriter& json, const Vehicle& vehicle) {
  // expected_flow is sent as area names rather than codes. locate_status is sent as a JSON string,
  // not a number.
  const VehicleData& data = vehicle.data;
  json.beginObject()
      .member("plate_number", data.plate_number)
      .member("model_1", data.model_1)
      .member("model_2", data.model_2)
      .member("length", data.length)
      .member("tonnage", data.tonnage)
      .member("location", vehicle.location)
      .member("located_time", vehicle.located_time)
      .member("driver_name", data.driver_name)
      .member("locate_number", data.locate_number)
      .member("expected_flow", AreaNamesOfCodes(data.expected_flow))
      .member("driver_gender", data.driver_gender)
      .member("driver_id_number", data.driver_id_number)
      .member("model_3", data.model_3)
      .member("model_4", data.model_4)
      .member("volume", data.volume)
      .member("width", data.width)
      .member("height", data.height)
      .member("description", data.description)
      .member("locate_status", std::to_string(vehicle.locate_status))
      .endObject();
}

// The list order and the place it puts first, from sort_by: the city the company signs in
// from, or its seat city.
std::optional<std::pair<SortOrder, std::string>> ListOrder(const std::string& sortBy, const Company& company) {
  // An unknown sort_by gives nullopt, which ListCars turns into a refusal. If current_city matches
  // no place, the place is empty; the used order never has a place.
  if (sortBy == "used_priority") return std::make_pair(SortOrder::Used, std::string());
  if (sortBy == "location_priority") {
    const Area* city = FindPlaceByName(company.current_city);
    return std::make_pair(SortOrder::Place, city != nullptr ? city->code : std::string());
  }
  if (sortBy == "seat_priority") return std::make_pair(SortOrder::Place, company.seat_code);
  return std::nullopt;
}

// List page texts by the request they answer, each with the vehicles' version it was made
// at; a bounded number of them, for every storage of the process.
class ListPageCache {
 public:
  // Looks up and stores under mutex_ but calls make() without it, so a slow page does not block
  // hits on other keys. Two threads that miss on the same key may both build the page, and the
  // later store is the one kept. An entry whose version differs is rebuilt and overwritten.
  std::string text(const std::string& key, std::int64_t version, const std::function<std::string()>& make) {
    {
      std::lock_guard lock(mutex_);
      const auto it = pages_.find(key);
      if (it != pages_.end() && it->second.version == version) return it->second.text;
    }
    std::string made = make();
    std::lock_guard lock(mutex_);
    // No single entry is evicted. When a new page arrives with 256 pages stored, the whole map is
    // emptied and only that page remains.
    if (pages_.size() >= kMaxPages) pages_.clear();
    pages_[key] = {version, made};
    return made;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    pages_.clear();
  }

 private:
  // A fleet of 100 000 vehicles in pages of 999, in both orders, with room to spare.
  static constexpr std::size_t kMaxPages = 256;
  // The page text together with the vehicles version it was built at.
  struct Page {
    std::int64_t version = 0;
    std::string text;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Page> pages_;
};

// A function-local static, built once on first use; C++ makes that initialisation thread-safe.
ListPageCache& ListPages() {
  static ListPageCache pages;
  return pages;
}

// Gives -1 if the data_versions row is missing.
std::int64_t VehiclesVersion(Database& db) {
  Statement version = db.prepareCached("SELECT version FROM data_versions WHERE name = 'vehicles'");
  return version.step() ? version.integer(0) : -1;
}

// One list page as the answer's result text.
std::string CarListPageText(Database& db, std::int64_t companyId, const std::pair<SortOrder, std::string>& order,
                            std::int64_t pageNo, std::int64_t pageSize) {
  std::string text;
  text.reserve(static_cast<std::size_t>(pageSize) * kListedVehicleBytes);
  JsonTextWriter json(text);
  json.beginObject().key("total_results").number(CountVehicles(db, companyId));
  json.key("car_lists").beginArray();
  VisitVehiclePage(db, companyId, order.first, order.second, (pageNo - 1) * pageSize, pageSize,
                   [&](const Vehicle& vehicle) { WriteCarListMember(json, vehicle); });
  json.endArray().endObject();
  return text;
}

}  // namespace

// Fields the call can't set, such as the location and times, are left at their defaults.
VehicleData VehicleDataFrom(const ParamList& params) {
  VehicleData data;
  data.plate_number = params.value("plate_number");
  data.locate_number = params.value("locate_number");
  data.driver_name = params.value("driver_name");
  data.expected_flow = params.value("expected_flow");
  data.driver_gender = params.value("driver_gender");
  data.driver_id_number = params.value("driver_id_number");
  data.model_1 = params.value("model_1");
  data.model_2 = params.value("model_2");
  data.model_3 = params.value("model_3");
  data.model_4 = params.value("model_4");
  data.length = params.value("length");
  data.tonnage = params.value("tonnage");
  data.volume = params.value("volume");
  data.width = params.value("width");
  data.height = params.value("height");
  data.description = params.value("description");
  return data;
}

// Collects every refusal rather than stopping at the first. An empty plate or locate number gets
// the empty-field message instead of the format message. driver_id_number is limited by bytes
// only. Each model field is checked against its own group, 1 to 4.
Validates CheckVehicleFields(const VehicleData& data) {
  Validates refusals;
  if (data.plate_number.empty()) {
    refusals.add("plate_number", "车牌号码不能为空");
  } else if (!IsPlateNumber(data.plate_number)) {
    refusals.add("plate_number", "车牌号码格式不正确");
  }
  if (data.locate_number.empty()) {
    refusals.add("locate_number", "随车手机不能为空");
  } else if (!IsMobileNumber(data.locate_number)) {
    refusals.add("locate_number", "手机号码无效");
  }
  CheckFreeText(refusals, "driver_name", data.driver_name, 20, "随车司机");
  if (!data.driver_gender.empty() && data.driver_gender != "男" && data.driver_gender != "女") {
    refusals.add("driver_gender", "司机性别只能是男或女");
  }
  if (data.driver_id_number.size() > 32) refusals.add("driver_id_number", "身份证号过长");
  CheckFlow(refusals, data.expected_flow);
  const std::string* models[] = {&data.model_1, &data.model_2, &data.model_3, &data.model_4};
  for (int group = 1; group <= 4; ++group) {
    const std::string& code = *models[group - 1];
    if (!code.empty() && !IsTypeCode(group, code)) {
      refusals.add("model_" + std::to_string(group), "车型代码无效: " + code);
    }
  }
  CheckNumberField(refusals, "length", data.length, "车长数据无效");
  CheckNumberField(refusals, "tonnage", data.tonnage, "吨位数据无效");
  CheckNumberField(refusals, "volume", data.volume, "容积数据无效");
  CheckNumberField(refusals, "width", data.width, "车宽数据无效");
  CheckNumberField(refusals, "height", data.height, "车高数据无效");
  CheckFreeText(refusals, "description", data.description, 200, "备注");
  return refusals;
}

// With no parameters the call asks for used_priority, page 1 and size 999. A page_size above
// kMaxPageSize (1000) is refused along with the other faults.
Outcome ListCars(CallContext& call) {
  const std::string* sortBy = call.params.find("sort_by");
  const auto order = ListOrder(sortBy != nullptr ? *sortBy : "used_priority", *call.company);
  const std::string* pageNoText = call.params.find("page_no");
  const std::string* pageSizeText = call.params.find("page_size");
  const auto pageNo = pageNoText != nullptr ? PositiveNumber(*pageNoText) : std::int64_t{1};
  const auto pageSize = pageSizeText != nullptr ? PositiveNumber(*pageSizeText) : std::int64_t{999};
  Validates refusals;
  if (!order) refusals.add("sort_by", "排序方式无效");
  if (!pageNo) refusals.add("page_no", "页码必须是正整数");
  if (!pageSize || *pageSize > kMaxPageSize) {
    refusals.add("page_size", "每页数量必须在1到" + std::to_string(kMaxPageSize) + "之间");
  }
  // Refuses before any transaction is opened, so bad parameters never touch the database.
  if (!refusals.empty()) return Outcome::Refuse(std::move(refusals));
  // The page is written as text while its rows are read: a 999-vehicle page never exists
  // as a document. The text is kept until the data changes: a client that reads the whole
  // fleet page by page, again and again, gets the same texts without their being made anew.
  return call.storage.transact([&](Database& db) {
    // This runs before the version is read, so any vehicle rows it changes raise the version and
    // the cached page is rebuilt rather than served stale.
    OpenDueAuthorisations(db, call.console, call.now);
    const std::int64_t companyId = call.company->id;
    // The cache is shared by the whole process, so the key starts with db.serial(). An empty place
    // leaves two adjacent slashes, for example "1/7/<order>//2/50".
    const std::string key = std::to_string(db.serial()) + "/" + std::to_string(companyId) + "/" +
                            std::to_string(static_cast<int>(order->first)) + "/" + order->second + "/" +
                            std::to_string(*pageNo) + "/" + std::to_string(*pageSize);
    return Outcome::OkText(ListPages().text(
        key, VehiclesVersion(db), [&] { return CarListPageText(db, companyId, *order, *pageNo, *pageSize); }));
  });
}

void ForgetListPages() { ListPages().clear(); }

// Format checks run before the transaction. Uniqueness checks run inside it, so they see the same
// rows the insert does. A plate is checked across all companies, matching the plate_number UNIQUE
// column; the locate number is checked within the company, matching UNIQUE (company_id,
// locate_number). Empty fields skip these lookups because they already have a refusal.
Outcome AddCar(CallContext& call) {
  const VehicleData data = VehicleDataFrom(call.params);
  Validates refusals = CheckVehicleFields(data);
  return call.storage.transact([&](Database& db) {
    const std::int64_t companyId = call.company->id;
    if (!data.plate_number.empty() && PlateTaken(db, data.plate_number)) {
      refusals.add("plate_number", "车牌号码已经注册");
    }
    if (!data.locate_number.empty() && VehicleUsingLocateNumber(db, companyId, data.locate_number)) {
      refusals.add("locate_number", "随车手机已经添加");
    }
    if (!refusals.empty()) return Outcome::Refuse(refusals);
    InsertVehicle(db, companyId, data, call.now);
    Json result = Json::object();
    result["plate_number"] = data.plate_number;
    return Outcome::Ok(std::move(result));
  });
}

// The plate identifies the vehicle and is not changed by the edit. An unknown plate returns only
// the not-found failure, even if there are field refusals. A locate number already used by this
// same vehicle is accepted.
Outcome EditCar(CallContext& call) {
  const VehicleData data = VehicleDataFrom(call.params);
  call.params.require("plate_number");
  Validates refusals = CheckVehicleFields(data);
  return call.storage.transact([&](Database& db) {
    const std::int64_t companyId = call.company->id;
    const std::optional<Vehicle> vehicle = FindVehicle(db, companyId, data.plate_number);
    if (!vehicle) return VehicleNotFound(data.plate_number);
    const auto user = VehicleUsingLocateNumber(db, companyId, data.locate_number);
    if (!data.locate_number.empty() && user && *user != vehicle->id) {
      refusals.add("locate_number", "随车手机已经添加");
    }
    if (!refusals.empty()) return Outcome::Refuse(refusals);
    UpdateVehicleData(db, *vehicle, data, call.now);
    Json result = Json::object();
    result["plate_number"] = data.plate_number;
    return Outcome::Ok(std::move(result));
  });
}

// FindVehicle is given the caller's company id, so a plate that belongs to another company answers
// as not found.
Outcome DeleteCar(CallContext& call) {
  const std::string& plate = call.params.require("plate_number");
  return call.storage.transact([&](Database& db) {
    const std::optional<Vehicle> vehicle = FindVehicle(db, call.company->id, plate);
    if (!vehicle) return VehicleNotFound(plate);
    DeleteVehicle(db, vehicle->id);
    Json result = Json::object();
    result["plate_number"] = plate;
    return Outcome::Ok(std::move(result));
  });
}

}  // namespace devservice
