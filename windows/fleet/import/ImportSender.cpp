#include "windows/fleet/import/ImportSender.h"

#include <QMetaObject>

#include "Korvane/VehicleCalls.h"

namespace fleetimport {

bool IsTransportFailure(const Korvane::TMYResult& result) {
  return !result.success && (result.code == "000" || result.code == "001" || result.code == "002");
}

TImportSender::TImportSender(std::vector<Korvane::CarPtr> cars, QObject* receiver, Handlers handlers)
    : cars_(std::move(cars)), receiver_(receiver), handlers_(std::move(handlers)) {}

TImportSender::~TImportSender() {
  *closing_ = true;
  cancelled_ = true;
  if (thread_.joinable()) thread_.join();
}

void TImportSender::start() { thread_ = std::thread([this] { run(); }); }

// Runs `call` on the receiver's thread unless the sender is going away meanwhile.
void TImportSender::post(std::function<void()> call) {
  QObject* receiver = receiver_.data();
  if (receiver == nullptr) return;
  QMetaObject::invokeMethod(
      receiver, [closing = closing_, call = std::move(call)] { if (!*closing) call(); }, Qt::QueuedConnection);
}

void TImportSender::run() {
  std::size_t sent = 0;
  for (std::size_t i = 0; i < cars_.size() && !cancelled_; ++i) {
    post([started = handlers_.rowStarted, i] { started(i); });
    const Korvane::TMYResult result = Korvane::SaveCar(*cars_[i], 1);
    ++sent;
    post([answered = handlers_.rowAnswered, i, result] { answered(i, result); });
    if (IsTransportFailure(result)) break;
  }
  post([finished = handlers_.finished, sent] { finished(sent); });
}

}  // namespace fleetimport
