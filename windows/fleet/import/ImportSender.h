// The sending of an import: the vehicles go to the service (SaveCar, mode 1) one after another
// on a thread of their own. Each row's start and answer are handed to the receiver's (the GUI)
// thread as they happen; a transport failure ("000", "001", "002") ends the sending, and so
// does cancel() once the row in flight has its answer. A lost answer, and a refusal of a plate
// the service holds, are settled by the vehicle list first: a row found there as it was sent
// has arrived (its answer is a success).
#pragma once

#include <QObject>
#include <QPointer>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "Korvane/FleetList.h"
#include "Korvane/TMYResult.h"

namespace fleetimport {

// Whether a result says the service was not reached (or did not answer in time).
bool IsTransportFailure(const Korvane::TMYResult& result);
// Whether a refusal is for a plate the service already holds.
bool SaysThePlateIsTaken(const Korvane::TMYResult& result);
// The vehicle of `sent`'s plate in its company's list at the service: nullptr when the list
// lacks it, nullopt when the list cannot be read.
std::optional<Korvane::CarPtr> FindOnService(const Korvane::TCar& sent);
// Whether a vehicle found at the service is the one sent: plate, mobile and driver.
bool IsTheSentVehicle(const Korvane::TCar& found, const Korvane::TCar& sent);

class TImportSender {
 public:
  struct Handlers {
    std::function<void(std::size_t index)> rowStarted;
    std::function<void(std::size_t index, const Korvane::TMYResult& result)> rowAnswered;
    std::function<void(std::size_t sent)> finished;  // rows that had an answer
  };

  TImportSender(std::vector<Korvane::CarPtr> cars, QObject* receiver, Handlers handlers);
  // Cancels and waits for the row in flight; no handler runs afterwards.
  ~TImportSender();
  TImportSender(const TImportSender&) = delete;
  TImportSender& operator=(const TImportSender&) = delete;

  void start();
  // No further row is sent after the one in flight.
  void cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }

 private:
  void run();
  Korvane::TMYResult settle(std::size_t i, Korvane::TMYResult result);
  void post(std::function<void()> call);

  std::vector<Korvane::CarPtr> cars_;
  QPointer<QObject> receiver_;
  Handlers handlers_;
  std::atomic<bool> cancelled_{false};
  // Shared with the calls posted to the receiver, which may run after the sender is gone.
  std::shared_ptr<std::atomic<bool>> closing_ = std::make_shared<std::atomic<bool>>(false);
  std::thread thread_;
};

}  // namespace fleetimport
