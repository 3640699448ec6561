/*
 * Turns the box's mouse, key and focus events into its three signals, each after the base class
 * has handled the event.
 */
#include "windows/fleet/TSearchEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

void TSearchEdit::mouseReleaseEvent(QMouseEvent* event) {
  THiddenEdit::mouseReleaseEvent(event);
  // A press dragged out of the box and released outside it emits nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

void TSearchEdit::keyReleaseEvent(QKeyEvent* event) {
  THiddenEdit::keyReleaseEvent(event);
  if (!event->isAutoRepeat()) emit keyReleased(event->key());
}

void TSearchEdit::focusOutEvent(QFocusEvent* event) {
  THiddenEdit::focusOutEvent(event);
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) emit left();
}
