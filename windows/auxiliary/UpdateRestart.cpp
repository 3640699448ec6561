#include "windows/auxiliary/UpdateRestart.h"

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <vector>

#include "app/Forms.h"
#include "app/TApplication.h"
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
  return QProcess::startDetached(QString::fromStdString(executable), arguments);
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
