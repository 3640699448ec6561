// Export of the fleet grid from its pop-up menu and from 系统设置: the save dialog, the file
// written off the GUI thread from a copy of the shown texts, and the outcome in one box.
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <memory>
#include <optional>

#include "shell/BrowserOpener.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "shell/WaitingCall.h"
#include "windows/fleet/export/FleetExport.h"
#include "windows/fleet/export/TFormExportProgress.h"
#include "windows/fleet/TFormMain.h"

namespace {

const QString kWorkbookFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QString kCsvFilter = QStringLiteral("CSV (逗号分隔) (*.csv)");
constexpr int kRowsWithProgress = 10'000;
// Rows copied between two turns of the event loop: a few milliseconds of the GUI thread.
constexpr std::size_t kRowsPerSlice = 5'000;

bool IsCsv(const QString& path) { return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive); }

}  // namespace

QString TFormMain::chooseExportFile() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QString filter = kWorkbookFilter;
  QString path =
      QFileDialog::getSaveFileName(this, QStringLiteral("导出列表"), QDir(folder).filePath(fleet::DefaultExportName()),
                                   kWorkbookFilter + QStringLiteral(";;") + kCsvFilter, &filter);
  if (path.isEmpty()) return path;
  // A name typed without its ending takes the chosen type's.
  if (!IsCsv(path) && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
    path += filter == kCsvFilter ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
  return path;
}

// The shown texts, copied a slice at a time so that the window paints in between; none when
// the grid's rows change meanwhile (a reload, a sort or a filter started by a timer).
static std::optional<fleet::TExportTable> CopyShownTexts(const TFleetGrid& grid) {
  fleet::TExportTable table = fleet::ExportHeadingsOf(grid);
  const std::vector<int> stores = fleet::ShownStoreRows(grid);
  bool changed = false;
  QObject watching;
  const auto markChanged = [&changed] { changed = true; };
  const QAbstractItemModel* model = grid.cells();
  QObject::connect(model, &QAbstractItemModel::modelReset, &watching, markChanged);
  QObject::connect(model, &QAbstractItemModel::rowsInserted, &watching, markChanged);
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, &watching, markChanged);
  QObject::connect(model, &QAbstractItemModel::layoutChanged, &watching, markChanged);
  const TUserInputBlock noInput;
  for (std::size_t from = 0; from < stores.size(); from += kRowsPerSlice) {
    fleet::AppendRowTexts(grid, stores, from, from + kRowsPerSlice, table);
    if (from + kRowsPerSlice < stores.size()) QCoreApplication::processEvents();
    if (changed) return std::nullopt;
  }
  return table;
}

void TFormMain::exportListClick() {
  if (busy) {
    showBusyNotice();
    return;
  }
  const QString path = chooseExportFile();
  if (path.isEmpty()) return;
  // A large fleet takes a while: a window shows how far the export is.
  std::unique_ptr<TFormExportProgress> progress;
  if (grid->dataRows() > kRowsWithProgress) {
    progress = std::make_unique<TFormExportProgress>(grid->dataRows());
    progress->show();
  }
  const std::optional<fleet::TExportTable> table = CopyShownTexts(*grid);
  std::string error = table ? std::string() : std::string("车辆列表在导出时发生了变化,请重新导出");
  if (table) {
    const fleet::TExportProgress report = [window = progress.get()](int rows) {
      if (window != nullptr) window->reportRows(rows);
    };
    error = CallWhileWaiting([&table, &report, target = path.toStdString(), csv = IsCsv(path)] {
      return csv ? fleet::WriteCsv(*table, target, report) : fleet::WriteXlsx(*table, target, report);
    });
  }
  progress.reset();
  if (!error.empty()) {
    FormMsg->showInfo(QStringLiteral("提示"), QStringLiteral("导出失败\r\n\r\n") + QString::fromStdString(error),
                      QStringLiteral("确认"));
    return;
  }
  const QString done =
      QStringLiteral("导出成功\r\n\r\n共导出 %1 辆车\r\n\r\n是否打开文件所在的文件夹?").arg(table->rows());
  if (FormMsg->showConfirm(QStringLiteral("提示"), done) == mrOk)
    OpenInBrowser(QUrl::fromLocalFile(QFileInfo(path).absolutePath()).toString().toStdString());
}
