#include "windows/fleet/TFleetSession.h"

#include <QTimer>

#include <algorithm>
#include <functional>
#include <span>
#include <utility>

#include "Korvane/CallLayer.h"
#include "Korvane/DateTime.h"
#include "Korvane/Session.h"
#include "uLogger/uLogger.h"
#include "windows/fleet/ConsentTexts.h"
#include "windows/fleet/grid/TFleetGridModel.h"
#include "windows/fleet/VehicleCells.h"

namespace {

// "yy-mm-dd hh:nn" of the client's clock now.
QString ShortNow() { return QString::fromStdString(Korvane::FormatDateTime(Korvane::Now())).mid(2, 14); }

// Runs `work` in a later turn of the event loop, as a zero timer: it takes its turn among the
// other timers. A queued call (QTimer::singleShot(0)) would come before them each turn, and a
// chain of such calls would hold every timer back until it ended.
void InNextTurn(QObject* context, std::function<void()> work) {
  auto* timer = new QTimer(context);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, context, [timer, work = std::move(work)] {
    timer->deleteLater();
    work();
  });
  timer->start(0);
}

// Consents arriving within this time of the first are announced with it.
constexpr int kGatherConsentsMs = 1000;

}  // namespace

TFleetSession* FleetSession = nullptr;

TFleetSession::TFleetSession(QObject* parent) : QObject(parent) {}

TFleetSession::~TFleetSession() {
  watch_.reset();
  stopLocating();
  stopDownload();
  stopOpenLocates();
}

void TFleetSession::announceRegistered() {
  const auto fleetList = Korvane::CurrentCars();
  emit registeredChanged(fleetList ? fleetList->total_results : 0);
}

void TFleetSession::announceOpened() { emit openedChanged(Korvane::CountOpened(Korvane::CurrentCars().get())); }

// ---- Loading -----------------------------------------------------------------------------------

void TFleetSession::clearRows() {
  // The rows the answers would be written to go.
  stopLocating();
  rows_->resetToBlank();
}

void TFleetSession::takeFirstPage(std::shared_ptr<Korvane::TCars> page) {
  watchSignedInCompany();
  Korvane::SetCurrentCars(page);
  if (page->total_results > 0 && page->cars && !page->cars->empty()) {
    const Korvane::CarList& cars = *page->cars;
    for (const Korvane::CarPtr& car : cars) fleet::CompleteFlow(*car);
    showInRow(1, cars.front());
    rows_->appendCars(cars, 1, Korvane::MembershipValid());
  }
  emit registeredChanged(page->total_results);
  emit openedChanged(Korvane::CountOpened(page.get()));
}

void TFleetSession::startDownload(const Korvane::TCars& page, int sortIndex, bool searchTexts) {
  busy = false;
  const int received = page.cars ? static_cast<int>(page.cars->size()) : 0;
  if (page.total_results <= 0 || page.total_results <= received) return;
  busy = true;
  const int generation = ++downloadGeneration;
  downloadThread = std::make_unique<TDownTread>(
      Korvane::RegisterContactNumber(), page.total_results, sortIndex, searchTexts, this,
      [this, generation](std::shared_ptr<Korvane::TCars> moreCars, std::shared_ptr<TDownTread::SearchTexts> texts) {
        // A download replaced or stopped meanwhile hands on nothing.
        if (generation == downloadGeneration && downloadThread) downloadFinished(std::move(moreCars), std::move(texts));
      });
  downloadThread->start();
}

void TFleetSession::stopDownload() {
  ++downloadGeneration;
  downloadThread.reset();
}

void TFleetSession::downloadFinished(std::shared_ptr<Korvane::TCars> moreCars,
                                     std::shared_ptr<TDownTread::SearchTexts> searchTexts) {
  int openedAmongMore = 0;
  if (downloadThread) {
    downloadThread->join();
    openedAmongMore = downloadThread->openedAmongMore();
    downloadThread.reset();
  }
  const std::shared_ptr<Korvane::TCars> fleetList = Korvane::CurrentCars();
  if (!fleetList || !moreCars->cars || moreCars->cars->empty()) {
    announceOpened();
    busy = false;
    return;
  }
  if (!fleetList->cars) fleetList->cars.emplace();
  Korvane::CarList& cars = *fleetList->cars;
  // The download thread completed the new records' destinations and counted the opened
  // ones: the GUI thread only appends them.
  const std::size_t from = cars.size();
  cars.insert(cars.end(), std::make_move_iterator(moreCars->cars->begin()),
              std::make_move_iterator(moreCars->cars->end()));
  moreCars->cars.reset();
  if (moreCars->beyondBound) {
    LogError("请求服务器异常 - the vehicle list counts more than " + std::to_string(Korvane::kMaxFleetVehicles) +
             " vehicles, the download stopped after " + std::to_string(cars.size()));
    emit fleetBeyondBound(cars.size());
  }
  emit openedChanged(Korvane::CountOpened(cars.begin(), cars.begin() + static_cast<std::ptrdiff_t>(from)) +
                     openedAmongMore);
  // One search text for each new record, or none.
  const bool textsHold = searchTexts && searchTexts->size() == cars.size() - from;
  rows_->setRowsArriving(true);
  rows_->reserveRows(rows_->storeRows() + static_cast<int>(cars.size() - from));
  handOverRows(from, from, textsHold ? std::move(searchTexts) : nullptr, downloadGeneration);
}

void TFleetSession::handOverRows(std::size_t from, std::size_t next, std::shared_ptr<TDownTread::SearchTexts> texts,
                                 int generation) {
  // Rows per turn of the event loop: a few milliseconds of the GUI thread's time.
  constexpr std::size_t kRowsPerTurn = 10000;
  // A download started since (a new sign-in) brings rows of its own.
  if (generation != downloadGeneration) {
    rows_->setRowsArriving(false);
    return;
  }
  const std::shared_ptr<Korvane::TCars> fleetList = Korvane::CurrentCars();
  const std::size_t size = fleetList && fleetList->cars ? fleetList->cars->size() : 0;
  const std::size_t last = std::min(size, next + kRowsPerTurn);
  if (next < last) {
    std::span<fleet::TRowSearchText> slice;
    if (texts) slice = std::span(*texts).subspan(next - from, last - next);
    rows_->appendCars(*fleetList->cars, next, Korvane::MembershipValid(), last, slice);
  }
  if (last < size) {
    InNextTurn(this, [this, from, last, texts = std::move(texts), generation]() mutable {
      handOverRows(from, last, std::move(texts), generation);
    });
    return;
  }
  rows_->setRowsArriving(false);
  busy = false;
}

// ---- Vehicles ------------------------------------------------------------------------------------

void TFleetSession::showInRow(int row, const Korvane::CarPtr& car) {
  fleet::CompleteFlow(*car);
  rows_->fillRow(row - 1, car, Korvane::MembershipValid());
}

void TFleetSession::showVehicle(const QString& plateNumber, const Korvane::CarPtr& car) {
  if (plateNumber.isEmpty()) {
    const bool onlyBlankRow = rows_->storeRows() == 1 && rows_->storeCell(0, fleet::kPlateColumn).isEmpty();
    if (!onlyBlankRow || rows_->rows() == 0) rows_->insertTopRow();
    showInRow(1, car);
    return;
  }
  const int store = rows_->lastStoreRowWithPlate(plateNumber);
  if (store < 0) return;
  fleet::CompleteFlow(*car);
  rows_->fillStoreRow(store, car, Korvane::MembershipValid());
}

void TFleetSession::addVehicle(const Korvane::CarPtr& car) {
  Korvane::InsertCar(car);
  showVehicle(QString(), car);
  announceRegistered();
}

void TFleetSession::replaceVehicle(const QString& plateNumber, const Korvane::CarPtr& car) {
  Korvane::ReplaceCar(plateNumber.toStdString(), car);
  showVehicle(plateNumber, car);
  announceRegistered();
}

void TFleetSession::removeVehicle(int row, const QString& plateNumber) {
  Korvane::RemoveCar(plateNumber.toStdString());
  if (watch_) watch_->unwatch(plateNumber);
  announceRegistered();
  if (rows_->storeRows() == 1)
    rows_->blankRow(row - 1);
  else
    rows_->removeRowAt(row - 1);
}

void TFleetSession::markLocating(const QString& plateNumber) {
  const int store = rows_->lastStoreRowWithPlate(plateNumber);
  if (store >= 0) rows_->setStoreCell(store, fleet::kPositionColumn, QStringLiteral("正在定位中..."));
}

void TFleetSession::takeLocateAnswer(const QString& plateNumber, const Korvane::TMYResult& result,
                                     const Korvane::TLocateAnswer& answer) {
  if (result.success) Korvane::ApplyLocateAnswer(plateNumber.toStdString(), answer);
  // The row is found again by its plate: it may have moved while the service answered.
  const int store = rows_->lastStoreRowWithPlate(plateNumber);
  if (!result.success) {
    if (store >= 0) rows_->setStoreCell(store, fleet::kPositionColumn, QStringLiteral("定位失败"));
    return;
  }
  if (store >= 0) {
    rows_->setStoreCell(store, fleet::kPositionColumn, QString::fromStdString(result.detail));
    rows_->setStoreCell(store, fleet::kTimeColumn, ShortNow());
  }
  if (const auto company = Korvane::Company()) emit balanceChanged(company->account_balance);
}

void TFleetSession::markOpened(const QString& plateNumber) {
  const Korvane::CarPtr car = Korvane::FindCar(plateNumber.toStdString());
  const bool wasOpened = car && car->locate_status == "1";
  // The record keeps the opened state too, so a reload's rows, a sort or a search agree.
  if (car) car->locate_status = "1";
  const int store = rows_->lastStoreRowWithPlate(plateNumber);
  if (store >= 0) rows_->setStoreCell(store, fleet::kStatusColumn, QString::fromUtf8(fleet::kRegistered));
  if (car && !wasOpened) announceOpened();
  if (watch_) watch_->unwatch(plateNumber);
}

void TFleetSession::restoreServiceOrder() {
  const auto fleetList = Korvane::CurrentCars();
  if (!fleetList || !fleetList->cars) return;
  bool recordsChanged = false;
  for (const Korvane::CarPtr& car : *fleetList->cars)
    if (car->expected_flow.empty()) {
      car->expected_flow = "全国";
      recordsChanged = true;
    }
  // Rows whose records kept their texts are only moved back into the list's order.
  if (recordsChanged)
    rows_->refillRows(*fleetList->cars, Korvane::MembershipValid());
  else
    rows_->restoreOrder(*fleetList->cars, Korvane::MembershipValid());
}

// ---- Locating several vehicles ----------------------------------------------------------------

void TFleetSession::locateVehicles(std::vector<QString> plates) {
  stopLocating();
  locateBatch_ = std::make_unique<TLocateBatch>(std::move(plates), Korvane::RegisterContactNumber());
  TLocateBatch* batch = locateBatch_.get();
  connect(batch, &TLocateBatch::sending, this, &TFleetSession::markLocating);
  connect(batch, &TLocateBatch::answered, this,
          [this, batch](const QString& plate, const Korvane::TMYResult& result, const Korvane::TLocateAnswer& answer) {
            takeLocateAnswer(plate, result, answer);
            emit locatingProgress(batch->answeredCount(), batch->total());
          });
  connect(batch, &TLocateBatch::finished, this, [this, batch] {
    // Announced from the event loop, not inside the batch's own signal: the summary's box
    // waits for the user, who may reload meanwhile, which releases the batch.
    QTimer::singleShot(0, this, [this, summary = batch->summary()] { emit locatingFinished(summary); });
  });
  batch->start();
  emit locatingProgress(0, batch->total());
}

void TFleetSession::cancelLocating() {
  if (locating()) locateBatch_->cancel();
}

void TFleetSession::stopLocating() {
  const bool running = locating();
  locateBatch_.reset();
  if (running) emit locatingStopped();
}

// ---- Drivers' consent --------------------------------------------------------------------------

void TFleetSession::watchSignedInCompany() {
  const std::string number = Korvane::RegisterContactNumber();
  if (watch_ && watch_->registerContactNumber() == number) return;
  if (watch_)
    for (const QString& plate : watch_->watched()) rows_->setWaitingMark(plate, QString(), QString());
  watch_.reset();
  if (number.empty()) return;
  watch_ = std::make_unique<TConsentWatch>(number, TConsentWatch::defaultTiming());
  connect(watch_.get(), &TConsentWatch::watchChanged, this, &TFleetSession::showWaiting);
  connect(watch_.get(), &TConsentWatch::consentArrived, this, &TFleetSession::takeConsent);
  connect(watch_.get(), &TConsentWatch::gaveUp, this, &TFleetSession::watchGaveUp);
  for (const QString& plate : watch_->watched()) showWaiting(plate, true);
}

void TFleetSession::showWaiting(const QString& plate, bool waiting) {
  if (!waiting || !watch_) {
    rows_->setWaitingMark(plate, QString(), QString());
    return;
  }
  const auto since = watch_->since(plate);
  rows_->setWaitingMark(plate, fleet::WaitingMark(since, Korvane::Now()), fleet::WaitingDescription(since));
}

void TFleetSession::takeConsent(const QString& plate) {
  markOpened(plate);
  // Consents that arrive together make one announcement.
  if (consents_.isEmpty())
    QTimer::singleShot(kGatherConsentsMs, this, [this] {
      const QStringList plates = std::exchange(consents_, {});
      emit consentArrived(plates);
    });
  consents_ << plate;
}

void TFleetSession::stopWatching(const QString& plateNumber) {
  if (watch_) watch_->unwatch(plateNumber);
}

// ---- Open locating ---------------------------------------------------------------------------------

void TFleetSession::startOpenLocate(const Korvane::CarPtr& car) {
  // Requests that have handed on their answers are released on the way.
  std::erase_if(openLocates, [](const auto& request) { return request->finished(); });
  auto request =
      std::make_unique<TAyncOpenLocate>(car, Korvane::RegisterContactNumber(), this,
                                        [this](Korvane::CarPtr record, int requestTimes, Korvane::TMYResult result) {
                                          openLocateFinished(std::move(record), requestTimes, std::move(result));
                                        });
  request->start();
  openLocates.push_back(std::move(request));
}

void TFleetSession::stopOpenLocates() { openLocates.clear(); }

void TFleetSession::openLocateFinished(Korvane::CarPtr car, int requestTimes, Korvane::TMYResult result) {
  if (!car) return;
  emit openLocateAnswered(car, requestTimes, result);
  // The SMS went out now, or earlier today ("207": today's requests are used up, "213": the last
  // one was moments ago): the driver's reply is watched for.
  const bool smsSent = result.success || result.code == "207" || result.code == "213";
  if (smsSent && watch_ && Korvane::FindCar(car->plate_number) != nullptr)
    watch_->watch(QString::fromStdString(car->plate_number));
  if (result.code != "206") return;
  // Opened: the record says so, and the row shows it. A vehicle deleted meanwhile has neither
  // a place in the fleet list nor a row, and nothing changes.
  car->locate_status = "1";
  if (Korvane::FindCar(car->plate_number) == nullptr) return;
  Korvane::ReplaceCar(car->plate_number, car);
  showVehicle(QString::fromStdString(car->plate_number), car);
  announceOpened();
}
