// Export of the fleet grid from its pop-up menu and from 系统设置: the save dialog, the file
// written off the GUI thread from a copy of the shown texts, and the outcome in one box.
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <memory>

#include "app/BrowserOpener.h"
#include "app/Forms.h"
#include "app/TFormMsg.h"
#include "app/WaitingCall.h"
#include "windows/fleet/FleetExport.h"
#include "windows/fleet/TFormExportProgress.h"
#include "windows/fleet/TFormMain.h"

namespace {

const QString kWorkbookFilter = QStringLiteral("Excel 工作簿 (*.xlsx)");
const QString kCsvFilter = QStringLiteral("CSV (逗号分隔) (*.csv)");
constexpr int kRowsWithProgress = 10'000;

bool IsCsv(const QString& path) { return path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive); }

}  // namespace

QString TFormMain::chooseExportFile() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QString filter = kWorkbookFilter;
  QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出列表"),
                                              QDir(folder).filePath(fleet::DefaultExportName()),
                                              kWorkbookFilter + QStringLiteral(";;") + kCsvFilter, &filter);
  if (path.isEmpty()) return path;
  // A name typed without its ending takes the chosen type's.
  if (!IsCsv(path) && !path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
    path += filter == kCsvFilter ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
  return path;
}

void TFormMain::exportListClick() {
  if (busy) {
    showBusyNotice();
    return;
  }
  const QString path = chooseExportFile();
  if (path.isEmpty()) return;
  const fleet::TExportTable table = fleet::ExportTableOf(*grid);
  // A large fleet takes a while: a window shows how far the export is.
  std::unique_ptr<TFormExportProgress> progress;
  if (table.rows() > kRowsWithProgress) {
    progress = std::make_unique<TFormExportProgress>(table.rows());
    progress->show();
  }
  const fleet::TExportProgress report = [window = progress.get()](int rows) {
    if (window != nullptr) window->reportRows(rows);
  };
  const std::string error = CallWhileWaiting([&table, &report, target = path.toStdString(), csv = IsCsv(path)] {
    return csv ? fleet::WriteCsv(table, target, report) : fleet::WriteXlsx(table, target, report);
  });
  progress.reset();
  if (!error.empty()) {
    FormMsg->showInfo(QStringLiteral("提示"), QStringLiteral("导出失败\r\n\r\n") + QString::fromStdString(error),
                      QStringLiteral("确认"));
    return;
  }
  const QString done = QStringLiteral("导出成功\r\n\r\n共导出 %1 辆车\r\n\r\n是否打开文件所在的文件夹?").arg(table.rows());
  if (FormMsg->showConfirm(QStringLiteral("提示"), done) == mrOk)
    OpenInBrowser(QUrl::fromLocalFile(QFileInfo(path).absolutePath()).toString().toStdString());
}
