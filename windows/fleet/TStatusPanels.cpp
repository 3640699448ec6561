/*
 * Builds a row of count labels followed by a stretch, so the panels keep to the left. Each panel
 * pairs its label with an autoSize flag: setText refits only auto-sized panels, and
 * setFixedPanelWidth and hidePanel clear the flag so later texts keep the width. Every panel index
 * must lie in 0 to count()-1.
 */
#include "windows/fleet/TStatusPanels.h"

#include <QFontMetrics>
#include <QHBoxLayout>

#include "shell/Fonts.h"
#include "shell/Accessibility.h"

namespace {

constexpr int kTextMargin = 8;  // each side of a panel's text

const char* const kPanelStyle =
    "QLabel { color: #1E2A14; border: 1px solid #A9B59C; border-radius: 2px;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F4F6F1, stop:1 #DCE2D4); }";

}  // namespace

TStatusPanels::TStatusPanels(int count, QWidget* parent) : QWidget(parent) {
  // Read as a status bar whose panels are its labels.
  accessibility::PresentAsStatusBar(this, QStringLiteral("状态栏"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  for (int i = 0; i < count; ++i) {
    Panel panel;
    panel.label = new QLabel(this);
    panel.label->setObjectName(QStringLiteral("panel%1").arg(i));
    panel.label->setFont(SimSunFont(12));
    panel.label->setStyleSheet(QString::fromLatin1(kPanelStyle));
    panel.label->setTextFormat(Qt::PlainText);
    panel.label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    panel.label->setIndent(kTextMargin);
    layout->addWidget(panel.label);
    panels_.push_back(panel);
    // A new panel has no text yet, so it starts 0 + 16 + 2 = 18 pixels wide.
    fitToText(i);
  }
  layout->addStretch(1);
}

QString TStatusPanels::text(int panel) const { return panels_[panel].label->text(); }

void TStatusPanels::setText(int panel, const QString& text) {
  panels_[panel].label->setText(text);
  if (panels_[panel].autoSize) fitToText(panel);
}

void TStatusPanels::fitToText(int panel) {
  QLabel* label = panels_[panel].label;
  // Text advance, plus the margin on each side (the indent on the left and the same room on the
  // right), plus 2 for the 1-pixel borders: a text 60 pixels wide gives 60 + 16 + 2 = 78.
  label->setFixedWidth(QFontMetrics(label->font()).horizontalAdvance(label->text()) + 2 * kTextMargin + 2);
}

void TStatusPanels::setFixedPanelWidth(int panel, int width) {
  panels_[panel].autoSize = false;
  panels_[panel].label->setFixedWidth(width);
}

void TStatusPanels::hidePanel(int panel) {
  panels_[panel].autoSize = false;
  panels_[panel].label->setFixedWidth(0);
  panels_[panel].label->hide();
}

bool TStatusPanels::isPanelHidden(int panel) const {
  // True for a panel hidden through hidePanel, which also sets width 0.
  return panels_[panel].label->isHidden() && panels_[panel].label->width() == 0;
}

int TStatusPanels::panelWidth(int panel) const {
  return panels_[panel].label->isHidden() ? 0 : panels_[panel].label->width();
}

QString RegisteredPanelText(int vehicles) { return QStringLiteral("登记:") + QString::number(vehicles); }

QString OpenedPanelText(int vehicles) { return QStringLiteral("注册:") + QString::number(vehicles); }
