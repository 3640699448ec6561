#include "windows/fleet/import/ImportSender.h"

#include <QMetaObject>

#include "Korvane/VehicleCalls.h"

#include <optional>

namespace fleetimport {

bool IsTransportFailure(const Korvane::TMYResult& result) {
  return !result.success && (result.code == "000" || result.code == "001" || result.code == "002");
}

bool SaysThePlateIsTaken(const Korvane::TMYResult& result) {
  const std::string plate = "车牌号码";
  for (const std::string* text : {&result.message, &result.detail}) {
    const std::size_t at = text->find(plate);
    if (at != std::string::npos && text->find("已", at + plate.size()) != std::string::npos) return true;
  }
  return false;
}

std::optional<Korvane::CarPtr> FindOnService(const Korvane::TCar& sent) {
  Korvane::TCars fleet;
  const std::string company(sent.register_contact_number);
  if (!Korvane::GetCarPage(company, 1, 0, fleet).success || !fleet.cars) return std::nullopt;
  if (fleet.total_results > static_cast<int>(fleet.cars->size())) Korvane::LoadMorePages(company, fleet, 0);
  if (!fleet.cars) return std::nullopt;
  for (const Korvane::CarPtr& car : *fleet.cars)
    if (car->plate_number == sent.plate_number) return car;
  return Korvane::CarPtr();
}

bool IsTheSentVehicle(const Korvane::TCar& found, const Korvane::TCar& sent) {
  return found.plate_number == sent.plate_number && found.locate_number == sent.locate_number &&
         found.driver_name == sent.driver_name;
}

TImportSender::TImportSender(std::vector<Korvane::CarPtr> cars, QObject* receiver, Handlers handlers)
    : cars_(std::move(cars)), receiver_(receiver), handlers_(std::move(handlers)) {}

TImportSender::~TImportSender() {
  *closing_ = true;
  cancelled_ = true;
  if (thread_.joinable()) thread_.join();
}

void TImportSender::start() {
  thread_ = std::thread([this] { run(); });
}

// Runs `call` on the receiver's thread unless the sender is going away meanwhile.
void TImportSender::post(std::function<void()> call) {
  QObject* receiver = receiver_.data();
  if (receiver == nullptr) return;
  QMetaObject::invokeMethod(
      receiver,
      [closing = closing_, call = std::move(call)] {
        if (!*closing) call();
      },
      Qt::QueuedConnection);
}

// An answer that was lost (the connection dropped or timed out after the request went out)
// or a refusal for a plate the service already holds: the vehicle list says whether this row
// is there. Found as it was sent, the row has arrived; not found after a lost answer, it was
// not stored; a list that cannot be read leaves the answer as it was.
Korvane::TMYResult TImportSender::settle(std::size_t i, Korvane::TMYResult result) {
  const bool lost = IsTransportFailure(result);
  if (!lost && !SaysThePlateIsTaken(result)) return result;
  const std::optional<Korvane::CarPtr> found = FindOnService(*cars_[i]);
  if (!found || !*found || !IsTheSentVehicle(**found, *cars_[i])) return result;
  Korvane::TMYResult arrived;
  arrived.success = true;
  arrived.detail = lost ? "answer lost, found in the vehicle list" : "already there as sent";
  return arrived;
}

void TImportSender::run() {
  std::size_t sent = 0;
  for (std::size_t i = 0; i < cars_.size() && !cancelled_; ++i) {
    post([started = handlers_.rowStarted, i] { started(i); });
    const Korvane::TMYResult result = settle(i, Korvane::SaveCar(*cars_[i], 1));
    ++sent;
    post([answered = handlers_.rowAnswered, i, result] { answered(i, result); });
    if (IsTransportFailure(result)) break;
  }
  post([finished = handlers_.finished, sent] { finished(sent); });
}

}  // namespace fleetimport
