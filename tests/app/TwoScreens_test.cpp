// A window centred "on the desktop" (the login window) on a dispatch desk of two screens side
// by side: it lands whole on the screen under the mouse, never across the seam in the middle of
// the desktop. Run on the offscreen platform with two-screens.json (1920 x 1080, and
// 1280 x 1024 to its right).
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QtTest>

#include "QtTestMain.h"
#include "TestForm.h"

class TwoScreensTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QCOMPARE(QGuiApplication::screens().size(), 2); }

  void theWindowIsCentredOnTheScreenUnderTheMouse_data() {
    QTest::addColumn<QPoint>("mouse");
    QTest::addColumn<QRect>("frame");
    // 290 x 428 centred in 1920 x 1080 at 0,0 and in 1280 x 1024 at 1920,0.
    QTest::newRow("the mouse on the left screen") << QPoint(300, 500) << QRect(815, 326, 290, 428);
    QTest::newRow("the mouse on the right screen") << QPoint(2500, 100) << QRect(2415, 298, 290, 428);
    QTest::newRow("the mouse on the seam's right") << QPoint(1920, 0) << QRect(2415, 298, 290, 428);
  }

  void theWindowIsCentredOnTheScreenUnderTheMouse() {
    QFETCH(QPoint, mouse);
    QFETCH(QRect, frame);
    QCursor::setPos(mouse);
    TTestForm form(TTestForm::Look::Full, 290, 428);
    form.setPosition(TFormBase::TPosition::poDesktopCenter);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.geometry(), frame);
    int screensHoldingIt = 0;
    for (const QScreen* screen : QGuiApplication::screens())
      screensHoldingIt += screen->geometry().contains(form.geometry()) ? 1 : 0;
    QCOMPARE(screensHoldingIt, 1);
    saveBothScreens(form, QTest::currentDataTag());
  }

 private:
  // With VANDREL_SHOT_DIR set, a picture of the two screens side by side (framed in yellow)
  // with the window where it is.
  static void saveBothScreens(QWidget& window, const char* tag) {
    const QString folder = qEnvironmentVariable("VANDREL_SHOT_DIR");
    if (folder.isEmpty()) return;
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    QImage picture(desktop.size(), QImage::Format_RGB32);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    for (const QScreen* screen : QGuiApplication::screens()) {
      painter.fillRect(screen->geometry(), QColor(58, 110, 165));
      painter.setPen(QPen(Qt::yellow, 4));
      painter.drawRect(screen->geometry().adjusted(2, 2, -2, -2));
    }
    painter.drawPixmap(window.geometry().topLeft(), window.grab());
    painter.end();
    picture.save(folder + "/two-screens-" + QString::fromLatin1(tag).replace(' ', '-') + ".png");
  }
};

VANDREL_QTEST_MAIN(TwoScreensTest)
#include "TwoScreens_test.moc"
