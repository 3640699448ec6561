/*
 * Builds the locate progress line: a label, a bar and a cancel button in one row, hidden until
 * begin shows it. begin enables the button and resets the bar to the batch size. showAnswered then
 * moves the bar and rewrites the count text. cancelling disables the button and puts up the
 * waiting text, which showAnswered leaves in place until the next begin.
 */
#include "windows/fleet/TLocateProgress.h"

#include <QHBoxLayout>

#include "shell/Colours.h"
#include "shell/Fonts.h"
#include "windows/fleet/BatchLocateTexts.h"

namespace {

constexpr int kHeight = 30;

}  // namespace

TLocateProgress::TLocateProgress(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pan_locate"));
  setAccessibleName(QStringLiteral("定位进度"));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kWindowColour);
  setPalette(colours);
  setFixedHeight(kHeight);

  lb_locate = new QLabel(this);
  lb_locate->setObjectName(QStringLiteral("lb_locate"));
  lb_locate->setFont(SimSunFont(14));
  pb_locate = new QProgressBar(this);
  pb_locate->setObjectName(QStringLiteral("pb_locate"));
  pb_locate->setAccessibleName(QStringLiteral("定位进度"));
  pb_locate->setFixedSize(200, 16);
  pb_locate->setTextVisible(false);
  btn_cancelLocate = new TGlowButton(QStringLiteral("取消定位"), this);
  btn_cancelLocate->setObjectName(QStringLiteral("btn_cancelLocate"));
  btn_cancelLocate->setAccessibleName(QStringLiteral("取消定位"));
  btn_cancelLocate->setFixedSize(70, 23);
  // Keeps the Enter key from pressing the button as an automatic default button.
  btn_cancelLocate->setAutoDefault(false);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 3, 12, 3);
  row->setSpacing(10);
  row->addWidget(lb_locate);
  row->addWidget(pb_locate);
  row->addWidget(btn_cancelLocate);
  row->addStretch(1);
  connect(btn_cancelLocate, &QPushButton::clicked, this, &TLocateProgress::cancelClicked);
  hide();
}

void TLocateProgress::begin(int total) {
  btn_cancelLocate->setEnabled(true);
  // With a total of 0 the range is 0 to 0, which a QProgressBar shows as a busy indicator instead
  // of a fill.
  pb_locate->setRange(0, total);
  showAnswered(0, total);
  QWidget::show();
}

void TLocateProgress::showAnswered(int answered, int total) {
  pb_locate->setValue(answered);
  if (btn_cancelLocate->isEnabled()) lb_locate->setText(fleet::BatchProgressText(answered, total));
}

void TLocateProgress::cancelling() {
  btn_cancelLocate->setEnabled(false);
  lb_locate->setText(QStringLiteral("正在取消,等待已发送的定位结果..."));
}
