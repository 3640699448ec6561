/*
 * While an object of TUserInputBlock lives, it filters every event of the application and drops
 * those that are both spontaneous and user input, so the windows stay shown but take no keys,
 * clicks or close requests; it installs the filter on construction and removes it on destruction.
 */
#include "app/WaitingCall.h"

#include <QCoreApplication>
#include <QEvent>

// Without an application object nothing is installed, and the destructor then has nothing to
// remove.
TUserInputBlock::TUserInputBlock() {
  if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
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
    // Close is on the list so that the window system's close button cannot close a window while
    // input is blocked.
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

bool TUserInputBlock::eventFilter(QObject* watched, QEvent* event) {
  // Only what comes from the window system is the user's; the program's own events pass.
  if (event->spontaneous() && IsUserInput(event->type())) return true;
  return QObject::eventFilter(watched, event);
}
