// The message box: its height for a text, its lines drawn apart, the notice and the question
// with their results, the action captions and what their buttons run, and a second request
// while one is showing.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "Korvane/Deployment.h"
#include "QtTestMain.h"
#include "shell/BrowserOpener.h"
#include "shell/TFormMsg.h"

namespace fs = std::filesystem;

namespace {

// Runs `step` inside the box's modal loop, as soon as the box is on screen.
void WhenShown(TFormMsg& box, std::function<void()> step) {
  // The timer is parented to the box, and its zero delay means it first runs once the modal loop
  // of showInfo or showConfirm is spinning. QTRY_VERIFY keeps processing events until the box is
  // visible. step is captured by value because WhenShown returns before the timer runs.
  QTimer::singleShot(0, &box, [&box, step] {
    QTRY_VERIFY(box.isVisible());
    step();
  });
}

// The runs of rows of `image` that hold a pixel other than the background colour of its
// top-left corner: one run for every drawn line of text whose neighbours keep a blank row
// between them.
QList<std::pair<int, int>> InkedRowRuns(const QImage& image) {
  // The background is taken from the top-left pixel, so ink at that corner would count as
  // background.
  const QRgb background = image.pixel(0, 0);
  QList<std::pair<int, int>> runs;
  bool inRun = false;
  for (int y = 0; y < image.height(); ++y) {
    bool inked = false;
    for (int x = 0; x < image.width() && !inked; ++x) inked = image.pixel(x, y) != background;
    // A run starts at the first inked row after a blank row and grows with each further inked row.
    // For example, with rows 3–5 and 8 inked the runs are (3,5) and (8,8).
    if (inked && !inRun) runs.append({y, y});
    if (inked) runs.last().second = y;
    inRun = inked;
  }
  return runs;
}

// The number of pixel rows that `line` inks when drawn alone in `font`.
int InkedRows(const QFont& font, const QString& line) {
  // A 1000×60 white image with the baseline at y 30 leaves room above and below for the tallest
  // glyphs of a line.
  QImage image(1000, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(10, 30, line);
  painter.end();
  const QList<std::pair<int, int>> runs = InkedRowRuns(image);
  // The height counts from the first inked row to the last, blank rows inside included. For
  // example, rows 18 to 33 give 16; an empty line gives 0.
  return runs.isEmpty() ? 0 : runs.last().second - runs.first().first + 1;
}

// A program of the given name in a folder at the front of PATH, for the box's actions.
std::string InstallFakeProgram(const std::string& name, const std::string& script) {
  // The folder lives under HOME, which the test main made fresh, so the fake programs stay out of
  // the real one.
  const std::string bin = std::string(std::getenv("HOME")) + "/bin/";
  fs::create_directories(bin);
  testsupport::TempHome::WriteBytes(bin + name, "#!/bin/sh\n" + script);
  // owner_all gives the owner execute permission, so the shell can run the script.
  fs::permissions(bin + name, fs::perms::owner_all);
  const std::string path = std::getenv("PATH");
  // rfind with position 0 tests whether PATH already starts with the folder, so repeated installs
  // prepend it only once.
  if (path.rfind(bin, 0) != 0) setenv("PATH", (bin + ":" + path).c_str(), 1);
  return bin;
}

}  // namespace

class TFormMsgTest : public QObject {
  Q_OBJECT

 private slots:
  void isACompactFrameWithoutMinimiseButton();
  void fitToTextGrowsWithLinesAndWrappedRows_data();
  void fitToTextGrowsWithLinesAndWrappedRows();
  void aBlankRowSeparatesEveryPairOfLines_data();
  void aBlankRowSeparatesEveryPairOfLines();
  void showInfoShowsOneCentredButton();
  void showConfirmAnswers_data();
  void showConfirmAnswers();
  void enterPressesOkAndEscapeDoesNothing();
  void aSecondRequestWhileShowingGivesZeroAndChangesNothing();
  void actionCaptionWidensTheButtonUntilTheBoxCloses_data();
  void actionCaptionWidensTheButtonUntilTheBoxCloses();
  void repairRunsTheDnsFlushAndWaitsForIt();
  void portalCaptionsOpenThePortalInTheBrowser_data();
  void portalCaptionsOpenThePortalInTheBrowser();
};

// The box is a compact, always-on-top frame with a 289×145 default size; the inner panel and both
// buttons sit at fixed places.
void TFormMsgTest::isACompactFrameWithoutMinimiseButton() {
  TFormMsg box;
  QCOMPARE(box.windowTitle(), QStringLiteral("提示"));
  QCOMPARE(box.size(), QSize(289, 145));
  QCOMPARE(box.Panel_top->height(), 29);
  QVERIFY(box.Img_min->isHidden());
  QVERIFY(box.windowFlags() & Qt::WindowStaysOnTopHint);
  QCOMPARE(box.Panel1->parentWidget(), box.Panel_main);
  QCOMPARE(box.Panel1->palette().color(QPalette::Window), QColor(0xD5, 0xDB, 0xCD));
  QCOMPARE(box.Label1->geometry(), QRect(16, 33, 249, 41));
  QCOMPARE(box.btn_ok->geometry(), QRect(80, 68, 49, 23));
  QCOMPARE(box.btn_cancel->geometry(), QRect(152, 68, 49, 21));
  QCOMPARE(box.btn_ok->text(), QStringLiteral("确认"));
  QCOMPARE(box.btn_cancel->text(), QStringLiteral("取消"));
  QVERIFY(box.Label1->wordWrap());
  QCOMPARE(box.Label1->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  QCOMPARE(box.Label1->font().pixelSize(), 14);
}

// The byte counts treat each wide character as two bytes: 17 wide characters (34 bytes) fit one
// row, as 34 ASCII characters do, and 35 ASCII characters wrap once, adding 8 pixels. In every row
// the window is 108 pixels taller than the label, and the buttons start 27 pixels below the
// label's height.
void TFormMsgTest::fitToTextGrowsWithLinesAndWrappedRows_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("windowHeight");
  QTest::addColumn<int>("labelHeight");
  QTest::addColumn<int>("buttonTop");
  const QString bytes34 = QStringLiteral("网络连接失败，请检查网络设置后重试");  // 17 characters
  const QString bytes70 = QString(35, QChar(u'车'));
  QTest::newRow("34-byte line") << bytes34 << 149 << 41 << 68;
  QTest::newRow("34 ASCII bytes") << QString(34, QLatin1Char('a')) << 149 << 41 << 68;
  QTest::newRow("35 bytes wrap once") << QString(35, QLatin1Char('a')) << 157 << 49 << 76;
  QTest::newRow("34-byte and 70-byte lines") << bytes34 + QStringLiteral("\r\n") + bytes70 << 177 << 69 << 96;
  QTest::newRow("CR LF alone") << QStringLiteral("\r\n") << 161 << 53 << 80;
  QTest::newRow("empty") << QString() << 149 << 41 << 68;
  QTest::newRow("blank lines count") << QStringLiteral("a\r\n\r\nb") << 149 + 24 << 41 + 24 << 68 + 24;
  // A bare LF does not count as a line break, so this text sizes like a single line.
  QTest::newRow("LF alone ends no line") << QStringLiteral("a\nb") << 149 << 41 << 68;
}

void TFormMsgTest::fitToTextGrowsWithLinesAndWrappedRows() {
  QFETCH(QString, text);
  QFETCH(int, windowHeight);
  QFETCH(int, labelHeight);
  QFETCH(int, buttonTop);
  TFormMsg box;
  box.fitToText(text);
  QCOMPARE(box.height(), windowHeight);
  QCOMPARE(box.Label1->height(), labelHeight);
  QCOMPARE(box.btn_ok->y(), buttonTop);
  QCOMPARE(box.btn_cancel->y(), buttonTop);
}

void TFormMsgTest::aBlankRowSeparatesEveryPairOfLines_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("drawnLines");
  QTest::newRow("network text with a numbered list")
      << QStringLiteral(
             "暂时无法使用Vandrel服务!\r\n\r\n请先检查并确认以下情况:\r\n\r\n"
             "1.其他网站能否正常访问\r\n2.360等防火墙是否误设置拦截\r\n"
             "3.DNS服务器是否设置正确\r\n\r\n如果这个问题已经多次出现\r\n"
             "请点击下面的按钮")
      << 7;
  QTest::newRow("weak password question, digits and letters")
      << QStringLiteral(
             "密码过于简单,存在安全隐患!\r\n建议不要使用以下形式的密码:\r\n"
             "123456,888888,aabbcc,全数字或字母\r\n\r\n点击确认直接注册\r\n"
             "点击取消立即修改")
      << 5;
  // Forty wide characters in one line wrap into three drawn rows.
  QTest::newRow("one line wrapped into three rows") << QString(40, QChar(u'车')) << 3;
}

// Lines one line break apart are drawn with a blank pixel row between them, and the last line
// is drawn whole within the box's own sizes: as tall as its glyphs drawn alone, above the
// buttons.
void TFormMsgTest::aBlankRowSeparatesEveryPairOfLines() {
  QFETCH(QString, text);
  QFETCH(int, drawnLines);
  TFormMsg box;
  QImage label;
  int buttonTop = 0;
  // The grab happens inside the modal loop while the box is shown. buttonTop is taken relative to
  // the label, so it can be compared with the label image's row numbers.
  WhenShown(box, [&] {
    label = box.Label1->grab().toImage();
    buttonTop = box.btn_ok->y() - box.Label1->y();
    QTest::mouseClick(box.btn_ok, Qt::LeftButton);
  });
  QCOMPARE(box.showInfo(QStringLiteral("提示"), text, QStringLiteral("确认")), 1);
  const QList<std::pair<int, int>> runs = InkedRowRuns(label);
  QCOMPARE(runs.size(), drawnLines);
  const QString lastLine = text.split(QStringLiteral("\r\n")).last();
  // The last run must be exactly as tall as the last line drawn alone, so the last line is not
  // clipped.
  QCOMPARE(runs.last().second - runs.last().first + 1, InkedRows(box.Label1->font(), lastLine));
  QVERIFY2(runs.last().second < buttonTop,
           qPrintable(QStringLiteral("last row %1, button at %2").arg(runs.last().second).arg(buttonTop)));
}

// A notice hides the cancel button and puts OK alone at x 112. The text's blank middle line moves
// the button down 24 pixels, as in the height rows above. The label shows a plain line break where
// the text had CR LF. The window caption stays unchanged while the title label takes the given
// title, and the box is centred on the screen to within a pixel.
void TFormMsgTest::showInfoShowsOneCentredButton() {
  TFormMsg box;
  WhenShown(box, [&box] {
    QCOMPARE(box.Label_title->text(), QStringLiteral("错误"));
    QCOMPARE(box.Label1->text(), QStringLiteral("密码错误!\n\n[代码:103]"));
    QCOMPARE(box.windowTitle(), QStringLiteral("提示"));
    QVERIFY(box.btn_cancel->isHidden());
    QCOMPARE(box.btn_ok->geometry(), QRect(112, 68 + 24, 49, 23));
    const QRect screen = box.screen()->geometry();
    QVERIFY(qAbs(box.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(box.frameGeometry().center().y() - screen.center().y()) <= 1);
    QTest::mouseClick(box.btn_ok, Qt::LeftButton);
  });
  QCOMPARE(box.showInfo(QStringLiteral("错误"), QStringLiteral("密码错误!\r\n\r\n[代码:103]"), QStringLiteral("确认")),
           1);
  QVERIFY(!box.isVisible());
}

void TFormMsgTest::showConfirmAnswers_data() {
  QTest::addColumn<QString>("press");
  QTest::addColumn<int>("result");
  // OK answers 1, while both the cancel button and the frame's close button answer 2.
  QTest::newRow("确认") << "btn_ok" << 1;
  QTest::newRow("取消") << "btn_cancel" << 2;
  QTest::newRow("title-bar close button") << "Img_close" << 2;
}

void TFormMsgTest::showConfirmAnswers() {
  QFETCH(QString, press);
  QFETCH(int, result);
  TFormMsg box;
  WhenShown(box, [&box, press] {
    QVERIFY(box.btn_cancel->isVisible());
    QCOMPARE(box.btn_ok->x(), 80);
    QCOMPARE(box.btn_cancel->x(), 152);
    QTest::mouseClick(box.findChild<QWidget*>(press), Qt::LeftButton, {}, QPoint(5, 5));
  });
  QCOMPARE(box.showConfirm(QStringLiteral("退出提示"), QStringLiteral("确认要退出系统吗?")), result);
  QVERIFY(!box.isVisible());
}

// Escape is ignored, and 50 ms later Return presses OK, so the question answers 1.
void TFormMsgTest::enterPressesOkAndEscapeDoesNothing() {
  TFormMsg box;
  bool shownAfterEscape = false;
  WhenShown(box, [&] {
    QTest::keyClick(&box, Qt::Key_Escape);
    QTimer::singleShot(50, &box, [&] {
      shownAfterEscape = box.isVisible();
      QTest::keyClick(&box, Qt::Key_Return);
    });
  });
  QCOMPARE(box.showConfirm(QStringLiteral("删除提示"), QStringLiteral("确认要删除吗?")), 1);
  QVERIFY(shownAfterEscape);
}

// A second request made while the box is showing returns 0 at once, without a nested loop. Title,
// text, height, button caption and the hidden cancel button all keep the first request's values.
void TFormMsgTest::aSecondRequestWhileShowingGivesZeroAndChangesNothing() {
  TFormMsg box;
  int second = -1;
  WhenShown(box, [&] {
    second = box.showInfo(QStringLiteral("恭喜"), QStringLiteral("第二条\r\n消息\r\n很长"), QStringLiteral("立即领取"));
    QCOMPARE(box.Label_title->text(), QStringLiteral("提示"));
    QCOMPARE(box.Label1->text(), QStringLiteral("第一条"));
    QCOMPARE(box.height(), 149);
    QCOMPARE(box.btn_ok->text(), QStringLiteral("确认"));
    QCOMPARE(box.showConfirm(QStringLiteral("退出提示"), QStringLiteral("?")), 0);
    QVERIFY(box.btn_cancel->isHidden());
    QTest::mouseClick(box.btn_ok, Qt::LeftButton);
  });
  QCOMPARE(box.showInfo(QStringLiteral("提示"), QStringLiteral("第一条"), QStringLiteral("确认")), 1);
  QCOMPARE(second, 0);
}

void TFormMsgTest::actionCaptionWidensTheButtonUntilTheBoxCloses_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("finish");
  QTest::addColumn<int>("result");
  QTest::newRow("马上行动, button") << "马上行动"
                                    << "btn_ok" << 1;
  QTest::newRow("马上行动, close button") << "马上行动"
                                          << "Img_close" << 2;
  QTest::newRow("尝试修复, button") << "尝试修复"
                                    << "btn_ok" << 1;
}

// An action caption widens OK beyond 49 pixels while the box is shown. After the box closes, the
// button is back to 49 pixels with the default caption, and the next plain notice keeps that
// width. A fake resolvectl is installed because the repair caption runs it, as the next test
// shows.
void TFormMsgTest::actionCaptionWidensTheButtonUntilTheBoxCloses() {
  QFETCH(QString, caption);
  QFETCH(QString, finish);
  QFETCH(int, result);
  InstallFakeProgram("resolvectl", "exit 0\n");
  TFormMsg box;
  int widthWhileShown = 0;
  WhenShown(box, [&] {
    widthWhileShown = box.btn_ok->width();
    QCOMPARE(box.btn_ok->text(), caption);
    QCOMPARE(box.btn_ok->x(), 112);
    QTest::mouseClick(box.findChild<QWidget*>(finish), Qt::LeftButton, {}, QPoint(5, 5));
  });
  QCOMPARE(box.showInfo(QStringLiteral("提示"), QStringLiteral("网络异常"), caption), result);
  QVERIFY2(widthWhileShown > 49, qPrintable(QString::number(widthWhileShown)));
  QCOMPARE(box.btn_ok->width(), 49);
  QCOMPARE(box.btn_ok->text(), QStringLiteral("确认"));
  // A plain notice afterwards keeps the plain button.
  WhenShown(box, [&box] {
    QCOMPARE(box.btn_ok->width(), 49);
    QTest::mouseClick(box.btn_ok, Qt::LeftButton);
  });
  QCOMPARE(box.showInfo(QStringLiteral("提示"), QStringLiteral("完成"), QStringLiteral("确认")), 1);
}

// The fake resolvectl sleeps 0.3 s and then writes its arguments to the marker. The marker is read
// right after showInfo returns, so finding it shows the box waited for the command. It is removed
// so later runs start without it.
void TFormMsgTest::repairRunsTheDnsFlushAndWaitsForIt() {
  const std::string marker = std::string(std::getenv("HOME")) + "/flushed";
  InstallFakeProgram("resolvectl", "sleep 0.3\necho \"$@\" > " + marker + "\n");
  TFormMsg box;
  WhenShown(box, [&box] { QTest::mouseClick(box.btn_ok, Qt::LeftButton); });
  QCOMPARE(box.showInfo(QStringLiteral("提示"), QStringLiteral("网络连接异常"), QStringLiteral("尝试修复")), 1);
  // The box closed only after the command had ended.
  QCOMPARE(testsupport::TempHome::ReadBytes(marker), std::optional<std::string>("flush-caches\n"));
  fs::remove(marker);
}

void TFormMsgTest::portalCaptionsOpenThePortalInTheBrowser_data() {
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("address");
  QTest::newRow("体验新版") << "体验新版"
                            << "http://portal.test/user/login_by_api?token=";
  QTest::newRow("立即领取") << "立即领取"
                            << "http://portal.test/user/login_by_api?token=&url_for=account_rebates";
}

// The browser opener is swapped for a recorder, and the scope guard resets it even when a failing
// check returns early. Each portal caption must open exactly one address built on the portal base.
void TFormMsgTest::portalCaptionsOpenThePortalInTheBrowser() {
  QFETCH(QString, caption);
  QFETCH(QString, address);
  QStringList opened;
  SetBrowserOpener([&opened](const std::string& url) { opened << QString::fromStdString(url); });
  const auto restoreOpener = qScopeGuard([] { SetBrowserOpener({}); });
  Korvane::SetPortalBaseUrl("http://portal.test");
  TFormMsg box;
  WhenShown(box, [&box] { QTest::mouseClick(box.btn_ok, Qt::LeftButton); });
  QCOMPARE(box.showInfo(QStringLiteral("提醒"), QStringLiteral("高级会员已于 2024-01-01 到期!"), caption), 1);
  QCOMPARE(opened, QStringList{address});
}

VANDREL_QTEST_MAIN(TFormMsgTest)
#include "TFormMsg_test.moc"
