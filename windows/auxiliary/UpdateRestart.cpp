/*
 * Starts the newly installed client as a detached process, marked as a successor through an
 * environment variable, and ends this run the way a user would. Visible side windows close first,
 * then the fleet window, or else the login window, or else the application itself.
 */
#include "windows/auxiliary/UpdateRestart.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <vector>

#include "shell/TApplication.h"
#include "shell/WindowLinks.h"
#include "platform/platform.h"

namespace {

void CloseOtherWindows() {
  const QWidget* fleet = WindowLinks().fleet();
  const QWidget* login = WindowLinks().login();
  // Gathered as guarded pointers before any closing, because a close handler may delete other
  // windows while the list is walked; a window deleted meanwhile reads as null and is skipped.
  std::vector<QPointer<QWidget>> open;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window != fleet && window != login) open.emplace_back(window);
  for (const QPointer<QWidget>& window : open)
    if (window != nullptr) window->close();
}

}  // namespace

bool StartNewClient(const std::string& executable, const QStringList& arguments) {
  QProcess client;
  client.setProgram(QString::fromStdString(executable));
  client.setArguments(arguments);
  // The new client waits for this one to end instead of taking it for the session's client.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QString::fromLatin1(platform::kSuccessorVariable), QStringLiteral("1"));
  client.setProcessEnvironment(environment);
  // Detached, so the new client outlives this process.
  return client.startDetached();
}

void CloseClientForRestart() {
  CloseOtherWindows();
  // Only the first case that applies runs; the fleet window's own close hook is preferred over its
  // plain close.
  if (QWidget* fleet = WindowLinks().fleet(); fleet != nullptr && fleet->isVisible()) {
    if (WindowLinks().closeFleetWindow)
      WindowLinks().closeFleetWindow();
    else
      fleet->close();
    return;
  }
  if (QWidget* login = WindowLinks().login()) {
    login->close();
    return;
  }
  if (TApplication* application = TApplication::Instance())
    application->Terminate();
  else
    QCoreApplication::quit();
}
