// The import of vehicles from a workbook or CSV file, from the fleet window's menus: the file
// is read and every row checked off the GUI thread, the preview shows the rows, the ready ones
// are sent one after another (each added to the fleet list and grid as it succeeds) under a
// progress window, and a summary ends it, from which the rows not added can be written out.
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "Korvane/FleetList.h"
#include "Korvane/TMYResult.h"
#include "windows/fleet/import/ImportChecks.h"
#include "windows/fleet/import/ImportWorkbooks.h"
#include "windows/fleet/import/ReadProgress.h"
#include "windows/fleet/import/TFormImportSummary.h"

class TFormMain;
class TFormImportPreview;
class TFormImportProgress;
class TFormImportReading;

class TVehicleImport : public QObject {
  Q_OBJECT

 public:
  explicit TVehicleImport(TFormMain& window);
  ~TVehicleImport() override;

  // The menu command: refused while the fleet is loading; otherwise asks for the file.
  void run();
  // Reads, checks, previews and sends one file.
  void importFile(const QString& path);

  const TImportCounts& counts() const { return counts_; }
  // The rows not added, in the file's order, with their reason.
  std::vector<fleetimport::TRefusedRow> failedRows() const;

 protected:
  // Dialogs and modal windows; tests replace them.
  virtual QString chooseImportFile();
  virtual QString chooseFailedRowsFile();
  virtual int showPreview(TFormImportPreview& preview);
  virtual void showProgress(TFormImportProgress& progress);
  // The wait of a file that takes a while to read and check; not modal: the wait runs on.
  virtual void showReading(TFormImportReading& reading);
  // How long a read and check may take before its wait is shown.
  virtual std::chrono::milliseconds readingDelay() const;
  virtual void showSummary(TFormImportSummary& summary);
  // After a vehicle was added to the fleet list and the grid.
  virtual void vehicleAdded(const Korvane::CarPtr&) {}

  void exportFailedRows();

 private:
  struct TChecked;
  // The file read and checked on a worker while the window waits; nullopt when the user
  // cancelled, else the rows or the reason the file cannot be read. The worker starts reading
  // once `previewMade` is ready, or after a short while at the latest.
  std::optional<TChecked> readAndCheck(const QString& path, fleetimport::TReadProgress& progress,
                                       std::future<void> previewMade);
  void previewAndSend(TFormImportPreview& preview, const std::vector<fleetimport::TCheckedRow>& rows);
  void send(const std::vector<const fleetimport::TCheckedRow*>& ready, bool openLocating);
  void addVehicle(const fleetimport::TCheckedRow& row, const Korvane::CarPtr& car, bool openLocating);
  void refuse(const fleetimport::TCheckedRow& row, const QString& reason);

  TFormMain& window_;
  TImportCounts counts_;
  std::vector<fleetimport::TRefusedRow> failed_;
  std::optional<Korvane::TMYResult> transportFailure_;
};
