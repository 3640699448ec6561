#include "windows/fleet/TConsentWatch.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <sstream>

#include "Korvane/CallLayer.h"
#include "Korvane/HttpClient.h"
#include "Korvane/VehicleCalls.h"
#include "settings/IniFile.h"
#include "settings/SettingsError.h"
#include "settings/SettingsFile.h"
#include "uLogger/uLogger.h"

namespace {

// The settings section of the watched vehicles: one key per company (its contact number), the
// vehicles as "plate seconds-since-epoch" joined by ",".
constexpr const char* kSectionWatch = "CONSENTWATCH";
// The most vehicles watched at once; the oldest go first beyond it.
constexpr std::size_t kMostWatched = 2000;

// The client's own codes for an answer that never came: the service was not reached.
bool Unreached(const std::string& code) { return code == "000" || code == "001" || code == "002"; }

// A plate the settings line can hold: no separator of the line in it.
bool Storable(const QString& plate) {
  return !plate.isEmpty() && !plate.contains(QLatin1Char(',')) && !plate.contains(QLatin1Char(' '));
}

}  // namespace

// One status check on a thread of its own; its answer is handed to the watch on the GUI thread.
struct TConsentWatch::Check {
  std::thread thread;
  std::atomic<bool> ended{false};
  ~Check() {
    if (thread.joinable()) thread.join();
  }
};

TConsentWatch::Timing& TConsentWatch::defaultTiming() {
  static Timing timing;
  return timing;
}

TConsentWatch::TConsentWatch(std::string registerContactNumber, Timing timing, QObject* parent)
    : QObject(parent), registerContactNumber_(std::move(registerContactNumber)), timing_(timing) {
  load();
  connect(&ticker_, &QTimer::timeout, this, &TConsentWatch::checkDue);
  ticker_.start(static_cast<int>(timing_.tick.count()));
}

TConsentWatch::~TConsentWatch() {
  closing_ = true;
  checks_.clear();
}

TConsentWatch::Clock::time_point TConsentWatch::since(const QString& plate) const {
  const auto vehicle = vehicles_.find(plate);
  return vehicle == vehicles_.end() ? Clock::time_point{} : vehicle->second.since;
}

std::vector<QString> TConsentWatch::watched() const {
  std::vector<QString> plates;
  for (const auto& [plate, vehicle] : vehicles_) plates.push_back(plate);
  return plates;
}

void TConsentWatch::watch(const QString& plate) {
  if (plate.isEmpty()) return;
  const Clock::time_point now = Korvane::Now();
  Vehicle& vehicle = vehicles_[plate];
  vehicle.since = now;
  vehicle.due = now + timing_.early;
  vehicle.refusals = 0;
  if (vehicles_.size() > kMostWatched) {
    const auto oldest = std::min_element(vehicles_.begin(), vehicles_.end(),
                                         [](const auto& a, const auto& b) { return a.second.since < b.second.since; });
    const QString gone = oldest->first;
    vehicles_.erase(oldest);
    emit watchChanged(gone, false);
  }
  save();
  emit watchChanged(plate, true);
}

void TConsentWatch::unwatch(const QString& plate) {
  if (vehicles_.erase(plate) == 0) return;
  save();
  emit watchChanged(plate, false);
}

TConsentWatch::Clock::duration TConsentWatch::intervalFor(const Vehicle& vehicle, Clock::time_point now) const {
  return now - vehicle.since < std::chrono::hours(1) ? Clock::duration(timing_.early) : Clock::duration(timing_.later);
}

void TConsentWatch::checkDue() {
  releaseEndedChecks();
  const Clock::time_point now = Korvane::Now();
  // A day is long enough for any driver: older watches end without a word.
  std::vector<QString> expired;
  for (const auto& [plate, vehicle] : vehicles_)
    if (!vehicle.checking && now - vehicle.since >= timing_.longest) expired.push_back(plate);
  for (const QString& plate : expired) unwatch(plate);
  if (now < pausedUntil_) return;
  for (auto& [plate, vehicle] : vehicles_) {
    if (static_cast<int>(checks_.size()) >= timing_.callsAtOnce) break;
    if (!vehicle.checking && vehicle.due <= now) startCheck(plate, vehicle);
  }
}

void TConsentWatch::startCheck(const QString& plate, Vehicle& vehicle) {
  vehicle.checking = true;
  auto check = std::make_unique<Check>();
  Check* running = check.get();
  running->thread =
      std::thread([this, running, plate, plateNumber = plate.toStdString(), number = registerContactNumber_] {
        int status = -1;
        Korvane::TMYResult result;
        {
          const Korvane::Http::AbortScope abortable{&closing_};
          result = Korvane::GetLocateStatus(number, plateNumber, status);
        }
        if (!closing_)
          QMetaObject::invokeMethod(
              this, [this, plate, result, status] { takeAnswer(plate, result, status); }, Qt::QueuedConnection);
        running->ended = true;
      });
  checks_.push_back(std::move(check));
}

void TConsentWatch::releaseEndedChecks() {
  std::erase_if(checks_, [](const std::unique_ptr<Check>& check) { return check->ended.load(); });
}

void TConsentWatch::takeAnswer(const QString& plate, const Korvane::TMYResult& result, int status) {
  const auto found = vehicles_.find(plate);
  // Unwatched meanwhile (the vehicle deleted, the user stopped watching it): nothing to say.
  if (found == vehicles_.end()) return;
  Vehicle& vehicle = found->second;
  vehicle.checking = false;
  const Clock::time_point now = Korvane::Now();
  if (result.success && status == 1) {
    unwatch(plate);
    emit consentArrived(plate);
    return;
  }
  if (!result.success && Unreached(result.code)) {
    // The service is down or the network is: every check waits, none is counted against its
    // vehicle.
    pausedUntil_ = now + timing_.early;
    vehicle.due = pausedUntil_;
    return;
  }
  if (!result.success && ++vehicle.refusals >= timing_.triesOnError) {
    LogError("consent watch: the service refused the locate status of " + plate.toStdString() + " " +
             std::to_string(vehicle.refusals) + " times, the last with " + result.code + " " + result.message);
    unwatch(plate);
    emit gaveUp(plate, result);
    return;
  }
  vehicle.due = now + intervalFor(vehicle, now);
}

void TConsentWatch::load() {
  const std::string line =
      TIniFile(SettingsFilePath()).ReadString(kSectionWatch, registerContactNumber_, std::string());
  std::istringstream entries(line);
  std::string entry;
  const Clock::time_point now = Korvane::Now();
  while (std::getline(entries, entry, ',')) {
    const std::size_t blank = entry.rfind(' ');
    if (blank == std::string::npos || blank == 0) continue;
    long long seconds = 0;
    try {
      seconds = std::stoll(entry.substr(blank + 1));
    } catch (const std::exception&) {
      continue;
    }
    Vehicle vehicle;
    vehicle.since = Clock::time_point(std::chrono::seconds(seconds));
    vehicle.due = now;  // the first check soon after a start: the reply may have come meanwhile
    vehicles_[QString::fromStdString(entry.substr(0, blank))] = vehicle;
  }
}

void TConsentWatch::save() const {
  std::string line;
  for (const auto& [plate, vehicle] : vehicles_) {
    if (!Storable(plate)) continue;
    if (!line.empty()) line += ',';
    line += plate.toStdString() + ' ' +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(vehicle.since.time_since_epoch()).count());
  }
  try {
    TIniFile(SettingsFilePath()).WriteString(kSectionWatch, registerContactNumber_, line);
  } catch (const ESettingsWrite& failure) {
    // The watch goes on in memory; only a restart forgets it.
    LogError(std::string("consent watch: the watched vehicles were not saved: ") + failure.what());
  }
}
