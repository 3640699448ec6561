/*
 * Decides when and where the update's windows appear. AnotherBoxShows looks for the client's
 * message box, any modal widget or a visible QMessageBox. WhenNoBoxShows runs an action at once,
 * or polls with a timer owned by the context until no box shows. FrontWindow and CentredOver place
 * a window over the one in use.
 */
#include "windows/auxiliary/UpdateScreen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "shell/WindowLinks.h"

namespace {

// How often a waiting update looks whether the boxes have gone.
constexpr int kLookAgainMs = 200;

bool SystemBoxShows() {
  for (const QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && qobject_cast<const QMessageBox*>(window) != nullptr) return true;
  return false;
}

}  // namespace

bool AnotherBoxShows() {
  return (FormMsg != nullptr && FormMsg->isVisible()) || QApplication::activeModalWidget() != nullptr ||
         SystemBoxShows();
}

void WhenNoBoxShows(QObject* context, std::function<void()> action) {
  if (!AnotherBoxShows()) {
    action();
    return;
  }
  // The timer is a child of context, so destroying context destroys the timer and its pending
  // action. Each tick checks again; the first clear tick stops the timer, schedules its deletion
  // and runs the action once.
  auto* timer = new QTimer(context);
  timer->setInterval(kLookAgainMs);
  QObject::connect(timer, &QTimer::timeout, context, [timer, action = std::move(action)] {
    if (AnotherBoxShows()) return;
    timer->stop();
    timer->deleteLater();
    action();
  });
  timer->start();
}

QWidget* FrontWindow() {
  if (QWidget* fleet = WindowLinks().fleet(); fleet != nullptr && fleet->isVisible()) return fleet;
  if (QWidget* login = WindowLinks().login(); login != nullptr && login->isVisible()) return login;
  return QApplication::activeWindow();
}

QPoint CentredOver(const QWidget* over, const QSize& size) {
  QRect area;
  if (over != nullptr && over->isVisible()) {
    area = over->frameGeometry();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  // Example: over an 800x600 frame at (100,50), a 400x200 window goes to (300,250). With no
  // visible window and no primary screen, the area stays empty and the corner is minus half the
  // size.
  return {area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2};
}
