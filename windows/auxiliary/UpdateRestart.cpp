#include "windows/auxiliary/UpdateRestart.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <vector>

#include "app/Forms.h"
#include "app/TApplication.h"
#include "platform/platform.h"
#include "windows/fleet/TFormMain.h"
#include "windows/login/TFormLogin.h"

namespace {

void CloseOtherWindows() {
  std::vector<QPointer<QWidget>> open;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window != FormMain && window != FormLogin) open.emplace_back(window);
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
  return client.startDetached();
}

void CloseClientForRestart() {
  CloseOtherWindows();
  if (FormMain != nullptr && FormMain->isVisible()) {
    FormMain->closeWithoutQuestion();
    return;
  }
  if (FormLogin != nullptr) {
    FormLogin->close();
    return;
  }
  if (TApplication* application = TApplication::Instance())
    application->Terminate();
  else
    QCoreApplication::quit();
}
