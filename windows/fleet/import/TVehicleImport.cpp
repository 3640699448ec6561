#include "windows/fleet/import/TVehicleImport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <future>

#include "Korvane/Session.h"
#include "shell/FailureTexts.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "shell/WaitingCall.h"
#include "windows/fleet/TFormMain.h"
#include "windows/fleet/import/CsvReader.h"
#include "windows/fleet/import/ImportCars.h"
#include "windows/fleet/import/ImportSender.h"
#include "windows/fleet/import/ImportTables.h"
#include "windows/fleet/import/TFormImportPreview.h"
#include "windows/fleet/import/TFormImportProgress.h"
#include "windows/fleet/import/TFormImportReading.h"
#include "windows/fleet/import/XlsxReader.h"

using fleetimport::TCheckedRow;

namespace {

const QString kNotice = QStringLiteral("提示");
const QString kConfirm = QStringLiteral("确认");
const QString kWorkbookFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
constexpr std::chrono::milliseconds kMakePreviewAfter{20};
// The reading waits this long at most for the preview's window to be made and drawn.
constexpr std::chrono::milliseconds kPreviewWaitLimit{250};
// A file read and checked within this shows no wait of its own.
constexpr std::chrono::milliseconds kShowReadingAfter{400};

bool IsCsv(const QString& path) { return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive); }

// Frees the rows on a worker thread; `rows` must be the last reference to them. The thread is
// the import's own, not one of the global pool: Qt's painting borrows that pool's threads and
// waits for them, and a free of tens of milliseconds there would hold a paint as long.
void FreeOnWorker(std::shared_ptr<std::vector<TCheckedRow>> rows) {
  static QThreadPool freeing;
  freeing.start([rows = std::move(rows)]() mutable { rows.reset(); });
}

QString OneLine(QString text) {
  return text.replace(QStringLiteral("\r\n\r\n"), QStringLiteral(" "))
      .replace(QStringLiteral("\r\n"), QStringLiteral(" "));
}

}  // namespace

struct TVehicleImport::TChecked {
  std::shared_ptr<std::vector<TCheckedRow>> rows;
  std::string error;
};

TVehicleImport::TVehicleImport(TFormMain& window) : window_(window) {}

TVehicleImport::~TVehicleImport() = default;

QString TVehicleImport::chooseImportFile() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileDialog::getOpenFileName(
      &window_, QStringLiteral("导入车辆"), folder,
      QStringLiteral("车辆文件 (*.xlsx *.csv);;") + kWorkbookFilter + QStringLiteral(";;CSV (逗号分隔) (*.csv)"));
}

QString TVehicleImport::chooseFailedRowsFile() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QString path =
      QFileDialog::getSaveFileName(&window_, QStringLiteral("导出失败行"),
                                   QDir(folder).filePath(QStringLiteral("导入失败车辆.xlsx")), kWorkbookFilter);
  if (!path.isEmpty() && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) path += QStringLiteral(".xlsx");
  return path;
}

int TVehicleImport::showPreview(TFormImportPreview& preview) { return preview.exec(); }

void TVehicleImport::showProgress(TFormImportProgress& progress) { progress.exec(); }

void TVehicleImport::showReading(TFormImportReading& reading) { reading.show(); }

std::chrono::milliseconds TVehicleImport::readingDelay() const { return kShowReadingAfter; }

void TVehicleImport::showSummary(TFormImportSummary& summary) { summary.exec(); }

void TVehicleImport::run() {
  if (!window_.isFinished()) {
    FormMsg->showInfo(kNotice, QStringLiteral("系统正在处理数据,请稍候!"), kConfirm);
    return;
  }
  const QString path = chooseImportFile();
  if (!path.isEmpty()) importFile(path);
}

std::optional<TVehicleImport::TChecked> TVehicleImport::readAndCheck(const QString& path,
                                                                     fleetimport::TReadProgress& progress,
                                                                     std::future<void> previewMade) {
  // The fleet's keys are read here, on the thread that owns the records; the reference
  // tables are the core's and are made on the worker with the rest.
  fleetimport::TFleetKeys fleetKeys = fleetimport::FleetKeysOf(Korvane::CurrentCars().get());
  TChecked checked = CallWhileWaiting([&fleetKeys, &progress, file = path.toStdString(), csv = IsCsv(path),
                                      previewMade = std::move(previewMade)] {
    // The preview's window is made and drawn meanwhile on the GUI thread; reading alongside
    // would take the heap and the processor from it and stretch those turns several times.
    if (previewMade.valid()) previewMade.wait_for(kPreviewWaitLimit);
    TChecked result;
    fleetimport::TLookupTables tables = fleetimport::LookupTablesOf();
    fleetimport::AddFleetKeys(tables, fleetKeys);
    // The copies of a large fleet's keys and tables are freed here, off the GUI thread.
    fleetKeys = {};
    const fleetimport::TSheetRows sheet =
        csv ? fleetimport::ReadCsvFile(file, &progress) : fleetimport::ReadXlsxFile(file, &progress);
    result.error = sheet.error;
    std::vector<fleetimport::TImportRow> rows;
    if (result.error.empty()) rows = fleetimport::ImportRowsOf(sheet, result.error);
    progress.rowsToCheck = static_cast<int>(rows.size());
    result.rows = std::make_shared<std::vector<TCheckedRow>>(
        fleetimport::CheckImportRows(std::move(rows), tables, &progress.stop, &progress.rowsChecked));
    if (progress.stop) result.error = fleetimport::kReadCancelled;
    return result;
  });
  if (progress.stop) return std::nullopt;  // cancelled by the user: nothing to report
  return checked;
}

void TVehicleImport::importFile(const QString& path) {
  counts_ = {};
  failed_.clear();
  transportFailure_.reset();
  std::unique_ptr<TFormImportPreview> preview;
  std::optional<TChecked> checked;
  fleetimport::TReadProgress progress;
  {
    // A file that takes a while shows how far the reading and checking has come, and can be
    // cancelled.
    std::unique_ptr<TFormImportReading> reading;
    // The preview's window is made before the file is read, a moment after the wait began:
    // making it, copying the tables and showing the rows then each hold the window for a turn
    // of its own instead of all at once.
    QObject whileChecking;
    std::promise<void> previewDrawn;
    QTimer::singleShot(kMakePreviewAfter, &whileChecking, [this, &preview, &whileChecking, &previewDrawn] {
      preview = std::make_unique<TFormImportPreview>(&window_);
      // Drawn once off screen in a turn of its own: the fonts it draws with are loaded and
      // its styles applied before the rows arrive, not in the first paint of the rows.
      QTimer::singleShot(kMakePreviewAfter, &whileChecking, [&preview, &previewDrawn] {
        preview->grab();
        previewDrawn.set_value();
      });
    });
    QTimer::singleShot(readingDelay(), &whileChecking, [this, &reading, &progress] {
      reading = std::make_unique<TFormImportReading>(progress, &window_);
      showReading(*reading);
    });
    checked = readAndCheck(path, progress, previewDrawn.get_future());
  }
  // The reading's wait has closed: a failure is told on its own.
  if (!checked) return;
  if (!checked->error.empty()) {
    FormMsg->showInfo(kNotice, QStringLiteral("导入失败\r\n\r\n") + QString::fromStdString(checked->error), kConfirm);
    return;
  }
  if (!preview) preview = std::make_unique<TFormImportPreview>(&window_);
  preview->showRows(checked->rows);
  previewAndSend(*preview, *checked->rows);
  // The checked rows of a large file take tens of milliseconds to free: the preview lets go of
  // them first, then a worker frees them.
  preview.reset();
  FreeOnWorker(std::move(checked->rows));
}

void TVehicleImport::previewAndSend(TFormImportPreview& preview, const std::vector<TCheckedRow>& rows) {
  if (showPreview(preview) != TFormBase::mrOk) return;
  std::vector<const TCheckedRow*> ready;
  for (const TCheckedRow& row : rows) {
    if (row.ready())
      ready.push_back(&row);
    else
      failed_.push_back({row.row, row.fault});
  }
  counts_.refusedByChecks = static_cast<int>(failed_.size());
  send(ready, preview.openLocating());
  if (transportFailure_) failure::ShowCommonFailure(*transportFailure_);
  TFormImportSummary summary(counts_, &window_, failedRows());
  summary.onExportFailed = [this] { exportFailedRows(); };
  showSummary(summary);
}

void TVehicleImport::send(const std::vector<const TCheckedRow*>& ready, bool openLocating) {
  if (ready.empty()) return;
  const auto company = Korvane::Company();
  const std::string registerContactNumber = company ? std::string(company->register_contact_number) : std::string();
  std::vector<Korvane::CarPtr> cars;
  for (const TCheckedRow* row : ready) cars.push_back(fleetimport::CarOfRow(*row, registerContactNumber));
  TFormImportProgress progress(static_cast<int>(ready.size()), &window_);
  fleetimport::TImportSender::Handlers handlers;
  handlers.rowStarted = [&](std::size_t i) {
    progress.showRow(static_cast<int>(i) + 1, QString::fromStdString(ready[i]->row[fleetimport::kPlate]));
  };
  handlers.rowAnswered = [&](std::size_t i, const Korvane::TMYResult& result) {
    if (result.success) {
      addVehicle(*ready[i], cars[i], openLocating);
    } else if (fleetimport::IsTransportFailure(result)) {
      transportFailure_ = result;
    } else {
      failure::Box box = failure::CommonBox(result);
      refuse(*ready[i], OneLine(box.text + QString::fromStdString(result.detail)));
      ++counts_.refusedByService;
    }
  };
  std::size_t answered = 0;
  handlers.finished = [&](std::size_t sent) {
    answered = sent;
    progress.finish();
  };
  fleetimport::TImportSender sender(cars, &progress, handlers);
  progress.onCancel = [&sender] { sender.cancel(); };
  sender.start();
  showProgress(progress);
  // The row that met a transport failure was not added either: it and the rest are not sent.
  const std::size_t firstNotSent = transportFailure_ ? answered - 1 : answered;
  const QString why =
      transportFailure_ ? QString::fromStdString(transportFailure_->message) : QStringLiteral("导入已取消");
  for (std::size_t i = firstNotSent; i < ready.size(); ++i) {
    refuse(*ready[i], QStringLiteral("未发送:") + why);
    ++counts_.notSent;
  }
}

void TVehicleImport::addVehicle(const TCheckedRow& row, const Korvane::CarPtr& car, bool openLocating) {
  TFleetSession& fleet = window_.fleetSession();
  if (openLocating) fleet.startOpenLocate(car);
  // The fleet list keeps the destinations' names; the service was sent their codes.
  car->expected_flow = row.row[fleetimport::kFlow];
  fleet.addVehicle(car);
  ++counts_.added;
  vehicleAdded(car);
}

void TVehicleImport::refuse(const TCheckedRow& row, const QString& reason) {
  failed_.push_back({row.row, reason.toStdString()});
}

std::vector<fleetimport::TRefusedRow> TVehicleImport::failedRows() const {
  std::vector<fleetimport::TRefusedRow> rows = failed_;
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.row.line < b.row.line; });
  return rows;
}

void TVehicleImport::exportFailedRows() {
  const QString path = chooseFailedRowsFile();
  if (path.isEmpty()) return;
  const std::vector<fleetimport::TRefusedRow> rows = failedRows();
  const std::string error = fleetimport::WriteRefusedRows(rows, path.toStdString());
  FormMsg->showInfo(kNotice,
                    error.empty() ? QStringLiteral("失败行已导出\r\n\r\n共 %1 行").arg(rows.size())
                                  : QStringLiteral("导出失败\r\n\r\n") + QString::fromStdString(error),
                    kConfirm);
}
