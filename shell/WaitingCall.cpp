#include "shell/WaitingCall.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

TUserInputBlock::TUserInputBlock() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application == nullptr) return;
  // The windows showing now are the ones waiting; a window shown later is not.
  if (qobject_cast<QGuiApplication*>(application) != nullptr)
    for (QWindow* window : QGuiApplication::allWindows())
      if (window->isVisible()) blocked_.append(window);
  application->installEventFilter(this);
}

TUserInputBlock::~TUserInputBlock() {
  if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

bool TUserInputBlock::IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::Close: return true;
    default: return false;
  }
}

// The window an event for `target` belongs to: the window itself, or a widget's top-level
// window. An object of no window (the application) counts as waiting.
bool TUserInputBlock::isBlocked(QObject* target) const {
  QWindow* window = qobject_cast<QWindow*>(target);
  if (window == nullptr)
    if (auto* widget = qobject_cast<QWidget*>(target)) window = widget->window()->windowHandle();
  if (window == nullptr) return true;
  for (const QPointer<QWindow>& blocked : blocked_)
    if (blocked == window) return true;
  return false;
}

bool TUserInputBlock::eventFilter(QObject* watched, QEvent* event) {
  // Only what comes from the window system is the user's; the program's own events pass.
  if (event->spontaneous() && IsUserInput(event->type()) && isBlocked(watched)) return true;
  return QObject::eventFilter(watched, event);
}
