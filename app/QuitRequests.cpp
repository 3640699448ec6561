#include "app/QuitRequests.h"

#include <QObject>

#if defined(Q_OS_WIN)
#include <QWinEventNotifier>

#include "platform/platform.h"
#include "windows/auxiliary/UpdateRestart.h"
#endif

void CloseWhenTheInstallerAsks(QObject* owner) {
#if defined(Q_OS_WIN)
  const std::intptr_t event = platform::OpenQuitRequestEvent();
  if (event == 0) return;
  // The event stays open for the life of the process: the installer finds it while the client
  // runs.
  auto* notifier = new QWinEventNotifier(reinterpret_cast<Qt::HANDLE>(event), owner);
  QObject::connect(notifier, &QWinEventNotifier::activated, notifier, [notifier] {
    // Set until the installer resets it: one request, one close.
    notifier->setEnabled(false);
    CloseClientForRestart();
  });
#else
  (void)owner;
#endif
}
