// The vehicle list of the fleet window: the first page on the GUI thread, the further pages in
// the background, reload, the paging buttons, filling rows from vehicle records, delete.
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <span>

#include "Korvane/Session.h"
#include "Korvane/VehicleCalls.h"
#include "app/FailureTexts.h"
#include "app/Forms.h"
#include "app/TFormMsg.h"
#include "app/TrimBlanks.h"
#include "app/WaitingCall.h"
#include "uLogger/uLogger.h"
#include "windows/fleet/LocateTexts.h"
#include "windows/fleet/TFormMain.h"
#include "windows/fleet/TStatusPanels.h"
#include "windows/fleet/grid/VehicleCells.h"

namespace {

const QString kBusyText = QStringLiteral("系统正在处理数据,请稍候!");
const QString kOk = QStringLiteral("确认");

int PageCount(int totalResults) { return totalResults / Korvane::kPageSize + 1; }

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

}  // namespace

void TFormMain::showBusyNotice() { FormMsg->showInfo(QStringLiteral("提示"), kBusyText, kOk); }

void TFormMain::showMembershipReminder() {
  FormMsg->showInfo(QStringLiteral("提醒"), fleet::MembershipReminder(), QStringLiteral("体验新版"));
}

// ---- First page --------------------------------------------------------------------------

std::shared_ptr<Korvane::TCars> TFormMain::loadFirstPage() {
  auto page = std::make_shared<Korvane::TCars>();
  sortInUse = cb_sort->currentIndex();
  const Korvane::TMYResult result = CallWhileWaiting(
      [page, number = registerContactNumber(), sortIndex = sortInUse] {
        return Korvane::GetCarPage(number, 1, sortIndex, *page);
      });
  if (!result.success) {
    showListFailure(result);
    return std::make_shared<Korvane::TCars>();
  }
  listLoaded = true;
  Korvane::SetCurrentCars(page);
  if (page->total_results > 0) fillGrid(*page);
  return page;
}

void TFormMain::fillGrid(const Korvane::TCars& page) {
  if (!page.cars || page.cars->empty()) return;
  const Korvane::CarList& cars = *page.cars;
  for (const Korvane::CarPtr& car : cars) fleet::CompleteFlow(*car);
  addCar(1, cars.front());
  grid->cells()->appendCars(cars, 1, membershipValid());
}

void TFormMain::showListFailure(const Korvane::TMYResult& result) {
  if (result.code == "000" || result.code == "102")
    failure::ShowCommonFailure(result);
  else
    FormMsg->showInfo(QStringLiteral("错误"),
                      QStringLiteral("车辆列表获取失败\r\n\r\n请点击[刷新列表]尝试再次获取!"), kOk);
}

void TFormMain::setListPanels(const Korvane::TCars& page) {
  statusBar->setText(0, RegisteredPanelText(page.total_results));
  statusBar->setText(1, OpenedPanelText(Korvane::CountOpened(&page)));
  statusBar->setText(2, QStringLiteral("总页数:") + QString::number(PageCount(page.total_results)));
  statusBar->hidePanel(2);
  statusBar->setText(3, QStringLiteral("当前页:1"));
  statusBar->hidePanel(3);
}

// ---- Background download -------------------------------------------------------------------

void TFormMain::startDownload(const Korvane::TCars& page) {
  busy = false;
  const int received = page.cars ? static_cast<int>(page.cars->size()) : 0;
  if (page.total_results <= 0 || page.total_results <= received) return;
  busy = true;
  const int generation = ++downloadGeneration;
  // The search in use: the download makes the new rows' search texts while it owns them.
  downloadThread = std::make_unique<TDownTread>(
      registerContactNumber(), page.total_results, cb_sort->currentIndex(), grid->cells()->searchTextsPrepared(), this,
      [this, generation](std::shared_ptr<Korvane::TCars> moreCars, std::shared_ptr<TDownTread::SearchTexts> texts) {
        // A download replaced or stopped meanwhile hands on nothing.
        if (generation == downloadGeneration && downloadThread) downloadFinished(std::move(moreCars), std::move(texts));
      });
  downloadThread->start();
}

void TFormMain::stopDownload() {
  ++downloadGeneration;
  downloadThread.reset();
}

void TFormMain::downloadFinished(std::shared_ptr<Korvane::TCars> moreCars,
                                 std::shared_ptr<TDownTread::SearchTexts> searchTexts) {
  int openedAmongMore = 0;
  if (downloadThread) {
    downloadThread->join();
    openedAmongMore = downloadThread->openedAmongMore();
    downloadThread.reset();
  }
  const std::shared_ptr<Korvane::TCars> fleetList = Korvane::CurrentCars();
  if (!fleetList || !moreCars->cars || moreCars->cars->empty()) {
    statusBar->setText(1, OpenedPanelText(Korvane::CountOpened(fleetList.get())));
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
  if (moreCars->beyondBound) reportFleetBeyondBound(cars.size());
  const int opened = Korvane::CountOpened(cars.begin(), cars.begin() + static_cast<std::ptrdiff_t>(from)) + openedAmongMore;
  statusBar->setText(1, OpenedPanelText(opened));
  // One search text for each new record, or none.
  const bool textsHold = searchTexts && searchTexts->size() == cars.size() - from;
  grid->cells()->holdSortOrders(true);
  grid->cells()->reserveRows(grid->cells()->storeRows() + static_cast<int>(cars.size() - from));
  handOverRows(from, from, textsHold ? std::move(searchTexts) : nullptr, downloadGeneration);
}

// The service counted more vehicles than any real fleet holds: the download stopped at the
// bound, and the vehicles read so far stay. Said once the rows are handed over.
void TFormMain::reportFleetBeyondBound(std::size_t kept) {
  LogError("请求服务器异常 - the vehicle list counts more than " + std::to_string(Korvane::kMaxFleetVehicles) +
           " vehicles, the download stopped after " + std::to_string(kept));
  QTimer::singleShot(0, this, [kept] {
    FormMsg->showInfo(QStringLiteral("提示"),
                      QStringLiteral("车辆数量超过上限,只读取了前") + QString::number(kept) +
                          QStringLiteral("辆车!\r\n\r\n请联系客服协助解决!"),
                      kOk);
  });
}

void TFormMain::handOverRows(std::size_t from, std::size_t next, std::shared_ptr<TDownTread::SearchTexts> texts,
                             int generation) {
  // Rows per turn of the event loop: a few milliseconds of the GUI thread's time.
  constexpr std::size_t kRowsPerTurn = 10000;
  // A download started since (a new sign-in) brings rows of its own.
  if (generation != downloadGeneration) {
    grid->cells()->holdSortOrders(false);
    return;
  }
  const std::shared_ptr<Korvane::TCars> fleetList = Korvane::CurrentCars();
  const std::size_t size = fleetList && fleetList->cars ? fleetList->cars->size() : 0;
  const std::size_t last = std::min(size, next + kRowsPerTurn);
  if (next < last) {
    std::span<fleet::TRowSearchText> slice;
    if (texts) slice = std::span(*texts).subspan(next - from, last - next);
    grid->cells()->appendCars(*fleetList->cars, next, membershipValid(), last, slice);
  }
  if (last < size) {
    InNextTurn(this, [this, from, last, texts = std::move(texts), generation]() mutable {
      handOverRows(from, last, std::move(texts), generation);
    });
    return;
  }
  grid->cells()->holdSortOrders(false);
  busy = false;
}

// ---- Rows ------------------------------------------------------------------------------------

void TFormMain::addCar(int row, const Korvane::CarPtr& car) {
  fleet::CompleteFlow(*car);
  grid->cells()->fillRow(row - 1, car, membershipValid());
}

void TFormMain::refreshData(const QString& plateNumber, const Korvane::CarPtr& car) {
  fleet::TFleetGridModel* cells = grid->cells();
  if (plateNumber.isEmpty()) {
    const bool onlyBlankRow = cells->storeRows() == 1 && cells->storeCell(0, fleet::kPlateColumn).isEmpty();
    if (!onlyBlankRow || cells->rows() == 0) cells->insertTopRow();
    addCar(1, car);
    return;
  }
  const int store = cells->lastStoreRowWithPlate(plateNumber);
  if (store < 0) return;
  fleet::CompleteFlow(*car);
  cells->fillStoreRow(store, car, membershipValid());
}

// ---- Reload and sort mode ----------------------------------------------------------------------

bool TFormMain::clearSearch() {
  if (TrimBlanks(txt_search->text()).isEmpty()) return false;
  txt_search->clear();
  AdvGlowButton2Click();
  return true;
}

void TFormMain::btn_refreshClick(QObject* sender) {
  if (clearSearch()) return;
  if (busy || showRunning) {
    showBusyNotice();
    return;
  }
  listLoaded = false;
  grid->cells()->removeFilter();
  grid->cells()->resetToBlank();
  // The reload shows the rows in the service's order: no column is sorted any more.
  sortStates.fill(0);
  FormShow();
  if (sender != Timer3 && listLoaded)
    FormMsg->showInfo(QStringLiteral("提示"), QStringLiteral("我的车队更新成功!"), kOk);
}

void TFormMain::cb_sortSelect(int index) {
  if (reloadRefused()) {
    // The rows stay in the order of the mode in use, so the box shows that mode again.
    const QSignalBlocker quiet(cb_sort);
    cb_sort->setCurrentIndex(sortInUse);
    btn_refreshClick(cb_sort);
    return;
  }
  saveSortBy(index);
  btn_refreshClick(cb_sort);
}

bool TFormMain::reloadRefused() const { return !TrimBlanks(txt_search->text()).isEmpty() || busy; }

// ---- Paging inside the grid -------------------------------------------------------------------

void TFormMain::btn_firstClick() { grid->selectDataRow(1); }

void TFormMain::btn_preClick() {
  const int row = grid->selectedRow();
  grid->selectDataRow(std::max(1, (row < 1 ? 1 : row) - grid->visibleRows()));
}

void TFormMain::btn_nextClick() {
  const int row = grid->selectedRow();
  grid->selectDataRow(std::min(grid->dataRows(), (row < 1 ? 1 : row) + grid->visibleRows()));
}

void TFormMain::btn_lastClick() { grid->selectDataRow(grid->dataRows()); }

// ---- Delete ------------------------------------------------------------------------------------

void TFormMain::N3Click() {
  const int row = grid->selectedRow();
  if (row < 1) return;
  const QString plate = grid->cell(fleet::kPlateColumn, row);
  if (plate.isEmpty()) return;
  if (FormMsg->showConfirm(QStringLiteral("删除提示"),
                           QStringLiteral("是否删除 [") + plate + QStringLiteral("] 的车辆数据?")) != mrOk)
    return;
  const Korvane::TMYResult result =
      CallWhileWaiting([number = registerContactNumber(), plateNumber = plate.toStdString()] {
        return Korvane::DeleteCar(number, plateNumber);
      });
  if (!result.success) {
    showDeleteFailure(result);
    return;
  }
  removeDeletedVehicle(row, plate);
}

void TFormMain::removeDeletedVehicle(int row, const QString& plate) {
  Korvane::RemoveCar(plate.toStdString());
  const auto fleetList = Korvane::CurrentCars();
  statusBar->setText(0, RegisteredPanelText(fleetList ? fleetList->total_results : 0));
  if (grid->cells()->storeRows() == 1)
    grid->cells()->blankRow(row - 1);
  else
    grid->cells()->removeRowAt(row - 1);
}

void TFormMain::showDeleteFailure(const Korvane::TMYResult& result) { failure::ShowCommonFailure(result); }
