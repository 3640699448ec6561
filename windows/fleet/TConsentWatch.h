// The watch for drivers' consent: after the client asked the service to send a driver the
// authorisation SMS, the driver may reply minutes or hours later. The watch asks the service for
// the vehicle's locate status in the background, often at first and more rarely later, for a day
// at most, a few calls at a time, and says when a driver's consent has arrived. The vehicles
// watched are kept in the settings file per company, so that a restart goes on watching.
// A vehicle whose status the service keeps refusing is given up after a few tries, said once;
// a service that cannot be reached makes the whole watch wait. Lives on the GUI thread; the
// calls run on threads of their own and touch no record.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Korvane/TMYResult.h"

class TConsentWatch : public QObject {
  Q_OBJECT

 public:
  using Clock = std::chrono::system_clock;

  struct Timing {
    std::chrono::seconds early{120};        // between checks in the first hour
    std::chrono::seconds later{600};        // between checks after it
    std::chrono::seconds longest{86400};    // a vehicle is watched no longer
    std::chrono::milliseconds tick{15000};  // how often the watch looks for checks due
    int triesOnError = 3;                   // refusals of a vehicle's check before it is given up
    int callsAtOnce = 2;
  };

  // The watch of the company with this contact number, with the vehicles the settings keep.
  TConsentWatch(std::string registerContactNumber, Timing timing, QObject* parent = nullptr);
  // Aborts the checks in flight and waits for their threads.
  ~TConsentWatch() override;
  TConsentWatch(const TConsentWatch&) = delete;
  TConsentWatch& operator=(const TConsentWatch&) = delete;

  // The timing of the watches made from now on, the fleet window's; a test shortens it.
  static Timing& defaultTiming();

  const std::string& registerContactNumber() const { return registerContactNumber_; }
  // Watches the vehicle from now (again from now when it was watched already).
  void watch(const QString& plate);
  // Watches it no more; nothing when it is not watched.
  void unwatch(const QString& plate);
  bool isWatched(const QString& plate) const { return vehicles_.count(plate) != 0; }
  // Since when the vehicle is watched; the epoch when it is not.
  Clock::time_point since(const QString& plate) const;
  std::vector<QString> watched() const;
  // Looks for the checks due now, as the timer does.
  void checkDue();

 signals:
  void watchChanged(const QString& plate, bool watched);
  // The driver consented: the service says locating is opened.
  void consentArrived(const QString& plate);
  // The service refused the vehicle's check `triesOnError` times: it is not watched any more.
  void gaveUp(const QString& plate, const Korvane::TMYResult& result);

 private:
  struct Vehicle {
    Clock::time_point since;
    Clock::time_point due;
    int refusals = 0;
    bool checking = false;
  };
  struct Check;

  void startCheck(const QString& plate, Vehicle& vehicle);
  void takeAnswer(const QString& plate, const Korvane::TMYResult& result, int status);
  Clock::duration intervalFor(const Vehicle& vehicle, Clock::time_point now) const;
  void releaseEndedChecks();
  void load();
  void save() const;

  std::string registerContactNumber_;
  Timing timing_;
  std::map<QString, Vehicle> vehicles_;
  std::vector<std::unique_ptr<Check>> checks_;
  Clock::time_point pausedUntil_{};  // the service could not be reached: no check before
  std::atomic<bool> closing_{false};
  QTimer ticker_;
};
