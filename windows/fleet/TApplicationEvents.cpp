/*
 * Installs itself as the application's event filter when an application object exists, removes
 * itself on destruction, and hands each event to the callback.
 */
#include "windows/fleet/TApplicationEvents.h"

#include <QCoreApplication>

TApplicationEvents::TApplicationEvents(std::function<bool(QObject*, QEvent*)> onMessage, QObject* parent)
    : QObject(parent), onMessage_(std::move(onMessage)) {
  setObjectName(QStringLiteral("ApplicationEvents1"));
  if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

TApplicationEvents::~TApplicationEvents() {
  if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
}

bool TApplicationEvents::eventFilter(QObject* watched, QEvent* event) {
  // With no callback, every event passes on.
  return onMessage_ && onMessage_(watched, event);
}
