/*
 * Each factory creates a widget as a child of `parent`, which owns it through Qt parenting. It
 * sets the font, palette colours and place, then returns the widget for further setup.
 */
#include "shell/Panels.h"

#include <QLabel>
#include <QPalette>

#include "shell/Fonts.h"
#include "shell/TGlowButton.h"

namespace {

void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  // Only the text role changes; the widget's other palette roles stay as they were.
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

}  // namespace

QWidget* NewPanel(QWidget* parent, const char* name, const QColor& colour) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QString::fromLatin1(name));
  // Without auto-fill, the panel's Window colour would not be painted behind it.
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, colour);
  panel->setPalette(palette);
  return panel;
}

QLabel* NewLabel(QWidget* parent, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setFont(SimSunFont(14));
  SetTextColour(label, Qt::black);
  label->move(left, top);
  // Sized to its text, so the label is exactly as wide as the caption at 14 px.
  label->adjustSize();
  return label;
}

QLabel* NewRequiredMark(QWidget* parent, int left, int top) {
  QLabel* mark = NewLabel(parent, QStringLiteral("*"), left, top);
  mark->setFont(SimSunFont(14, true));
  SetTextColour(mark, Qt::red);
  // Sized again, because the bold font can make the mark wider than NewLabel measured it.
  mark->adjustSize();
  return mark;
}

TGlowButton* NewButton(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
  auto* button = new TGlowButton(caption, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(place);
  // Keeps the button from becoming the window's default when it gets the focus.
  button->setAutoDefault(false);
  return button;
}
