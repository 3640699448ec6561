/*
 * Shows a small window whose bar and label follow an export's row count. The constructor lays out
 * the panel, sets the bar's range to the total `rows` and shows 0 before `FormCreate` places the
 * content. `reportRows` passes each count to the window's own thread, where `showRows` updates the
 * bar and the "n / total" text.
 */
#include "windows/fleet/export/TFormExportProgress.h"

#include <QMetaObject>

#include "shell/Colours.h"
#include "shell/Fonts.h"
#include "shell/Panels.h"

TFormExportProgress::TFormExportProgress(int rows, QWidget* parent) : TFormBase(parent), rows_(rows) {
  setObjectName(QStringLiteral("FormExportProgress"));
  setWindowTitle(QStringLiteral("导出列表"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(360, 130);
  setPosition(TPosition::poMainFormCenter);
  Panel1 = NewPanel(this, "Panel1", kWindowColour);
  lb_rows = NewLabel(Panel1, QString(), 20, 18);
  lb_rows->setObjectName(QStringLiteral("lb_rows"));
  pb_rows = new QProgressBar(Panel1);
  pb_rows->setObjectName(QStringLiteral("pb_rows"));
  pb_rows->setGeometry(20, 46, 310, 20);
  pb_rows->setRange(0, rows);
  showRows(0);
  FormCreate();
}

void TFormExportProgress::FormCreate() {
  TFormBase::FormCreate();
  compactTitleBar();
  hideMinButton();
  placeContent(Panel1);
}

void TFormExportProgress::reportRows(int written) {
  // The call is queued to this object's thread, so the widgets are only touched there. `written`
  // is captured by value, so the count stays valid after the caller moves on.
  QMetaObject::invokeMethod(
      this, [this, written] { showRows(written); }, Qt::QueuedConnection);
}

void TFormExportProgress::showRows(int written) {
  pb_rows->setValue(written);
  lb_rows->setText(QStringLiteral("正在导出 %1 / %2 辆车...").arg(written).arg(rows_));
  lb_rows->adjustSize();
}
