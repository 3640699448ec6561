// Locating from the fleet window: locate a vehicle now (charged), open locating for it (the
// driver authorises by SMS, in the background), and refresh whether it is opened.
#include <QMessageBox>

#include "Korvane/CallLayer.h"
#include "Korvane/DateTime.h"
#include "Korvane/FieldRules.h"
#include "Korvane/Session.h"
#include "Korvane/VehicleCalls.h"
#include "app/FailureTexts.h"
#include "app/Forms.h"
#include "app/TFormMsg.h"
#include "app/WaitingCall.h"
#include "windows/fleet/CompanyPanels.h"
#include "windows/fleet/LocateTexts.h"
#include "windows/fleet/TFormMain.h"

namespace {

const QString kNotice = QStringLiteral("提示");
const QString kConfirm = QStringLiteral("确认");

// "yy-mm-dd hh:nn" of the client's clock now.
QString ShortNow() { return QString::fromStdString(Korvane::FormatDateTime(Korvane::Now())).mid(2, 14); }

}  // namespace

// ---- Locate now ---------------------------------------------------------------------------

void TFormMain::btn_locateClick() {
  if (busy) {
    showBusyNotice();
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
  if (FormMsg->showConfirm(kNotice, fleet::ChargeQuestion()) == mrCancel) return;
  locateRow(row, plate);
}

void TFormMain::locateRow(int row, const QString& plate) {
  // The row says so while the service locates; the window paints it at once.
  grid->setCell(fleet::kPositionColumn, row, QStringLiteral("正在定位中..."));
  grid->viewport()->repaint();
  // The call only reads the answer; the record and the session take it here, on this thread,
  // which paints the rows and builds the search texts from them.
  Korvane::TLocateAnswer answer;
  const Korvane::TMYResult result =
      CallWhileWaiting([number = registerContactNumber(), plateNumber = plate.toStdString(), &answer] {
        return Korvane::LocateCar(number, plateNumber, answer);
      });
  if (result.success) Korvane::ApplyLocateAnswer(plate.toStdString(), answer);
  // The row may have moved while the window waited (a timer's reload cannot run meanwhile,
  // but the row is found again by its plate all the same).
  const int store = grid->cells()->lastStoreRowWithPlate(plate);
  if (!result.success) {
    if (store >= 0) grid->cells()->setStoreCell(store, fleet::kPositionColumn, QStringLiteral("定位失败"));
    failure::ShowLocateFailure(result);
    return;
  }
  if (store >= 0) {
    grid->cells()->setStoreCell(store, fleet::kPositionColumn, QString::fromStdString(result.detail));
    grid->cells()->setStoreCell(store, fleet::kTimeColumn, ShortNow());
  }
  if (const auto company = Korvane::Company())
    statusBar->setText(8, QStringLiteral("余额:") + fleet::GeneralNumber(company->account_balance));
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

void TFormMain::startOpenLocate(const Korvane::CarPtr& car) {
  // Requests that have handed on their answers are released on the way.
  std::erase_if(openLocates, [](const auto& request) { return request->finished(); });
  auto request = std::make_unique<TAyncOpenLocate>(
      car, registerContactNumber(), this,
      [this](Korvane::CarPtr record, int requestTimes, Korvane::TMYResult result) {
        openLocateFinished(std::move(record), requestTimes, std::move(result));
      });
  request->start();
  openLocates.push_back(std::move(request));
}

void TFormMain::stopOpenLocates() { openLocates.clear(); }

void TFormMain::openLocateFinished(Korvane::CarPtr car, int requestTimes, Korvane::TMYResult result) {
  if (!car) return;
  const std::optional<QString> text = fleet::OpenLocateOutcome(*car, requestTimes, result);
  if (text) {
    // The system's own box, owned by this window: several answers may come in at once. It
    // stays on top like the vehicle editors, which would otherwise hide it.
    QMessageBox box(QMessageBox::NoIcon, kNotice, *text, QMessageBox::Ok, this);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
  }
  if (result.code != "206") return;
  // Opened: the record says so, and the row shows it. A vehicle deleted meanwhile has neither
  // a place in the fleet list nor a row, and nothing changes.
  car->locate_status = "1";
  if (Korvane::FindCar(car->plate_number) == nullptr) return;
  Korvane::ReplaceCar(car->plate_number, car);
  refreshData(QString::fromStdString(car->plate_number), car);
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
  const int store = grid->cells()->lastStoreRowWithPlate(plate);
  if (status == 1) {
    // The record keeps the opened state too, so a reload's rows, a sort or a search agree.
    if (const Korvane::CarPtr car = Korvane::FindCar(plate.toStdString())) car->locate_status = "1";
    if (store >= 0) grid->cells()->setStoreCell(store, fleet::kStatusColumn, QString::fromUtf8(fleet::kRegistered));
    FormMsg->showInfo(kNotice, QStringLiteral("已经开通定位"), kConfirm);
    return;
  }
  const QString mobile = store >= 0 ? grid->cells()->storeCell(store, fleet::kMobileColumn) : QString();
  if (const auto text = fleet::NotOpenedYetText(Korvane::GetCarrier(mobile.toStdString())))
    FormMsg->showInfo(kNotice, *text, kConfirm);
}
