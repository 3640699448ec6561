// The links between the window groups, made by the window set at start-up: what the windows of
// one group ask of another group's windows without knowing them. The update screens come up
// over the window the user works in and close it before a restart; the login window hands a
// signed-in company on to the fleet window.
#pragma once

#include <QString>

#include <functional>

class QWidget;

struct TWindowLinks {
  // The fleet window and the login window; null (or unset) when absent.
  std::function<QWidget*()> fleetWindow;
  std::function<QWidget*()> loginWindow;
  // Closes the fleet window through its close handler, without the exit question.
  std::function<void()> closeFleetWindow;
  // A company signed in through the login window: the fleet window shows, with the client's
  // version number.
  std::function<void(const QString& versionNumber)> showFleetWindow;

  QWidget* fleet() const { return fleetWindow ? fleetWindow() : nullptr; }
  QWidget* login() const { return loginWindow ? loginWindow() : nullptr; }
};

// The program's links. GUI thread only.
TWindowLinks& WindowLinks();
