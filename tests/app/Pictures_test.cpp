// The pictures on a scaled display (run at QT_SCALE_FACTOR=2): the twice-size version is taken
// where there is one and keeps the picture's size in the window, and every twice-size version
// is exactly twice its picture.
#include <QDirIterator>
#include <QTest>

#include "QtTestMain.h"
#include "shell/Pictures.h"

class PicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // The windows' pictures, which nothing else of this program would pull in.
    Q_INIT_RESOURCE(login);
    Q_INIT_RESOURCE(fleet);
    Q_INIT_RESOURCE(auxiliary);
  }

  void theDisplayIsScaled() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }

  void twiceSizeVersionKeepsTheSizeInTheWindow_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("size");
    QTest::newRow("frame button") << ":/frame/close_normal.jpg" << 2.0 << QSize(23, 24);
    QTest::newRow("title icon") << ":/frame/title_icon.png" << 2.0 << QSize(16, 16);
    QTest::newRow("login banner") << ":/login/banner.jpg" << 2.0 << QSize(290, 212);
    QTest::newRow("fleet tab") << ":/tab_list_active.png" << 2.0 << QSize(29, 84);
    // A resource named without an extension.
    QTest::newRow("advice banner") << ":/JPGTYPE/BANNER_2" << 2.0 << QSize(430, 380);
    // Without a twice-size version the picture itself, scaled by the display.
    QTest::newRow("menu band") << ":/menu_band.png" << 1.0 << QSize(64, 34);
  }
  void twiceSizeVersionKeepsTheSizeInTheWindow() {
    QFETCH(QString, path);
    QFETCH(qreal, ratio);
    QFETCH(QSize, size);
    const QPixmap picture = LoadPicture(path);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.devicePixelRatio(), ratio);
    QCOMPARE(picture.deviceIndependentSize().toSize(), size);
  }

  void missingPictureGivesAnEmptyOne() { QVERIFY(LoadPicture(":/no/such.png").isNull()); }

  void everyTwiceSizeVersionIsTwiceItsPicture() {
    int pairs = 0;
    QDirIterator it(QStringLiteral(":/"), QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString twice = it.next();
      const bool isTwice = twice.contains(QStringLiteral("@2x.")) || twice.endsWith(QStringLiteral("@2x"));
      if (!isTwice || twice.contains(QStringLiteral("qt-project.org"))) continue;
      const QString single = QString(twice).remove(QStringLiteral("@2x"));
      const QSize singleSize = QPixmap(single).size();
      QVERIFY2(!singleSize.isEmpty(), qPrintable(twice + " has no picture of its own size"));
      QCOMPARE(QPixmap(twice).size(), singleSize * 2);
      ++pairs;
    }
    QVERIFY(pairs >= 17);
  }
};

VANDREL_QTEST_MAIN(PicturesTest)
#include "Pictures_test.moc"
