/*
 * Decides through the platform layer whether this process becomes the session's only client, and
 * lets a running client answer a second start by bringing its most relevant window forward when
 * the platform's front-request event is signalled.
 */
#include "app/SessionClient.h"

#include <QApplication>
#include <QByteArray>
#include <QObject>
#include <QWidget>

#include "platform/platform.h"

#if defined(Q_OS_WIN)
#include <QWinEventNotifier>
#endif

namespace {

// Only a start marked as a successor waits this long; any other start waits 0.
constexpr int kSuccessorWaitMs = 15000;

QWidget* WindowToBringForward() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  QWidget* found = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // A minimised window still counts, since BringClientToFront restores it.
    if (!window->isVisible() && !window->isMinimized()) continue;
    // A modal window wins at once; otherwise the first visible or minimised window found is kept.
    if (window->isModal()) return window;
    if (found == nullptr) found = window;
  }
  return found;
}

}  // namespace

bool TakeTheSession() {
  const bool successor = qEnvironmentVariableIsSet(platform::kSuccessorVariable);
  // Not handed on to the clients this one starts: each start says for itself.
  qunsetenv(platform::kSuccessorVariable);
  return platform::BecomeTheSessionsClient(successor ? kSuccessorWaitMs : 0);
}

void BringClientToFront() {
  QWidget* window = WindowToBringForward();
  if (window == nullptr) return;
  // Clears only the minimised bit, so a window that was maximised comes back maximised.
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

void ComeToTheFrontWhenAsked(QObject* owner) {
#if defined(Q_OS_WIN)
  const std::intptr_t event = platform::OpenFrontRequestEvent();
  if (event == 0) return;
  // Parented to `owner`, so the notifier goes when it does; unlike the quit request it stays
  // enabled and answers every later start.
  auto* notifier = new QWinEventNotifier(reinterpret_cast<Qt::HANDLE>(event), owner);
  QObject::connect(notifier, &QWinEventNotifier::activated, notifier, [] { BringClientToFront(); });
#else
  (void)owner;
#endif
}
