#include "windows/fleet/import/TFormImportSummary.h"

#include "app/Fonts.h"
#include "app/Panels.h"

namespace {

const QColor kPanelColour(213, 219, 205);

}  // namespace

QString TFormImportSummary::summaryText(const TImportCounts& counts) {
  return QStringLiteral("导入结束\r\n\r\n成功添加: %1 辆\r\n检查未通过: %2 辆\r\n服务拒绝: %3 辆\r\n未发送: %4 辆")
      .arg(counts.added)
      .arg(counts.refusedByChecks)
      .arg(counts.refusedByService)
      .arg(counts.notSent);
}

TFormImportSummary::TFormImportSummary(const TImportCounts& counts, QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FormImportSummary"));
  setWindowTitle(QStringLiteral("导入车辆"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(320, 230);
  setPosition(TPosition::poMainFormCenter);
  Panel1 = NewPanel(this, "Panel1", kPanelColour);
  lb_summary = NewLabel(Panel1, summaryText(counts), 24, 16);
  lb_summary->setObjectName(QStringLiteral("lb_summary"));
  lb_summary->setFont(SimSunFont(14));
  lb_summary->adjustSize();
  btn_failed = NewButton(Panel1, "btn_failed", QStringLiteral("导出失败行"), QRect(60, 154, 100, 25));
  btn_failed->setVisible(counts.refusedByChecks + counts.refusedByService + counts.notSent > 0);
  btn_ok = NewButton(Panel1, "btn_ok", QStringLiteral("确认"), QRect(176, 154, 80, 25));
  connect(btn_failed, &QPushButton::clicked, this, &TFormImportSummary::btn_failedClick);
  connect(btn_ok, &QPushButton::clicked, this, &TFormImportSummary::btn_okClick);
  FormCreate();
}

void TFormImportSummary::FormCreate() {
  TFormBase::FormCreate();
  compactTitleBar();
  hideMinButton();
  placeContent(Panel1);
}

void TFormImportSummary::btn_failedClick() {
  if (onExportFailed) onExportFailed();
}

void TFormImportSummary::btn_okClick() { done(mrOk); }
