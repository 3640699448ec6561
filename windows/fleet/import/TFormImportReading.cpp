/*
 * The wait while the worker reads and checks. A 100 ms timer polls the shared atomic counters, and
 * the bar stays busy until the number of rows to check is known. Cancelling only sets `stop`,
 * which the worker watches. Close requests are always refused, so the window's owner must remove
 * it when the work ends.
 */
#include "windows/fleet/import/TFormImportReading.h"

#include "shell/Colours.h"
#include "shell/Fonts.h"
#include "shell/Panels.h"

namespace {

constexpr int kFollowMs = 100;

}  // namespace

TFormImportReading::TFormImportReading(fleetimport::TReadProgress& progress, QWidget* parent)
    : TFormBase(parent), progress_(progress) {
  setObjectName(QStringLiteral("FormImportReading"));
  setWindowTitle(QStringLiteral("导入车辆"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(380, 150);
  setPosition(TPosition::poMainFormCenter);
  Panel1 = NewPanel(this, "Panel1", kWindowColour);
  lb_rows = NewLabel(Panel1, progressText(0, 0, 0), 20, 16);
  lb_rows->setObjectName(QStringLiteral("lb_rows"));
  lb_rows->setFont(SimSunFont(14));
  pb_rows = new QProgressBar(Panel1);
  pb_rows->setObjectName(QStringLiteral("pb_rows"));
  pb_rows->setGeometry(20, 44, 330, 20);
  pb_rows->setRange(0, 0);  // busy until the rows to check are known
  btn_cancel = NewButton(Panel1, "btn_cancel", QStringLiteral("取消"), QRect(154, 76, 63, 23));
  connect(btn_cancel, &QPushButton::clicked, this, &TFormImportReading::btn_cancelClick);
  connect(&timer_, &QTimer::timeout, this, &TFormImportReading::follow);
  timer_.start(kFollowMs);
  FormCreate();
}

void TFormImportReading::FormCreate() {
  TFormBase::FormCreate();
  compactTitleBar();
  hideMinButton();
  placeContent(Panel1);
}

QString TFormImportReading::progressText(int read, int toCheck, int checked) {
  // The row shown is the one being checked, capped at the total: 4 checked of 10 reads 5 / 10, and
  // 10 of 10 stays 10 / 10.
  if (toCheck > 0) return QStringLiteral("正在检查第 %1 / %2 行...").arg(std::min(checked + 1, toCheck)).arg(toCheck);
  return QStringLiteral("正在读取文件,已读 %1 行...").arg(read);
}

void TFormImportReading::follow() {
  // After a cancel the label keeps "正在取消..." instead of being overwritten by the counts.
  if (progress_.stop) return;
  const int toCheck = progress_.rowsToCheck.load();
  const int checked = progress_.rowsChecked.load();
  // The range is set only when it changes, turning the busy bar into a measured one once.
  if (toCheck > 0 && pb_rows->maximum() != toCheck) pb_rows->setRange(0, toCheck);
  if (toCheck > 0) pb_rows->setValue(checked);
  lb_rows->setText(progressText(progress_.rowsRead.load(), toCheck, checked));
  lb_rows->adjustSize();
}

void TFormImportReading::btn_cancelClick() {
  // `exchange` lets only the first cancel, by button or close, change the controls.
  if (progress_.stop.exchange(true)) return;
  btn_cancel->setEnabled(false);
  lb_rows->setText(QStringLiteral("正在取消..."));
  lb_rows->adjustSize();
}

bool TFormImportReading::FormCloseQuery() {
  btn_cancelClick();
  return false;
}
