// Locating from the fleet window: locate a vehicle now (charged), open locating for it (the
// driver authorises by SMS, in the background), and refresh whether it is opened.
#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QSet>

#include "Korvane/CallLayer.h"
#include "Korvane/FieldRules.h"
#include "Korvane/Session.h"
#include "Korvane/VehicleCalls.h"
#include "shell/FailureTexts.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "shell/WaitingCall.h"
#include "windows/auxiliary/UpdateScreen.h"
#include "windows/editor/LocateQuestions.h"
#include "windows/fleet/BatchLocateTexts.h"
#include "windows/fleet/CompanyPanels.h"
#include "windows/fleet/ConsentTexts.h"
#include "windows/fleet/LocateTexts.h"
#include "windows/fleet/TFormMain.h"

namespace {

const QString kNotice = QStringLiteral("提示");
const QString kConfirm = QStringLiteral("确认");

}  // namespace

// ---- Locate now ---------------------------------------------------------------------------

void TFormMain::btn_locateClick() {
  if (busy) {
    showBusyNotice();
    return;
  }
  if (fleet_->locating()) {
    FormMsg->showInfo(kNotice, QStringLiteral("正在定位选中的车辆,请稍候!"), kConfirm);
    return;
  }
  if (const std::vector<int> rows = grid->selectedRows(); rows.size() > 1) {
    locateSelectedRows(rows);
    return;
  }
  const int row = grid->selectedRow();
  if (row < 1) return;
  if (!membershipValid()) {
    showMembershipReminder();
    return;
  }
  const QString plate = grid->cell(fleet::kPlateColumn, row);
  if (plate.isEmpty()) return;
  if (FormMsg->showConfirm(kNotice, editor::ChargeQuestion()) == mrCancel) return;
  locateRow(plate);
}

void TFormMain::locateRow(const QString& plate) {
  // The row says so while the service locates; the window paints it at once.
  fleet_->markLocating(plate);
  grid->viewport()->repaint();
  // The call only reads the answer; the fleet takes it here, on this thread, which paints the
  // rows and builds the search texts from them.
  Korvane::TLocateAnswer answer;
  const Korvane::TMYResult result =
      CallWhileWaiting([number = registerContactNumber(), plateNumber = plate.toStdString(), &answer] {
        return Korvane::LocateCar(number, plateNumber, answer);
      });
  fleet_->takeLocateAnswer(plate, result, answer);
  if (!result.success) failure::ShowLocateFailure(result);
}

void TFormMain::locateSelectedRows(const std::vector<int>& rows) {
  if (!membershipValid()) {
    showMembershipReminder();
    return;
  }
  // Each vehicle once; those whose locating is not opened would only be refused.
  std::vector<QString> plates;
  QSet<QString> taken;
  int notOpened = 0;
  for (const int row : rows) {
    const QString plate = grid->cell(fleet::kPlateColumn, row);
    if (plate.isEmpty() || taken.contains(plate)) continue;
    taken.insert(plate);
    if (grid->cells()->cellIs(row - 1, fleet::kStatusColumn, fleet::kRegistered))
      plates.push_back(plate);
    else
      ++notOpened;
  }
  if (plates.empty()) {
    if (notOpened > 0) FormMsg->showInfo(kNotice, fleet::NoneOpenedText(notOpened), kConfirm);
    return;
  }
  const auto company = Korvane::Company();
  const double balance = company ? company->account_balance : 0.0;
  if (FormMsg->showConfirm(kNotice, fleet::BatchChargeQuestion(static_cast<int>(plates.size()), notOpened, balance)) ==
      mrCancel)
    return;
  pan_locate->begin(static_cast<int>(plates.size()));
  fleet_->locateVehicles(std::move(plates));
}

void TFormMain::showLocateSummary(const fleet::TLocateSummary& summary) {
  pan_locate->hide();
  // The last answer may come while another box or a wait is on screen: the summary waits for it.
  WhenNoBoxShows(this, [text = fleet::BatchSummaryText(summary)] { FormMsg->showInfo(kNotice, text, kConfirm); });
}

// ---- Open locating --------------------------------------------------------------------------

void TFormMain::N7Click() {
  if (busy) {
    showBusyNotice();
    return;
  }
  const QString plate = selectedPlate();
  if (plate.isEmpty()) return;
  const Korvane::CarPtr car = Korvane::FindCar(plate.toStdString());
  if (!car) return;
  startOpenLocate(car);
}

void TFormMain::startOpenLocate(const Korvane::CarPtr& car) { fleet_->startOpenLocate(car); }

void TFormMain::stopOpenLocates() { fleet_->stopOpenLocates(); }

void TFormMain::openLocateFinished(Korvane::CarPtr car, int requestTimes, Korvane::TMYResult result) {
  const std::optional<QString> text = fleet::OpenLocateOutcome(*car, requestTimes, result);
  if (!text) return;
  // The system's own box, owned by this window: several answers may come in at once. It stays
  // on top like the vehicle editors, which would otherwise hide it.
  QMessageBox box(QMessageBox::NoIcon, kNotice, *text, QMessageBox::Ok, this);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}

// ---- Drivers' consent ------------------------------------------------------------------------

void TFormMain::showConsentNotice(const QStringList& plates) {
  const QString text = fleet::ConsentNoticeText(plates);
  pan_notice->addLine(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm ")) + text);
  QApplication::alert(this);
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
  if (trayIcon == nullptr) {
    trayIcon = new QSystemTrayIcon(windowIcon(), this);
    trayIcon->setToolTip(windowTitle());
    connect(trayIcon, &QSystemTrayIcon::messageClicked, this, [this] {
      showNormal();
      activateWindow();
    });
  }
  trayIcon->show();
  trayIcon->showMessage(QStringLiteral("开通定位"), text, QSystemTrayIcon::Information);
}

void TFormMain::N28Click() {
  const QString plate = selectedPlate();
  if (!plate.isEmpty()) fleet_->stopWatching(plate);
}

// ---- Refresh status -------------------------------------------------------------------------

void TFormMain::N22Click() {
  if (busy) {
    showBusyNotice();
    return;
  }
  const QString plate = selectedPlate();
  if (plate.isEmpty()) return;
  int status = -1;
  const Korvane::TMYResult result =
      CallWhileWaiting([number = registerContactNumber(), plateNumber = plate.toStdString(), &status] {
        return Korvane::GetLocateStatus(number, plateNumber, status);
      });
  if (!result.success) {
    failure::ShowCommonFailure(result);
    return;
  }
  if (status == 1) {
    fleet_->markOpened(plate);
    FormMsg->showInfo(kNotice, QStringLiteral("已经开通定位"), kConfirm);
    return;
  }
  const int store = grid->cells()->lastStoreRowWithPlate(plate);
  const QString mobile = store >= 0 ? grid->cells()->storeCell(store, fleet::kMobileColumn) : QString();
  if (const auto text = fleet::NotOpenedYetText(Korvane::GetCarrier(mobile.toStdString())))
    FormMsg->showInfo(kNotice, *text, kConfirm);
}
