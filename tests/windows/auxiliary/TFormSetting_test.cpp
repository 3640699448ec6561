// The display-settings dialog: its controls and places, the three GRID keys it shows, what
// "确定" writes (a size outside the list included), the ways to close it that write nothing,
// and a write that fails: the error report, and the dialog still closing with OK.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "QtTestMain.h"
#include "shell/ErrorReport.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"
#include "windows/auxiliary/TFormSetting.h"

namespace fs = std::filesystem;
using testsupport::TempHome;

namespace {

// Runs `step` inside the dialog's modal loop, as soon as it is on screen and active.
void WhenShown(TFormSetting& window, std::function<void()> step) {
  QTimer::singleShot(0, &window, [&window, step] {
    QTRY_VERIFY(window.isVisible());
    QTRY_VERIFY(window.isActiveWindow());
    step();
  });
}

std::optional<std::string> FileBytes() { return TempHome::ReadBytes(SettingsFilePath()); }

std::string GridKey(const char* key) { return TIniFile(SettingsFilePath()).ReadString(kSectionGrid, key, "<missing>"); }

// Writes "key=value" pairs of section GRID; an empty list leaves the file as it is.
void WriteGrid(const QStringList& pairs) {
  TIniFile ini(SettingsFilePath());
  for (const QString& pair : pairs)
    ini.WriteString(kSectionGrid, pair.section(QLatin1Char('='), 0, 0).toStdString(),
                    pair.section(QLatin1Char('='), 1).toStdString());
}

// The darkest pixel the widget draws: the colour of its text.
QColor DarkestPixel(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  QColor darkest(Qt::white);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < qGray(darkest.rgb())) darkest = image.pixelColor(x, y);
  return darkest;
}

QMessageBox* ShownErrorReport() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String(kErrorReportName) && window->isVisible())
      return qobject_cast<QMessageBox*>(window);
  return nullptr;
}

}  // namespace

class TFormSettingTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();
  void dialogIsACompactFrameOnTopOverTheLoginWindow();
  void controlsHaveTheirPlacesAndTheSizeListCannotBeTyped();
  void showsTheStoredKeys_data();
  void showsTheStoredKeys();
  void okWritesAllThreeKeys_data();
  void okWritesAllThreeKeys();
  void closingWithoutOkWritesNothing_data();
  void closingWithoutOkWritesNothing();
  void aFailedWriteIsReportedAndTheDialogStillClosesWithOk();
};

void TFormSettingTest::cleanup() {
  if (fs::exists(SettingsFilePath()))
    fs::permissions(SettingsFilePath(), fs::perms::owner_read | fs::perms::owner_write);
  fs::remove(SettingsFilePath());
}

// ---- Layout --------------------------------------------------------------------------------

void TFormSettingTest::dialogIsACompactFrameOnTopOverTheLoginWindow() {
  TFormSetting window;
  QCOMPARE(window.windowTitle(), QStringLiteral("显示设置"));
  QCOMPARE(window.Label_title->text(), QStringLiteral("显示设置"));
  QCOMPARE(window.size(), QSize(295, 300));
  QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  QCOMPARE(window.position(), TFormBase::TPosition::poMainFormCenter);
  QCOMPARE(window.Panel_top->height(), 29);
  QVERIFY(window.Img_min->isHidden());
  QCOMPARE(window.Panel1->parentWidget(), window.Panel_main);
}

void TFormSettingTest::controlsHaveTheirPlacesAndTheSizeListCannotBeTyped() {
  TFormSetting window;
  QCOMPARE(window.Label1->text(), QStringLiteral("字体大小:"));
  QCOMPARE(window.Label1->pos(), QPoint(72, 53));
  QCOMPARE(window.comb_fontsize->pos(), QPoint(144, 48));
  QCOMPARE(window.comb_fontsize->width(), 70);
  QVERIFY(!window.comb_fontsize->isEditable());
  QStringList sizes;
  for (int i = 0; i < window.comb_fontsize->count(); ++i) sizes << window.comb_fontsize->itemText(i);
  QCOMPARE(sizes,
           (QStringList{"8", "9", "10", "11", "12", "14", "16", "18", "20", "22", "24", "26", "28", "36", "48", "72"}));
  QCOMPARE(window.chb_autowidth->text(), QStringLiteral("车辆列表列宽自动调整"));
  QCOMPARE(window.chb_autowidth->pos(), QPoint(72, 96));
  QCOMPARE(window.chb_autoheigth->text(), QStringLiteral("车辆列表行高自动调整"));
  QCOMPARE(window.chb_autoheigth->pos(), QPoint(72, 128));
  QCOMPARE(window.btn_save->text(), QStringLiteral("确定"));
  QCOMPARE(window.btn_save->geometry(), QRect(62, 207, 63, 21));
  QCOMPARE(window.btn_cancel->text(), QStringLiteral("取消"));
  QCOMPARE(window.btn_cancel->geometry(), QRect(158, 207, 63, 21));

  // Typed keys only move through the list's items: a size of one's own cannot be entered.
  TFormSetting typed;
  WhenShown(typed, [&] {
    QTest::keyClicks(typed.comb_fontsize, QStringLiteral("35"));
    typed.btn_cancelClick();
  });
  typed.exec();
  QVERIFY(sizes.contains(typed.comb_fontsize->text()));
  QVERIFY(typed.comb_fontsize->text() != QStringLiteral("35"));
}

// ---- Reading -------------------------------------------------------------------------------

void TFormSettingTest::showsTheStoredKeys_data() {
  QTest::addColumn<QStringList>("stored");  // GRID keys; empty: no settings file
  QTest::addColumn<QString>("size");
  QTest::addColumn<int>("sizeIndex");  // -1: a size outside the list, shown as it is
  QTest::addColumn<bool>("autoWidth");
  QTest::addColumn<bool>("autoHeight");
  QTest::newRow("first use, no settings file") << QStringList() << "11" << 3 << false << false;
  QTest::newRow("a size of the list, both boxes")
      << QStringList{"fontsize=14", "autocolwidth=1", "autorowheigth=1"} << "14" << 5 << true << true;
  QTest::newRow("13 is not in the list") << QStringList{"fontsize=13"} << "13" << -1 << false << false;
  QTest::newRow("a size that is no number") << QStringList{"fontsize=big"} << "big" << -1 << false << false;
  QTest::newRow("any non-zero number is checked, a non-number the default")
      << QStringList{"autocolwidth=2", "autorowheigth=yes"} << "11" << 3 << true << false;
}

void TFormSettingTest::showsTheStoredKeys() {
  QFETCH(QStringList, stored);
  QFETCH(QString, size);
  QFETCH(int, sizeIndex);
  QFETCH(bool, autoWidth);
  QFETCH(bool, autoHeight);
  WriteGrid(stored);
  TFormSetting window;
  QCOMPARE(window.comb_fontsize->text(), size);
  QCOMPARE(window.comb_fontsize->currentIndex(), sizeIndex);
  QCOMPARE(window.chb_autowidth->isChecked(), autoWidth);
  QCOMPARE(window.chb_autoheigth->isChecked(), autoHeight);
  // With no item selected, the box shows the stored text in place of an item, drawn like an
  // item and not as a greyed hint.
  if (sizeIndex < 0) {
    QCOMPARE(window.comb_fontsize->placeholderText(), size);
    // Items are drawn in black (their darkest pixels about 10 of 255), the greyed hint in a
    // grey of about 90.
    QVERIFY(qGray(DarkestPixel(window.comb_fontsize).rgb()) < 48);
  }
}

// ---- Closing -------------------------------------------------------------------------------

void TFormSettingTest::okWritesAllThreeKeys_data() {
  QTest::addColumn<QString>("before");  // the settings file; empty: none
  QTest::addColumn<QString>("chosen");  // a size chosen from the list by its keys; "" for none
  QTest::addColumn<bool>("clickWidth");
  QTest::addColumn<QStringList>("after");  // fontsize, autocolwidth, autorowheigth
  QTest::newRow("no GRID section, no changes") << "[KORVANE]\r\nuser=demo\r\n"
                                               << "" << false << QStringList{"11", "0", "0"};
  QTest::newRow("no file, no changes") << ""
                                       << "" << false << QStringList{"11", "0", "0"};
  QTest::newRow("13 kept when no other size is picked") << "[GRID]\r\nfontsize=13\r\nautorowheigth=1\r\n"
                                                        << "" << false << QStringList{"13", "0", "1"};
  QTest::newRow("13 replaced by a size picked from the list") << "[GRID]\r\nfontsize=13\r\n"
                                                              << "20" << true << QStringList{"20", "1", "0"};
  // "7" is shown checked and written back as "1".
  QTest::newRow("a size picked, the width box unchecked again")
      << "[GRID]\r\nfontsize=9\r\nautocolwidth=1\r\nautorowheigth=7\r\n"
      << "8" << true << QStringList{"8", "0", "1"};
}

void TFormSettingTest::okWritesAllThreeKeys() {
  QFETCH(QString, before);
  QFETCH(QString, chosen);
  QFETCH(bool, clickWidth);
  QFETCH(QStringList, after);
  if (!before.isEmpty()) TempHome::WriteBytes(SettingsFilePath(), before.toStdString());
  TFormSetting window;
  WhenShown(window, [&] {
    // A drop-down list takes keys as a search among its items.
    if (!chosen.isEmpty()) QTest::keyClicks(window.comb_fontsize, chosen);
    if (clickWidth) QTest::mouseClick(window.chb_autowidth, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(window.btn_save, Qt::LeftButton);
  });
  QCOMPARE(window.exec(), int(TFormBase::mrOk));
  QVERIFY(!window.isVisible());
  QCOMPARE(QString::fromStdString(GridKey("fontsize")), after[0]);
  QCOMPARE(QString::fromStdString(GridKey("autocolwidth")), after[1]);
  QCOMPARE(QString::fromStdString(GridKey("autorowheigth")), after[2]);
  if (before.contains(QStringLiteral("KORVANE")))
    QCOMPARE(TIniFile(SettingsFilePath()).ReadString(kSectionKorvane, "user", ""), std::string("demo"));
}

void TFormSettingTest::closingWithoutOkWritesNothing_data() {
  QTest::addColumn<QString>("way");
  QTest::addColumn<bool>("withFile");
  QTest::newRow("取消") << "btn_cancel" << true;
  QTest::newRow("Esc") << "Esc" << true;
  QTest::newRow("title-bar close button") << "Img_close" << true;
  QTest::newRow("取消 on first use") << "btn_cancel" << false;
}

void TFormSettingTest::closingWithoutOkWritesNothing() {
  QFETCH(QString, way);
  QFETCH(bool, withFile);
  if (withFile) WriteGrid({"fontsize=12", "autocolwidth=0"});
  const std::optional<std::string> before = FileBytes();
  TFormSetting window;
  WhenShown(window, [&] {
    // The size and both boxes changed first.
    window.comb_fontsize->setCurrentIndex(window.comb_fontsize->findText(QStringLiteral("24")));
    window.chb_autowidth->setChecked(true);
    window.chb_autoheigth->setChecked(true);
    if (way == QStringLiteral("Esc"))
      QTest::keyClick(window.comb_fontsize, Qt::Key_Escape);
    else
      QTest::mouseClick(window.findChild<QWidget*>(way), Qt::LeftButton, {}, QPoint(5, 5));
  });
  QCOMPARE(window.exec(), int(TFormBase::mrCancel));
  QVERIFY(!window.isVisible());
  QCOMPARE(FileBytes(), before);
}

void TFormSettingTest::aFailedWriteIsReportedAndTheDialogStillClosesWithOk() {
  WriteGrid({"fontsize=12", "autocolwidth=1"});
  fs::permissions(SettingsFilePath(), fs::perms::owner_read);
  const std::optional<std::string> before = FileBytes();
  QString reported;
  bool openDuringReport = true;
  QTimer reportWatcher;
  TFormSetting window;
  QObject::connect(&reportWatcher, &QTimer::timeout, [&] {
    if (QMessageBox* report = ShownErrorReport()) {
      reported = report->text();
      openDuringReport = window.isVisible();
      report->accept();
    }
  });
  reportWatcher.start(10);
  bool openAfterOk = false;
  WhenShown(window, [&] {
    window.comb_fontsize->setCurrentIndex(window.comb_fontsize->findText(QStringLiteral("16")));
    QTest::mouseClick(window.btn_save, Qt::LeftButton);
    openAfterOk = window.isVisible();
    // Would it stay open, the test closes it so that the failure shows in the result.
    if (openAfterOk) window.btn_cancelClick();
  });
  const int result = window.exec();
  QTRY_VERIFY(!reported.isEmpty());
  QVERIFY2(reported.contains(QString::fromStdString(SettingsFilePath())), qPrintable(reported));
  QVERIFY(!openAfterOk);
  QCOMPARE(result, int(TFormBase::mrOk));
  QVERIFY(!openDuringReport);
  QCOMPARE(FileBytes(), before);
}

VANDREL_QTEST_MAIN(TFormSettingTest)
#include "TFormSetting_test.moc"
