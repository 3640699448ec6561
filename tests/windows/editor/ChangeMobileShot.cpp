// The change-mobile window on a real display with a number being typed, saved to a picture:
// editor_change_mobile_shot <picture.png>. Run it under Xvfb.
#include <QTest>
#include <QTimer>

#include <cstdio>

#include "shell/ApplicationTitle.h"
#include "shell/Fonts.h"
#include "shell/TApplication.h"
#include "windows/editor/TFormMobile.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: editor_change_mobile_shot <picture.png>\n");
    return 2;
  }
  TApplication application(argc, argv);
  application.setTitle(QString::fromUtf8(kApplicationTitle));
  InstallFontSubstitutions();
  TFormMobile window;
  window.txt_mobile->setText(QStringLiteral("13800000001"));
  int result = 1;
  QTimer::singleShot(500, [&] {
    QTest::keyClicks(window.txt_newmobile, QStringLiteral("1360000"));
    result = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    window.done(TFormBase::mrCancel);
  });
  window.exec();
  return result;
}
