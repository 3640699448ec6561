/*
 * Paints a rounded key face in its current colour with the caption centred, and turns the mouse's
 * enter, leave, press and release into signals.
 */
#include "windows/editor/TKey.h"

#include <QMouseEvent>
#include <QPainter>

#include "shell/Fonts.h"
#include "shell/Accessibility.h"

namespace {

const QColor kBorderColour(0x7F, 0x8C, 0x99);
constexpr qreal kCornerRadius = 3.0;

}  // namespace

const QColor TKey::kRestColour(199, 211, 223);
const QColor TKey::kHoverColour(150, 154, 233);

TKey::TKey(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {
  setObjectName(caption);
  accessibility::PresentAsButton(this, caption);
  setFocusPolicy(Qt::NoFocus);
  setFont(SimSunFont(13, true));
  resize(kSize, kSize);
}

void TKey::setColour(const QColor& colour) {
  // An unchanged colour schedules no repaint.
  if (colour_ == colour) return;
  colour_ = colour;
  update();
}

void TKey::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(kBorderColour);
  painter.setBrush(colour_);
  // Shrinking by half a pixel puts the one-pixel border on pixel centres, inside the widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  painter.setPen(Qt::black);
  painter.drawText(rect(), Qt::AlignCenter, caption_);
}

void TKey::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  emit mouseEntered();
}

void TKey::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  emit mouseLeft();
}

void TKey::mousePressEvent(QMouseEvent* event) {
  // The press is accepted so it does not go on to the pad below.
  event->accept();
  emit mousePressed();
}

void TKey::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Releasing with the pointer moved off the key emits nothing. Any button gives mouseReleased,
  // but only the left one gives clicked.
  if (!rect().contains(event->position().toPoint())) return;
  emit mouseReleased();
  if (event->button() == Qt::LeftButton) emit clicked();
}
