// The plate keyboard window and the editor's two key pads on a real display, saved to
// pictures: editor_key_pads_shot <keyboard.png> <pads.png>. Run it under Xvfb. The key 浙 of
// the keyboard and the key 5 of the number pad show the colour of a key under the pointer.
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>

#include "shell/ApplicationTitle.h"
#include "shell/Fonts.h"
#include "shell/TApplication.h"
#include "windows/editor/TFormKey.h"
#include "windows/editor/TKey.h"
#include "windows/editor/TKeyPads.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: editor_key_pads_shot <keyboard.png> <pads.png>\n");
    return 2;
  }
  TApplication application(argc, argv);
  application.setTitle(QString::fromUtf8(kApplicationTitle));
  InstallFontSubstitutions();

  QLineEdit box;
  TFormKey keyboard;
  keyboard.key(QStringLiteral("浙"))->setColour(TKey::kHoverColour);
  keyboard.showForm(&box);

  QWidget pads;
  auto* layout = new QHBoxLayout(&pads);
  auto* plate = new TPlatePad;
  auto* number = new TNumberPad;
  plate->setFixedSize(plate->size());
  number->setFixedSize(number->size());
  number->key(QStringLiteral("5"))->setColour(TKey::kHoverColour);
  layout->addWidget(plate, 0, Qt::AlignTop);
  layout->addWidget(number, 0, Qt::AlignTop);
  pads.show();

  int result = 1;
  QTimer::singleShot(500, [&] {
    const bool saved =
        keyboard.grab().save(QString::fromLocal8Bit(argv[1])) && pads.grab().save(QString::fromLocal8Bit(argv[2]));
    result = saved ? 0 : 1;
    application.quit();
  });
  application.exec();
  return result;
}
