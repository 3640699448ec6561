// The client's start-up with a question of the message box over the login window, for a look
// at both on a real X server. Prints "shown" once the box is on screen and ends when the box
// is answered, or after 30 seconds. With an argument, the box is a notice of that text instead
// ("\n" in it stands for a line break), with the network repair button.
#include <QStringList>
#include <QTimer>

#include <cstdio>

#include "shell/ApplicationTitle.h"
#include "shell/Forms.h"
#include "shell/Fonts.h"
#include "shell/TApplication.h"
#include "shell/TFormMsg.h"
#include "app/WindowSet.h"

int main(int argc, char** argv) {
  TApplication application(argc, argv);
  application.setTitle(QString::fromUtf8(kApplicationTitle));
  InstallFontSubstitutions();
  CreateWindowSet(application);
  QTimer::singleShot(300, [] {
    QTimer::singleShot(700, [] {
      std::puts("shown");
      std::fflush(stdout);
    });
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
      QString text = arguments.at(1);
      text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
      FormMsg->showInfo(QStringLiteral("提示"), text, QStringLiteral("尝试修复"));
    } else {
      FormMsg->showConfirm(QStringLiteral("退出提示"), QStringLiteral("确认要退出系统吗?"));
    }
    TApplication::Instance()->Terminate();
  });
  QTimer::singleShot(30000, [] { TApplication::Instance()->Terminate(); });
  return application.Run();
}
