#include "windows/fleet/TLocateBatch.h"

#include <QMetaObject>

#include <algorithm>

#include "Korvane/HttpClient.h"
#include "windows/fleet/BatchLocateTexts.h"

TLocateBatch::TLocateBatch(std::vector<QString> plates, std::string registerContactNumber, int callsInFlight,
                           QObject* parent)
    : QObject(parent),
      plates_(std::move(plates)),
      registerContactNumber_(std::move(registerContactNumber)),
      callsInFlight_(std::max(1, callsInFlight)) {
  plateNumbers_.reserve(plates_.size());
  for (const QString& plate : plates_) plateNumbers_.push_back(plate.toStdString());
  summary_.total = total();
}

TLocateBatch::~TLocateBatch() {
  stopSending_ = true;
  closing_ = true;
  for (std::thread& worker : workers_)
    if (worker.joinable()) worker.join();
}

void TLocateBatch::start() {
  const int threads = std::min(callsInFlight_, total());
  workersRunning_ = threads;
  if (threads == 0) {
    finished_ = true;
    QMetaObject::invokeMethod(this, &TLocateBatch::finished, Qt::QueuedConnection);
    return;
  }
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

void TLocateBatch::cancel() {
  if (finished_ || stopSending_) return;
  summary_.cancelled = true;
  stopSending_ = true;
}

void TLocateBatch::work() {
  const Korvane::Http::AbortScope abortable{&closing_};
  for (;;) {
    std::size_t index = 0;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (stopSending_ || next_ == plateNumbers_.size()) break;
      index = next_++;
    }
    const int at = static_cast<int>(index);
    QMetaObject::invokeMethod(
        this, [this, at] { emit sending(plates_[static_cast<std::size_t>(at)]); }, Qt::QueuedConnection);
    Korvane::TLocateAnswer answer;
    const Korvane::TMYResult result = Korvane::LocateCar(registerContactNumber_, plateNumbers_[index], answer);
    if (closing_) break;
    // Every further call would be refused alike: the other threads send nothing more either.
    if (!result.success && fleet::StopsLocating(result.code)) stopSending_ = true;
    // Answers from one thread arrive in the order they were posted, before its end.
    QMetaObject::invokeMethod(
        this, [this, at, result, answer] { takeAnswer(at, result, answer); }, Qt::QueuedConnection);
  }
  if (!closing_)
    QMetaObject::invokeMethod(
        this, [this] { workerEnded(); }, Qt::QueuedConnection);
}

void TLocateBatch::takeAnswer(int index, const Korvane::TMYResult& result, Korvane::TLocateAnswer answer) {
  const QString& plate = plates_[static_cast<std::size_t>(index)];
  if (result.success) {
    summary_.located.push_back(plate);
    // Answers of calls made side by side arrive in any order, and each carries the balance
    // after its own charge: the lowest is the balance after all of them so far.
    if (lowestBalance_ && *lowestBalance_ < answer.account_balance) answer.account_balance = *lowestBalance_;
    lowestBalance_ = answer.account_balance;
  } else {
    summary_.failed.emplace_back(plate, result);
    if (fleet::StopsLocating(result.code) && !summary_.stoppedBy) summary_.stoppedBy = result;
  }
  emit answered(plate, result, answer);
}

void TLocateBatch::workerEnded() {
  if (--workersRunning_ > 0) return;
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
  // A cancel that came after the last call was taken cancelled nothing.
  if (summary_.notSent() == 0) summary_.cancelled = false;
  finished_ = true;
  emit finished();
}
