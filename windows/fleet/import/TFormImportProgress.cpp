/*
 * The window for sending the import's vehicles. Its owner calls `showRow` as each row starts and
 * `finish` when the sending ends. "取消" runs `onCancel` once and shows that the row in flight is
 * awaited. A close request only cancels, and the window closes only through `finish`.
 */
#include "windows/fleet/import/TFormImportProgress.h"

#include "shell/Colours.h"
#include "shell/Fonts.h"
#include "shell/Panels.h"

TFormImportProgress::TFormImportProgress(int rows, QWidget* parent) : TFormBase(parent), rows_(rows) {
  setObjectName(QStringLiteral("FormImportProgress"));
  setWindowTitle(QStringLiteral("导入车辆"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(380, 150);
  setPosition(TPosition::poMainFormCenter);
  Panel1 = NewPanel(this, "Panel1", kWindowColour);
  lb_rows = NewLabel(Panel1, QString(), 20, 16);
  lb_rows->setObjectName(QStringLiteral("lb_rows"));
  lb_rows->setFont(SimSunFont(14));
  pb_rows = new QProgressBar(Panel1);
  pb_rows->setObjectName(QStringLiteral("pb_rows"));
  pb_rows->setGeometry(20, 44, 330, 20);
  pb_rows->setRange(0, rows);
  btn_cancel = NewButton(Panel1, "btn_cancel", QStringLiteral("取消"), QRect(154, 76, 63, 23));
  connect(btn_cancel, &QPushButton::clicked, this, &TFormImportProgress::btn_cancelClick);
  showRow(0, QString());
  FormCreate();
}

void TFormImportProgress::FormCreate() {
  TFormBase::FormCreate();
  compactTitleBar();
  hideMinButton();
  placeContent(Panel1);
}

void TFormImportProgress::showRow(int number, const QString& plate) {
  // The row being shown is still in flight, so only the rows before it count as done: showRow(3)
  // sets the bar to 2.
  pb_rows->setValue(std::max(0, number - 1));
  // Once cancelling, the label names the row whose answer is awaited instead of the plate.
  lb_rows->setText(finishing_ ? QStringLiteral("正在取消,等待第 %1 辆车的结果...").arg(number)
                              : QStringLiteral("正在导入第 %1 / %2 辆车:%3").arg(number).arg(rows_).arg(plate));
  lb_rows->adjustSize();
}

void TFormImportProgress::btn_cancelClick() {
  if (finishing_) return;
  finishing_ = true;
  btn_cancel->setEnabled(false);
  lb_rows->setText(QStringLiteral("正在取消..."));
  lb_rows->adjustSize();
  if (onCancel) onCancel();
}

// The window closes when the sending ends; closing it before only cancels.
void TFormImportProgress::finish() {
  ended_ = true;
  done(mrOk);
}

// Before `finish`, a close attempt becomes a cancel, which is a no-op after the first.
bool TFormImportProgress::FormCloseQuery() {
  if (ended_) return true;
  btn_cancelClick();
  return false;
}
