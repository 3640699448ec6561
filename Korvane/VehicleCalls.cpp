#include "Korvane/VehicleCalls.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <optional>
#include <vector>

#include "Korvane/CallLayer.h"
#include "Korvane/CarPageReader.h"
#include "Korvane/Codec.h"
#include "Korvane/DateTime.h"
#include "Korvane/Failures.h"
#include "Korvane/FetchThread.h"
#include "Korvane/HttpClient.h"
#include "Korvane/JsonReader.h"
#include "Korvane/Session.h"

namespace Korvane {
namespace {

const CallSpec kAdd{"/car/add", HttpMethod::Post, "新增车辆异常 - ", false};
const CallSpec kEdit{"/car/edit", HttpMethod::Post, "新增车辆异常 - ", false};
const CallSpec kDelete{"/car/delete", HttpMethod::Get, "删除车辆异常 - ", false};
// A page of 999 vehicles is about half a megabyte; written wholly in \u escapes (six bytes a
// character) it could be several times that. Every other answer keeps the call layer's limit.
constexpr std::size_t kListPageAnswerLimit = std::size_t{16} * 1024 * 1024;
const CallSpec kList{"/car/list", HttpMethod::Get, "获取车辆列表异常 - ", false, kListPageAnswerLimit};
const CallSpec kLocate{"/car/locate", HttpMethod::Get, "定位车辆异常 - ", false};
const CallSpec kOpenLocate{"/car/open_locate", HttpMethod::Get, "开通车辆定位异常 - ", false};
const CallSpec kLocateStatus{"/car/get_locate_status", HttpMethod::Get, "获取开通定位状态异常 - ", false};

ParamList VehicleKey(const std::string& register_contact_number, const std::string& plate_number) {
  return {"token=" + SessionToken(), "register_contact_number=" + register_contact_number,
          "plate_number=" + plate_number};
}

// Fields 2 to 20 of a list element, in the order the service's members are read.
CarPtr ReadCar(const JsonObject& element) {
  auto car = std::make_shared<TCar>();
  car->plate_number = element.ScalarText("plate_number");
  car->model_1 = element.ScalarText("model_1");
  car->model_2 = element.ScalarText("model_2");
  car->length = element.ScalarText("length");
  car->tonnage = element.ScalarText("tonnage");
  car->location = element.ScalarText("location");
  car->located_time = element.ScalarText("located_time");
  car->driver_name = element.ScalarText("driver_name");
  car->locate_number = element.ScalarText("locate_number");
  car->expected_flow = element.ScalarText("expected_flow");
  car->driver_gender = element.ScalarText("driver_gender");
  car->driver_id_number = element.ScalarText("driver_id_number");
  car->model_3 = element.ScalarText("model_3");
  car->model_4 = element.ScalarText("model_4");
  car->volume = element.ScalarText("volume");
  car->width = element.ScalarText("width");
  car->height = element.ScalarText("height");
  car->description = element.ScalarText("description");
  car->locate_status = element.ScalarText("locate_status");
  return car;
}

TMYResult ReadLocateAnswer(const std::string& body, TLocateAnswer& answer) {
  const JsonObject json = JsonObject::Parse(body);
  TMYResult result = ReadEnvelope(json, false);
  if (!result.success) return result;
  const JsonObject fields = json.Object("result");
  TLocateAnswer read;
  read.position = fields.Text("location");
  read.account_balance = fields.Float("account_balance");
  result.detail = read.position;
  answer = std::move(read);
  return result;
}

}  // namespace

std::string SortByValue(int sort_index) {
  switch (sort_index) {
    case 0: return "used_priority";
    case 1: return "location_priority";
    default: return "seat_priority";
  }
}

TMYResult SaveCar(const TCar& car, int mode) {
  const ParamList list = {
      "token=" + SessionToken(),
      "register_contact_number=" + car.register_contact_number,
      "plate_number=" + car.plate_number,
      "model_1=" + car.model_1,
      "model_2=" + car.model_2,
      "length=" + car.length,
      "tonnage=" + car.tonnage,
      "driver_name=" + car.driver_name,
      "locate_number=" + car.locate_number,
      "expected_flow=" + car.expected_flow,
      "driver_gender=" + car.driver_gender,
      "driver_id_number=" + car.driver_id_number,
      "model_3=" + car.model_3,
      "model_4=" + car.model_4,
      "volume=" + car.volume,
      "width=" + car.width,
      "height=" + car.height,
      "description=" + car.description,
  };
  return RunCall(mode == 2 ? kEdit : kAdd, list, ReadResult);
}

TMYResult DeleteCar(const std::string& register_contact_number, const std::string& plate_number) {
  return RunCall(kDelete, VehicleKey(register_contact_number, plate_number), ReadResult);
}

// A list answer is plain JSON, its envelope as much as its vehicles: a vehicle's text such as
// "11%22x" is data, not an escape.
TMYResult ReadCarPageDocument(const std::string& body, int page_no, TCars& out) {
  const JsonObject answer = JsonObject::Parse(body);
  if (answer.Bool("success")) {
    const JsonObject result = answer.Object("result");
    out.total_results = result.Int32("total_results");
    if ((static_cast<long long>(page_no) - 1) * kPageSize < out.total_results) {
      CarList cars;
      const std::vector<JsonObject> elements = result.ObjectArray("car_lists");
      if (elements.size() > static_cast<std::size_t>(kPageSize))
        throw EBadAnswer("a page holds " + std::to_string(elements.size()) + " vehicles, more than the " +
                         std::to_string(kPageSize) + " asked for");
      cars.reserve(elements.size());
      for (const JsonObject& element : elements) cars.push_back(ReadCar(element));
      out.cars = std::move(cars);
    }
  }
  return ReadEnvelope(answer, true);
}

// Pages are read in one pass; any other answer, and any page that pass declines, as a
// document.
TMYResult ReadCarPage(const std::string& body, int page_no, TCars& out) {
  if (ReadSuccessPage(body, page_no, out)) {
    TMYResult result;
    result.success = true;
    return result;
  }
  return ReadCarPageDocument(body, page_no, out);
}

TMYResult GetCarPage(const std::string& register_contact_number, int page_no, int sort_index, TCars& out) {
  out = TCars();
  const ParamList list = {"token=" + SessionToken(), "register_contact_number=" + register_contact_number,
                          "sort_by=" + SortByValue(sort_index), "page_no=" + std::to_string(page_no),
                          "page_size=" + std::to_string(kPageSize)};
  return RunCall(kList, list, [&](const std::string& body) { return ReadCarPage(body, page_no, out); });
}

namespace {

// A page and the log lines of its failure, held until the pages before it have arrived.
struct TFetchedPage {
  TCars page;
  std::vector<std::string> failures;
};

}  // namespace

TCars& LoadMorePages(const std::string& register_contact_number, TCars& cars, int sort_index,
                     const std::atomic<bool>* stop, int maxVehicles) {
  // The service's count is believed up to the bound; pages beyond it are not asked for.
  cars.beyondBound = cars.total_results > maxVehicles;
  const int lastPage = std::min(cars.total_results, maxVehicles) / kPageSize + 1;
  // Set once the load ends early: the request made ahead for the next page is abandoned at
  // once instead of being waited for.
  std::atomic<bool> abandoned{false};
  // Two threads fetch the pages in turn, each on its own kept connection: page n + 2 is asked
  // of the thread that fetched page n, once page n has arrived.
  std::array<TFetchThread, 2> fetchers;
  const auto ask = [&register_contact_number, sort_index, stop, &abandoned, &fetchers](int page) {
    TFetchThread& fetcher = fetchers[static_cast<std::size_t>(page) % fetchers.size()];
    return fetcher.Run<TFetchedPage>([&register_contact_number, sort_index, stop, &abandoned, page] {
      const Http::AbortScope abortable{stop, &abandoned};
      THeldFailures held;
      TFetchedPage fetched;
      GetCarPage(register_contact_number, page, sort_index, fetched.page);
      fetched.failures = held.Release();
      return fetched;
    });
  };
  // Two pages are in flight at a time: while one page is read, the service already works on
  // the next. Pages are appended strictly in order; the first page without a list ends the
  // load, its failure is logged, and a request already made for the page after it is aborted
  // unlogged. A page known to have failed ends the load before the next one is asked for.
  std::future<TFetchedPage> pending;
  for (int page = 2; page <= lastPage; ++page) {
    if (stop != nullptr && stop->load()) break;
    if (!pending.valid()) pending = ask(page);  // the first page of the load
    std::optional<TFetchedPage> next;
    if (pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      next = pending.get();
      if (!next->page.cars) {
        WriteFailures(next->failures);
        break;
      }
    }
    std::future<TFetchedPage> following;
    if (page + 1 <= lastPage) following = ask(page + 1);
    if (!next) next = pending.get();
    pending = std::move(following);
    WriteFailures(next->failures);
    if (!next->page.cars) break;
    if (!cars.cars) cars.cars.emplace();
    // A page shorter than asked for is the last, whatever the count said.
    const bool shortPage = next->page.cars->size() < static_cast<std::size_t>(kPageSize);
    cars.cars->insert(cars.cars->end(), std::make_move_iterator(next->page.cars->begin()),
                      std::make_move_iterator(next->page.cars->end()));
    if (shortPage) {
      cars.beyondBound = false;
      break;
    }
  }
  abandoned = true;  // the fetch threads end once the page fetched ahead was given up
  return cars;
}

TMYResult LocateCar(const std::string& register_contact_number, const std::string& plate_number,
                    TLocateAnswer& answer) {
  return RunCall(kLocate, VehicleKey(register_contact_number, plate_number),
                 [&](const std::string& body) { return ReadLocateAnswer(body, answer); });
}

void ApplyLocateAnswer(const std::string& plate_number, const TLocateAnswer& answer) {
  const CarPtr car = FindCar(plate_number);
  if (!car) return;
  car->location = answer.position;
  car->located_time = FormatDateTime(Now());
  if (const auto company = Company()) company->account_balance = answer.account_balance;
}

TMYResult LocateCar(const std::string& register_contact_number, const std::string& plate_number) {
  TLocateAnswer answer;
  const TMYResult result = LocateCar(register_contact_number, plate_number, answer);
  if (result.success) ApplyLocateAnswer(plate_number, answer);
  return result;
}

TMYResult OpenLocate(const std::string& register_contact_number, const std::string& plate_number, int& request_times) {
  return RunCall(kOpenLocate, VehicleKey(register_contact_number, plate_number),
                 [&](const std::string& body) { return ReadOpenLocateResult(body, request_times); });
}

TMYResult GetLocateStatus(const std::string& register_contact_number, const std::string& plate_number,
                          int& locate_status) {
  return RunCall(kLocateStatus, VehicleKey(register_contact_number, plate_number),
                 [&](const std::string& body) { return ReadLocateStatusResult(body, locate_status); });
}

}  // namespace Korvane
