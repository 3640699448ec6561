// One open-locate request in the background: the service sends the driver the SMS that asks
// for the authorisation. The request runs on a thread of its own with the record and the
// company number it was given, and hands the record, the answer's request count and the result
// to its completion on the receiver's (the GUI) thread. It holds its own reference to the
// record, so a vehicle deleted meanwhile stays valid until the completion has run.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "Korvane/FleetList.h"
#include "Korvane/TMYResult.h"

class TAyncOpenLocate {
 public:
  using Completion = std::function<void(Korvane::CarPtr car, int requestTimes, Korvane::TMYResult result)>;

  TAyncOpenLocate(Korvane::CarPtr record, std::string registerContactNumber, QObject* receiver, Completion onOpened);
  // Aborts a request still in flight and waits for the thread; its completion does not run.
  ~TAyncOpenLocate();
  TAyncOpenLocate(const TAyncOpenLocate&) = delete;
  TAyncOpenLocate& operator=(const TAyncOpenLocate&) = delete;

  void start();
  // Set once the request has handed on its answer (or was stopped).
  bool finished() const { return finished_; }

 private:
  void run();

  Korvane::CarPtr car;
  int requestTimes = -1;
  Korvane::TMYResult result;
  std::string registerContactNumber_;
  std::string plateNumber_;
  QObject* receiver_;  // stops and waits for its requests before it goes
  Completion onOpened_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};
