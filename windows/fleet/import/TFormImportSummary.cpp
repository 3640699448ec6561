/*
 * The end-of-import window. The counts go into the label; the failed rows, when there are any,
 * widen and lengthen the window and fill a list of line, plate and reason. The "导出失败行" button is
 * shown from the counts, not from the list, and its work is left to `onExportFailed`. Enter
 * presses "确认", which ends the modal run with mrOk.
 */
#include "windows/fleet/import/TFormImportSummary.h"

#include <QHeaderView>

#include <algorithm>

#include "shell/Colours.h"
#include "shell/Fonts.h"
#include "shell/Panels.h"

namespace {

constexpr int kListedWidth = 640;
constexpr int kListTop = 140;
constexpr int kListHeight = 220;
// The rows listed; the workbook of "导出失败行" holds them all.
constexpr std::size_t kListedRows = 1000;

}  // namespace

QString TFormImportSummary::summaryText(const TImportCounts& counts) {
  return QStringLiteral("导入结束\r\n\r\n成功添加:%1 辆\r\n检查未通过:%2 辆\r\n服务拒绝:%3 辆\r\n未发送:%4 辆")
      .arg(counts.added)
      .arg(counts.refusedByChecks)
      .arg(counts.refusedByService)
      .arg(counts.notSent);
}

TFormImportSummary::TFormImportSummary(const TImportCounts& counts, QWidget* parent,
                                       const std::vector<fleetimport::TRefusedRow>& failed)
    : TFormBase(parent) {
  setObjectName(QStringLiteral("FormImportSummary"));
  setWindowTitle(QStringLiteral("导入车辆"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // With failed rows the window is wide enough to list them, their reasons whole.
  const bool listed = !failed.empty();
  // With a list the window is 640 wide with buttons at 374 (140 + 220 + 14), and 450 high; without
  // one it is 320 wide with buttons at 154, and 230 high.
  const int width = listed ? kListedWidth : 320, buttonsTop = listed ? kListTop + kListHeight + 14 : 154;
  resize(width, buttonsTop + 76);
  setPosition(TPosition::poMainFormCenter);
  Panel1 = NewPanel(this, "Panel1", kWindowColour);
  lb_summary = NewLabel(Panel1, summaryText(counts), 24, 16);
  lb_summary->setObjectName(QStringLiteral("lb_summary"));
  lb_summary->setFont(SimSunFont(14));
  lb_summary->adjustSize();
  grid_failed = new QTableWidget(Panel1);
  grid_failed->setObjectName(QStringLiteral("grid_failed"));
  grid_failed->setAccessibleName(QStringLiteral("未添加的行"));
  grid_failed->setGeometry(12, kListTop, width - 30, kListHeight);
  grid_failed->setVisible(listed);
  fillFailedRows(failed);
  btn_failed =
      NewButton(Panel1, "btn_failed", QStringLiteral("导出失败行"), QRect(width / 2 - 104, buttonsTop, 100, 25));
  // Any refused or unsent vehicle shows the button, whether or not rows were passed in `failed`.
  btn_failed->setVisible(counts.refusedByChecks + counts.refusedByService + counts.notSent > 0);
  btn_ok = NewButton(Panel1, "btn_ok", QStringLiteral("确认"), QRect(width / 2 + 12, buttonsTop, 80, 25));
  // Enter closes the summary; "导出失败行" is chosen, not pressed by the same key.
  btn_ok->setDefault(true);
  btn_failed->setAutoDefault(false);
  connect(btn_failed, &QPushButton::clicked, this, &TFormImportSummary::btn_failedClick);
  connect(btn_ok, &QPushButton::clicked, this, &TFormImportSummary::btn_okClick);
  FormCreate();
}

void TFormImportSummary::fillFailedRows(const std::vector<fleetimport::TRefusedRow>& failed) {
  grid_failed->setFont(SimSunFont(12));
  grid_failed->setColumnCount(3);
  grid_failed->setHorizontalHeaderLabels({QStringLiteral("行号"), QStringLiteral("车牌号码"), QStringLiteral("原因")});
  grid_failed->verticalHeader()->hide();
  grid_failed->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_failed->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_failed->setTabKeyNavigation(false);
  grid_failed->setWordWrap(true);
  // At most 1000 rows are listed: 1500 failed rows give 1000 lines, and the rest reach only the
  // exported workbook.
  grid_failed->setRowCount(static_cast<int>(std::min(failed.size(), kListedRows)));
  for (int row = 0; row < grid_failed->rowCount(); ++row) {
    const fleetimport::TRefusedRow& refused = failed[static_cast<std::size_t>(row)];
    // Line breaks in a reason become spaces so that it wraps within its cell; the tooltip carries
    // the same full text.
    const QString reason = QString::fromStdString(refused.reason).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    grid_failed->setItem(row, 0, new QTableWidgetItem(QString::number(refused.row.line)));
    grid_failed->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(refused.row[fleetimport::kPlate])));
    auto* why = new QTableWidgetItem(reason);
    why->setToolTip(reason);
    grid_failed->setItem(row, 2, why);
  }
  grid_failed->setColumnWidth(0, 56);
  grid_failed->setColumnWidth(1, 100);
  grid_failed->horizontalHeader()->setStretchLastSection(true);
  // Row heights are measured last, after the column widths and the stretch are set, so wrapped
  // reasons are measured against their final width.
  grid_failed->resizeRowsToContents();
}

void TFormImportSummary::FormCreate() {
  TFormBase::FormCreate();
  compactTitleBar();
  hideMinButton();
  placeContent(Panel1);
}

// Without a handler the button does nothing.
void TFormImportSummary::btn_failedClick() {
  if (onExportFailed) onExportFailed();
}

void TFormImportSummary::btn_okClick() { done(mrOk); }
