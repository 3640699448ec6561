// The vehicle list of the fleet window: the first page on the GUI thread, the further pages in
// the background, reload, the paging buttons, filling rows from vehicle records, delete.
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

#include "Korvane/Session.h"
#include "Korvane/VehicleCalls.h"
#include "shell/FailureTexts.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "shell/TrimBlanks.h"
#include "shell/WaitingCall.h"
#include "windows/fleet/CompanyPanels.h"
#include "windows/fleet/ConsentTexts.h"
#include "windows/editor/LocateQuestions.h"
#include "windows/fleet/TFormMain.h"
#include "windows/fleet/TStatusPanels.h"
#include "windows/fleet/VehicleCells.h"

namespace {

// The busy text serves the busy notice, which both the search refusal and the busy checks show.
const QString kBusyText = QStringLiteral("系统正在处理数据,请稍候!");
const QString kOk = QStringLiteral("确认");

// Integer division plus one; with a page size of 50, for example: 0 gives 1, 49 gives 1, 50 gives
// 2, 120 gives 3.
int PageCount(int totalResults) { return totalResults / Korvane::kPageSize + 1; }

}  // namespace

void TFormMain::showBusyNotice() { FormMsg->showInfo(QStringLiteral("提示"), kBusyText, kOk); }

void TFormMain::showMembershipReminder() {
  FormMsg->showInfo(QStringLiteral("提醒"), editor::MembershipReminder(), QStringLiteral("体验新版"));
}

// ---- First page --------------------------------------------------------------------------

std::shared_ptr<Korvane::TCars> TFormMain::loadFirstPage() {
  auto page = std::make_shared<Korvane::TCars>();
  // Records the mode the page is fetched in, so cb_sortSelect can put the box back to it.
  sortInUse = cb_sort->currentIndex();
  // The lambda holds the page by shared pointer and reads the contact number on this thread,
  // before the call runs.
  const Korvane::TMYResult result = CallWhileWaiting([page, number = registerContactNumber(), sortIndex = sortInUse] {
    return Korvane::GetCarPage(number, 1, sortIndex, *page);
  });
  // A failure returns a new empty page rather than null, and listLoaded stays as it was.
  if (!result.success) {
    showListFailure(result);
    return std::make_shared<Korvane::TCars>();
  }
  // btn_refreshClick reads this after FormShow to decide whether to report success.
  listLoaded = true;
  fleet_->takeFirstPage(page);
  return page;
}

void TFormMain::showListFailure(const Korvane::TMYResult& result) {
  if (result.code == "000" || result.code == "102")
    failure::ShowCommonFailure(result);
  else
    FormMsg->showInfo(QStringLiteral("错误"), QStringLiteral("车辆列表获取失败\r\n\r\n请点击[刷新列表]尝试再次获取!"),
                      kOk);
}

void TFormMain::connectFleet() {
  // Runs after buildContent: the connections below use statusBar, pan_locate and pan_notice.
  fleet_->setRows(*grid->cells());
  connect(fleet_.get(), &TFleetSession::registeredChanged, this,
          [this](int vehicles) { statusBar->setText(0, RegisteredPanelText(vehicles)); });
  connect(fleet_.get(), &TFleetSession::openedChanged, this,
          [this](int vehicles) { statusBar->setText(1, OpenedPanelText(vehicles)); });
  connect(fleet_.get(), &TFleetSession::balanceChanged, this,
          [this](double balance) { statusBar->setText(8, QStringLiteral("余额:") + fleet::GeneralNumber(balance)); });
  connect(fleet_.get(), &TFleetSession::fleetBeyondBound, this, &TFormMain::reportFleetBeyondBound);
  connect(fleet_.get(), &TFleetSession::openLocateAnswered, this, &TFormMain::openLocateFinished);
  connect(fleet_.get(), &TFleetSession::locatingProgress, pan_locate, &TLocateProgress::showAnswered);
  connect(fleet_.get(), &TFleetSession::locatingFinished, this, &TFormMain::showLocateSummary);
  connect(fleet_.get(), &TFleetSession::locatingStopped, pan_locate, &QWidget::hide);
  connect(fleet_.get(), &TFleetSession::consentArrived, this, &TFormMain::showConsentNotice);
  connect(fleet_.get(), &TFleetSession::watchGaveUp, this,
          [this](const QString& plate, const Korvane::TMYResult& result) {
            pan_notice->addLine(fleet::WatchGaveUpText(plate, result));
          });
  connect(pan_locate, &TLocateProgress::cancelClicked, this, [this] {
    // The panel shows that it is cancelling before the fleet is told to stop.
    pan_locate->cancelling();
    fleet_->cancelLocating();
  });
}

void TFormMain::setListPanels(const Korvane::TCars& page) {
  statusBar->setText(0, RegisteredPanelText(page.total_results));
  statusBar->setText(1, OpenedPanelText(Korvane::CountOpened(&page)));
  statusBar->setText(2, QStringLiteral("总页数:") + QString::number(PageCount(page.total_results)));
  // Panels 2 and 3 get their texts but stay hidden.
  statusBar->hidePanel(2);
  statusBar->setText(3, QStringLiteral("当前页:1"));
  statusBar->hidePanel(3);
}

// ---- Background download -------------------------------------------------------------------

void TFormMain::startDownload(const Korvane::TCars& page) {
  // The search in use: the download makes the new rows' search texts while it owns them.
  fleet_->startDownload(page, cb_sort->currentIndex(), grid->cells()->searchTextsPrepared());
}

void TFormMain::stopDownload() { fleet_->stopDownload(); }

// The service counted more vehicles than any real fleet holds: the download stopped at the
// bound, and the vehicles read so far stay. Said once the rows are handed over.
void TFormMain::reportFleetBeyondBound(std::size_t kept) {
  // kept is captured by value; with a zero delay the box opens from the event loop, after the
  // current handler has returned.
  QTimer::singleShot(0, this, [kept] {
    FormMsg->showInfo(QStringLiteral("提示"),
                      QStringLiteral("车辆数量超过上限,只读取了前") + QString::number(kept) +
                          QStringLiteral("辆车!\r\n\r\n请联系客服协助解决!"),
                      kOk);
  });
}

// ---- Rows ------------------------------------------------------------------------------------

void TFormMain::addCar(int row, const Korvane::CarPtr& car) { fleet_->showInRow(row, car); }

void TFormMain::refreshData(const QString& plateNumber, const Korvane::CarPtr& car) {
  fleet_->showVehicle(plateNumber, car);
}

// ---- Reload and sort mode ----------------------------------------------------------------------

bool TFormMain::clearSearch() {
  // A blank search leaves nothing to clear, and the caller goes on; otherwise the search is
  // cleared and undone through AdvGlowButton2Click.
  if (TrimBlanks(txt_search->text()).isEmpty()) return false;
  txt_search->clear();
  AdvGlowButton2Click();
  return true;
}

void TFormMain::btn_refreshClick(QObject* sender) {
  // With a search in the box, the refresh button only clears it; a second press reloads.
  if (clearSearch()) return;
  if (busy || showRunning) {
    showBusyNotice();
    return;
  }
  // Reset, so only a successful loadFirstPage during FormShow sets it again.
  listLoaded = false;
  grid->cells()->removeFilter();
  fleet_->clearRows();
  // The reload shows the rows in the service's order: no column is sorted any more.
  sortStates.fill(0);
  showSortStates();
  FormShow();
  // Reloads from Timer3 are silent, and no success is shown when the load failed.
  if (sender != Timer3 && listLoaded)
    FormMsg->showInfo(QStringLiteral("提示"), QStringLiteral("我的车队更新成功!"), kOk);
}

void TFormMain::cb_sortSelect(int index) {
  if (reloadRefused()) {
    // The rows stay in the order of the mode in use, so the box shows that mode again.
    const QSignalBlocker quiet(cb_sort);
    // The blocker keeps currentIndexChanged, and with it showSortCity, from firing for this
    // restore.
    cb_sort->setCurrentIndex(sortInUse);
    btn_refreshClick(cb_sort);
    return;
  }
  // Saved before the reload, so loadFirstPage reads the new index from the box.
  saveSortBy(index);
  btn_refreshClick(cb_sort);
}

// showRunning is not checked here, only in btn_refreshClick.
bool TFormMain::reloadRefused() const { return !TrimBlanks(txt_search->text()).isEmpty() || busy; }

// ---- Paging inside the grid -------------------------------------------------------------------

void TFormMain::btn_firstClick() { grid->selectDataRow(1); }

void TFormMain::btn_preClick() {
  const int row = grid->selectedRow();
  // One screen up from the selected row, never above row 1: row 30 with 20 visible rows gives 10,
  // row 5 gives 1, and no selection counts as row 1.
  grid->selectDataRow(std::max(1, (row < 1 ? 1 : row) - grid->visibleRows()));
}

void TFormMain::btn_nextClick() {
  const int row = grid->selectedRow();
  // One screen down, clamped to the last data row: row 30 with 20 visible rows in a list of 100
  // gives 50, and row 90 gives 100.
  grid->selectDataRow(std::min(grid->dataRows(), (row < 1 ? 1 : row) + grid->visibleRows()));
}

void TFormMain::btn_lastClick() { grid->selectDataRow(grid->dataRows()); }

// ---- Delete ------------------------------------------------------------------------------------

void TFormMain::N3Click() {
  const int row = grid->selectedRow();
  // Data rows start at 1; a row below 1 means nothing is selected.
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
  // The row is removed only after the service has confirmed the deletion.
  removeDeletedVehicle(row, plate);
}

void TFormMain::removeDeletedVehicle(int row, const QString& plate) { fleet_->removeVehicle(row, plate); }

void TFormMain::showDeleteFailure(const Korvane::TMYResult& result) { failure::ShowCommonFailure(result); }
