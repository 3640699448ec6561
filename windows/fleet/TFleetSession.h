// The signed-in company's fleet as the client holds it: the fleet list, the grid's rows made
// from it, the background download that fills both, and the open-locate requests. It is the
// one writer of the list and the rows: the fleet window, the vehicle editor and the import ask
// it to add, replace, remove or mark a vehicle, and it announces the counts, the balance and
// the end of a download by signals. It has no widgets; it lives and is called on the GUI thread.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "Korvane/FleetList.h"
#include "Korvane/TMYResult.h"
#include "Korvane/VehicleCalls.h"
#include "windows/editor/FleetEdits.h"
#include "windows/fleet/TAyncOpenLocate.h"
#include "windows/fleet/TConsentWatch.h"
#include "windows/fleet/TDownTread.h"
#include "windows/fleet/TLocateBatch.h"

namespace fleet {
class TFleetGridModel;
}

class TFleetSession : public QObject, public TFleetEdits {
  Q_OBJECT

 public:
  explicit TFleetSession(QObject* parent = nullptr);
  // Stops the download and the open-locate requests and waits for their threads.
  ~TFleetSession() override;

  // ---- State the fleet window reads (under its own names) -----------------------------
  bool busy = true;         // a vehicle-list download is running
  bool downloading() const override { return busy; }
  bool listLoaded = false;  // the first page of the last load arrived
  std::unique_ptr<TDownTread> downloadThread;
  std::vector<std::unique_ptr<TAyncOpenLocate>> openLocates;  // requests still running
  int downloadGeneration = 0;  // counts downloads started or stopped; older hand-overs are stale

  // The grid's rows the session fills; set once, before anything is loaded.
  void setRows(fleet::TFleetGridModel& rows) { rows_ = &rows; }

  // ---- Loading --------------------------------------------------------------------------
  // One blank row and no list shown, before a reload.
  void clearRows();
  // The first page becomes the fleet list and the grid's rows; the counts are announced.
  void takeFirstPage(std::shared_ptr<Korvane::TCars> page);
  // Downloads the pages after the first in the background, in the sort mode given; the rows
  // get their search texts from the download when `searchTexts`. Not busy when page 1 held all.
  void startDownload(const Korvane::TCars& page, int sortIndex, bool searchTexts);
  // Stops a running download and waits for its thread; what it fetched is not handed on.
  void stopDownload();
  // The download's vehicles join the list, and the grid's rows follow in slices.
  void downloadFinished(std::shared_ptr<Korvane::TCars> moreCars,
                        std::shared_ptr<TDownTread::SearchTexts> searchTexts = nullptr);
  // Appends the fleet list's vehicles from `next` on to the grid a slice per turn of the event
  // loop (their search texts, made from `from` on, beside them); the download ends with them.
  void handOverRows(std::size_t from, std::size_t next, std::shared_ptr<TDownTread::SearchTexts> texts, int generation);

  // ---- Vehicles ---------------------------------------------------------------------------
  // Fills data row `row` (1 for the first) from the vehicle.
  void showInRow(int row, const Korvane::CarPtr& car);
  // Refills the row of the vehicle with this plate number, or with an empty one puts the
  // vehicle into a new top row (into the blank row of an empty grid). The list is not touched.
  void showVehicle(const QString& plateNumber, const Korvane::CarPtr& car) override;
  // A vehicle the service has just added: the top of the list and a new top row.
  void addVehicle(const Korvane::CarPtr& car) override;
  // A vehicle the service has just saved, in place of the one with this plate number.
  void replaceVehicle(const QString& plateNumber, const Korvane::CarPtr& car) override;
  // The vehicle of data row `row` was deleted by the service: it leaves the list and the grid.
  void removeVehicle(int row, const QString& plateNumber);
  // The vehicle's row says the service is locating it.
  void markLocating(const QString& plateNumber);
  // A locate answer: the record, the balance and the row take it; a failure marks the row.
  void takeLocateAnswer(const QString& plateNumber, const Korvane::TMYResult& result,
                        const Korvane::TLocateAnswer& answer) override;
  // The driver authorised locating: the record and its row say so, and the count follows.
  void markOpened(const QString& plateNumber);
  // Rows in the service's order again, refilled from the list.
  void restoreServiceOrder();

  // ---- Locating several vehicles --------------------------------------------------------
  // Locates the vehicles with these plates in the background, a few calls at a time; each row
  // says "正在定位中..." while its call is out and takes its answer as it arrives.
  void locateVehicles(std::vector<QString> plates);
  // The calls not yet sent are not sent.
  void cancelLocating();
  // Aborts the calls in flight; no answer is taken and no summary comes.
  void stopLocating();
  bool locating() const { return locateBatch_ && !locateBatch_->isFinished(); }

  // ---- Drivers' consent ------------------------------------------------------------------
  // The watch of the signed-in company's vehicles whose drivers were asked; none before the
  // first list of a sign-in.
  TConsentWatch* consentWatch() const { return watch_.get(); }
  // The user stops waiting for the vehicle's driver.
  void stopWatching(const QString& plateNumber);

  // ---- Open locating ----------------------------------------------------------------------
  // Asks the service to send the driver the authorisation SMS, in the background; the answer
  // comes as openLocateAnswered, then a vehicle opened meanwhile is marked.
  void startOpenLocate(const Korvane::CarPtr& car) override;
  // Aborts the requests still running and waits for them; none is handed on.
  void stopOpenLocates();

 signals:
  void registeredChanged(int vehicles);
  void openedChanged(int vehicles);
  void balanceChanged(double balance);
  // The download stopped at the bound on the whole fleet; `kept` vehicles are in the list.
  void fleetBeyondBound(std::size_t kept);
  // An open-locate request answered: the vehicle, the request count and the result.
  void openLocateAnswered(Korvane::CarPtr car, int requestTimes, Korvane::TMYResult result);
  // A locate of several vehicles: `answered` of `total` have answered.
  void locatingProgress(int answered, int total);
  // It ended (every answer in, or the sending stopped); not after stopLocating.
  void locatingFinished(const fleet::TLocateSummary& summary);
  // A running locate was stopped by stopLocating: no summary comes.
  void locatingStopped();
  // Drivers consented: these vehicles' locating is opened now (those that arrived together).
  void consentArrived(const QStringList& plates);
  // The service kept refusing a vehicle's status: it is not watched any more.
  void watchGaveUp(const QString& plate, const Korvane::TMYResult& result);

 private:
  void announceRegistered();
  void announceOpened();
  void openLocateFinished(Korvane::CarPtr car, int requestTimes, Korvane::TMYResult result);
  // The watch of the signed-in company, made anew when another company signed in.
  void watchSignedInCompany();
  void showWaiting(const QString& plate, bool waiting);
  void takeConsent(const QString& plate);

  fleet::TFleetGridModel* rows_ = nullptr;
  std::unique_ptr<TLocateBatch> locateBatch_;
  std::unique_ptr<TConsentWatch> watch_;
  QStringList consents_;  // consents arrived since the last announcement
};

// The fleet of the fleet window while it exists: the import adds vehicles through it, the
// vehicle editor through its face FleetEdits. GUI thread only.
extern TFleetSession* FleetSession;
