// The opener of the default browser: by default the address goes to the desktop's URL handler
// (here a handler registered for the test in place of the browser) exactly as it was built;
// a test's own opener replaces it until the default is asked back.
#include <QDesktopServices>
#include <QObject>
#include <QTest>
#include <QUrl>

#include <string>

#include "QtTestMain.h"
#include "shell/BrowserOpener.h"

namespace {

// Stands in for the browser: the desktop hands it every web address.
class TUrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;

 public slots:
  void openUrl(const QUrl& url) { urls << url; }
};

}  // namespace

class BrowserOpenerTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher_, "openUrl");
    catcher_.urls.clear();
  }
  void cleanup() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }

  void addressesReachTheDesktopUnchanged_data();
  void addressesReachTheDesktopUnchanged();
  void aTestsOpenerStandsInUntilTheDefaultIsBack();

 private:
  TUrlCatcher catcher_;
};

void BrowserOpenerTest::addressesReachTheDesktopUnchanged_data() {
  QTest::addColumn<QString>("address");
  QTest::newRow("start page") << "http://127.0.0.1:8610/user/login_by_api?token=Ab+c/9=";
  QTest::newRow("vehicle page")
      << "http://portal.test/user/login_by_api?token=t0k&url_for=cars_orbit_view&client_for_windows=1"
         "&plate_number=%E6%B5%99A12345";
  QTest::newRow("escaped separators") << "http://portal.test/p?a=%26%3D%2B%25&b=%20";
  QTest::newRow("fragment") << "http://portal.test/v2/#login";
}

void BrowserOpenerTest::addressesReachTheDesktopUnchanged() {
  QFETCH(QString, address);
  OpenInBrowser(address.toStdString());
  QCOMPARE(catcher_.urls.size(), 1);
  QCOMPARE(QString::fromLatin1(catcher_.urls[0].toEncoded()), address);
}

void BrowserOpenerTest::aTestsOpenerStandsInUntilTheDefaultIsBack() {
  QStringList recorded;
  const std::string address = "http://portal.test/user/login_by_api?token=x&url_for=contact_us";
  SetBrowserOpener([&recorded](const std::string& url) { recorded << QString::fromStdString(url); });
  OpenInBrowser(address);
  QCOMPARE(recorded, QStringList{QString::fromStdString(address)});
  QVERIFY(catcher_.urls.isEmpty());

  const TBrowserOpener replaced = SetBrowserOpener({});
  QVERIFY(static_cast<bool>(replaced));
  OpenInBrowser(address);
  QCOMPARE(recorded.size(), 1);
  QCOMPARE(catcher_.urls.size(), 1);
  QCOMPARE(catcher_.urls[0].toEncoded().toStdString(), address);
}

VANDREL_QTEST_MAIN(BrowserOpenerTest)
#include "BrowserOpener_test.moc"
