// Locating several vehicles: the locate calls run on a few threads of their own, so that the
// service gets only a few calls at once, and each answer is handed to the GUI thread as it
// arrives. Cancelling stops the calls not yet sent; an answer that refuses for the account (the
// balance, the membership) stops them too, since every further call would be refused alike.
// The threads touch no record: whoever receives `answered` applies the answer.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Korvane/TMYResult.h"
#include "Korvane/VehicleCalls.h"
#include "windows/fleet/LocateSummary.h"

class TLocateBatch : public QObject {
  Q_OBJECT

 public:
  // Calls the service sees at once from one batch.
  static constexpr int kCallsInFlight = 3;

  TLocateBatch(std::vector<QString> plates, std::string registerContactNumber, int callsInFlight = kCallsInFlight,
               QObject* parent = nullptr);
  // Aborts the calls in flight and waits for the threads; nothing is handed on any more.
  ~TLocateBatch() override;
  TLocateBatch(const TLocateBatch&) = delete;
  TLocateBatch& operator=(const TLocateBatch&) = delete;

  void start();
  // The calls not yet sent are not sent; those in flight still answer.
  void cancel();

  int total() const { return static_cast<int>(plates_.size()); }
  // Answers handed on so far.
  int answeredCount() const { return static_cast<int>(summary_.located.size() + summary_.failed.size()); }
  bool isFinished() const { return finished_; }
  const fleet::TLocateSummary& summary() const { return summary_; }

 signals:
  // The call for this vehicle is about to be sent.
  void sending(const QString& plate);
  // The answer's balance is the lowest of the batch's answers so far.
  void answered(const QString& plate, const Korvane::TMYResult& result, const Korvane::TLocateAnswer& answer);
  void finished();

 private:
  // One thread's work: the next vehicle not yet taken, until none is left or sending stops.
  void work();
  // The GUI thread's side of an answer and of a thread that ended.
  void takeAnswer(int index, const Korvane::TMYResult& result, Korvane::TLocateAnswer answer);
  void workerEnded();

  std::vector<QString> plates_;
  std::vector<std::string> plateNumbers_;  // the same, for the threads
  std::string registerContactNumber_;
  int callsInFlight_;
  std::mutex mutex_;
  std::size_t next_ = 0;  // under mutex_
  std::atomic<bool> stopSending_{false};
  std::atomic<bool> closing_{false};
  std::vector<std::thread> workers_;
  int workersRunning_ = 0;  // GUI thread
  bool finished_ = false;
  std::optional<double> lowestBalance_;
  fleet::TLocateSummary summary_;
};
