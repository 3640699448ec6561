#include "windows/fleet/TAyncOpenLocate.h"

#include <QMetaObject>

#include "Korvane/HttpClient.h"
#include "Korvane/VehicleCalls.h"

TAyncOpenLocate::TAyncOpenLocate(Korvane::CarPtr record, std::string registerContactNumber, QObject* receiver,
                                 Completion onOpened)
    : car(std::move(record)),
      registerContactNumber_(std::move(registerContactNumber)),
      receiver_(receiver),
      onOpened_(std::move(onOpened)) {
  // The plate is read here, on the creating thread: the thread touches no record.
  if (car) plateNumber_ = car->plate_number;
}

TAyncOpenLocate::~TAyncOpenLocate() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void TAyncOpenLocate::start() {
  thread_ = std::thread([this] { run(); });
}

void TAyncOpenLocate::run() {
  {
    const Korvane::Http::AbortScope abortable{&stop_};
    result = Korvane::OpenLocate(registerContactNumber_, plateNumber_, requestTimes);
  }
  if (!stop_) {
    // The hand-over carries copies: this object may be gone by the time it runs.
    QMetaObject::invokeMethod(
        receiver_,
        [completion = onOpened_, record = car, times = requestTimes, answer = result] {
          completion(record, times, answer);
        },
        Qt::QueuedConnection);
  }
  finished_ = true;
}
