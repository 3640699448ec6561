// The Windows client updating itself under Wine: the Linux development service serves a release
// that scripts/sign-update published (the stripped vandrel.exe of the program folder, as a newer
// version); the update finds the [vandrel.exe] section, offers it, downloads it, checks its size
// and digest, starts it once with --check-start, renames the installed client to vandrel.exe.old,
// puts the new one in its place and starts it, in a folder with a Chinese name.
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "BoxAnswers.h"
#include "Korvane/Deployment.h"
#include "QtTestMain.h"
#include "UpdateTestSupport.h"
#include "app/Forms.h"
#include "app/TFormMsg.h"
#include "windows/auxiliary/TAutoUpgrader.h"
#include "windows/auxiliary/UpdateInfo.h"

namespace fs = std::filesystem;
using namespace updatetest;

namespace {

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

QString Variable(const char* name) { return QString::fromLocal8Bit(std::getenv(name)); }

}  // namespace

class WindowsUpdateTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void theClientFindsItsOwnSection();
  void aPublishedReleaseIsDownloadedCheckedInstalledAndStarted();

 private:
  TFormMsg* box_ = nullptr;
};

void WindowsUpdateTest::initTestCase() {
  box_ = new TFormMsg;
  FormMsg = box_;
  TAutoUpgrader::SetCheckDelay(std::chrono::milliseconds(50));
}

void WindowsUpdateTest::cleanupTestCase() {
  FormMsg = nullptr;
  delete box_;
}

void WindowsUpdateTest::theClientFindsItsOwnSection() { QCOMPARE(UpdateFileName(), std::string("vandrel.exe")); }

void WindowsUpdateTest::aPublishedReleaseIsDownloadedCheckedInstalledAndStarted() {
  const QString service = Variable("VANDREL_TEST_SERVICE_URL");
  const QString published = Variable("VANDREL_TEST_PUBLISHED");  // the file the service serves
  const QString installed = Variable("VANDREL_TEST_CLIENT");     // a client of this version
  if (service.isEmpty() || published.isEmpty() || installed.isEmpty())
    QSKIP("the wrapper with_devservice.sh --publish names no service, release and client");

  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  // A folder with a non-ASCII name: the update must not read its UTF-8 path in the ANSI code page.
  const fs::path installFolder = fs::path(folder.path().toStdWString()) / L"物流软件 Vandrel";
  fs::create_directories(installFolder);
  const fs::path executable = installFolder / L"vandrel.exe";
  fs::copy_file(installed.toStdWString(), executable);
  const std::optional<std::string> before = ReadFile(executable);
  const std::optional<std::string> release = ReadFile(published.toStdWString());
  QVERIFY(before && release);
  QVERIFY2(*before != *release, "the release must differ from the installed client to be told apart");

  Korvane::SetUpdateBaseUrl(service.toStdString());
  TAutoUpgrader upgrader;
  // The client names its own file in UTF-8, whatever the ANSI code page.
  upgrader.setExecutable(QString::fromStdWString(executable.wstring()).toStdString());
  // The new client, started after its installation, only checks once more and ends.
  upgrader.setRestartArguments({QStringLiteral("--check-start")});
  bool quit = false;
  upgrader.setQuit([&quit] { quit = true; });
  OfferAnswers offers(upgrader, {TFormBase::mrOk});
  BoxAnswers boxes;
  QSignalSpy checked(&upgrader, &TAutoUpgrader::checkFinished);
  QSignalSpy finished(&upgrader, &TAutoUpgrader::updateFinished);

  upgrader.CheckUpdate();
  QVERIFY(checked.wait(30000));
  QCOMPARE(checked.at(0).at(0).toInt(), int(TAutoUpgrader::coOffered));
  // The download, and the start check of the real client under Wine, take seconds.
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 180000);
  QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.boxes().value(0).text));
  QCOMPARE(finished.at(0).at(0).toInt(), int(TAutoUpgrader::uoInstalled));
  QCOMPARE(offers.offers().size(), 1);
  QCOMPARE(offers.offers()[0].version, QStringLiteral("发现新版本 v5.2.2.0"));
  QCOMPARE(offers.received().last(), qint64(release->size()));

  QVERIFY(ReadFile(executable) == release);
  fs::path old = executable;
  old += ".old";
  QVERIFY(ReadFile(old) == before);
  fs::path fresh = executable;
  fresh += ".new";
  QVERIFY(!fs::exists(fresh));
  QVERIFY(quit);
}

VANDREL_QTEST_MAIN(WindowsUpdateTest)
#include "WindowsUpdate_test.moc"
