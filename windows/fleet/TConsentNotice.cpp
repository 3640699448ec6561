/*
 * Builds the notice row: a selectable label and a button on a pale yellow background, hidden at
 * first. addLine shows it, and the button clears it and hides it.
 */
#include "windows/fleet/TConsentNotice.h"

#include <QHBoxLayout>

#include "shell/Colours.h"
#include "shell/Fonts.h"

namespace {

// Lines shown at once; older ones give way.
constexpr int kMostLines = 3;
const QColor kNoticeColour(255, 244, 214);

}  // namespace

TConsentNotice::TConsentNotice(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pan_notice"));
  setAccessibleName(QStringLiteral("开通定位通知"));
  // Without auto-fill the palette's Window colour would not paint the background.
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kNoticeColour);
  setPalette(colours);

  lb_notice = new QLabel(this);
  lb_notice->setObjectName(QStringLiteral("lb_notice"));
  lb_notice->setFont(SimSunFont(14));
  // Plate and message texts are shown as typed, never read as markup.
  lb_notice->setTextFormat(Qt::PlainText);
  lb_notice->setTextInteractionFlags(Qt::TextSelectableByMouse);
  btn_read = new TGlowButton(QStringLiteral("知道了"), this);
  btn_read->setObjectName(QStringLiteral("btn_read"));
  btn_read->setAccessibleName(QStringLiteral("知道了"));
  btn_read->setFixedSize(60, 23);
  btn_read->setAutoDefault(false);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 3, 12, 3);
  row->setSpacing(10);
  row->addWidget(lb_notice, 1);
  // Kept at the top, the button stays beside the first line as the label grows.
  row->addWidget(btn_read, 0, Qt::AlignTop);
  connect(btn_read, &QPushButton::clicked, this, &TConsentNotice::markRead);
  hide();
}

void TConsentNotice::addLine(const QString& line) {
  lines_ << line;
  while (lines_.size() > kMostLines) lines_.removeFirst();
  lb_notice->setText(lines_.join(QLatin1Char('\n')));
  show();
}

void TConsentNotice::markRead() {
  // The list empties too, so the next addLine starts afresh.
  lines_.clear();
  lb_notice->clear();
  hide();
}
