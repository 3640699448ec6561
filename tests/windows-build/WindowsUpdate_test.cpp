// The Windows client updating itself under Wine: the Linux development service serves a release
// that scripts/sign-update published (the stripped vandrel.exe of the program folder, as a newer
// version); the update finds the [vandrel.exe] section, offers it, downloads it, checks its size
// and digest, starts it once with --check-start, renames the installed client to vandrel.exe.old,
// puts the new one in its place and starts it, in a user's profile with a Chinese user name.
// A second client finds the installation locked while the first offers the update and leaves
// it; after two starts of the new client without a sign-in the way back puts the previous one
// in place again.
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
#include "settings/Utf8Path.h"
#include "windows/auxiliary/TAutoUpgrader.h"
#include "windows/auxiliary/UpdateInfo.h"
#include "windows/auxiliary/UpdateInstall.h"
#include "windows/auxiliary/UpdateLock.h"
#include "windows/auxiliary/UpdateTrial.h"
#include "windows/auxiliary/UpdateWayBack.h"

namespace fs = std::filesystem;
using namespace updatetest;

namespace {

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

QString Variable(const char* name) { return QString::fromLocal8Bit(std::getenv(name)); }

fs::path WithSuffix(fs::path path, const wchar_t* suffix) {
  path += suffix;
  return path;
}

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
  // An installation in a user's profile whose name is Chinese: the update must not read its
  // UTF-8 paths in the ANSI code page.
  const fs::path installFolder = fs::path(folder.path().toStdWString()) / L"Users" / L"张伟" /
                                 L"AppData" / L"Local" / L"Vandrel";
  fs::create_directories(installFolder);
  const fs::path executable = installFolder / L"vandrel.exe";
  fs::copy_file(installed.toStdWString(), executable);
  const std::optional<std::string> before = ReadFile(executable);
  const std::optional<std::string> release = ReadFile(published.toStdWString());
  QVERIFY(before && release);
  QVERIFY2(*before != *release, "the release must differ from the installed client to be told apart");
  // The client names its own file in UTF-8, whatever the ANSI code page.
  const std::string utf8 = QString::fromStdWString(executable.wstring()).toStdString();

  Korvane::SetUpdateBaseUrl(service.toStdString());
  TAutoUpgrader upgrader;
  upgrader.setExecutable(utf8);
  // The new client, started after its installation, only checks once more and ends.
  upgrader.setRestartArguments({QStringLiteral("--check-start")});
  bool quit = false;
  upgrader.setQuit([&quit] { quit = true; });
  TAutoUpgrader second;
  second.setExecutable(utf8);
  QSignalSpy secondChecked(&second, &TAutoUpgrader::checkFinished);
  QSignalSpy secondOffered(&second, &TAutoUpgrader::offerShown);
  OfferAnswers offers(upgrader, {TFormBase::mrOk});
  // While the first client offers the update, a second one of the same installation checks.
  offers.whileShown = [&](TFormUpdate&) {
    second.CheckUpdate();
    secondChecked.wait(30000);
  };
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
  QCOMPARE(secondChecked.size(), 1);
  QCOMPARE(secondChecked.at(0).at(0).toInt(), int(TAutoUpgrader::coLeftToOther));
  QCOMPARE(secondOffered.size(), 0);

  QVERIFY(ReadFile(executable) == release);
  QVERIFY(ReadFile(WithSuffix(executable, L".old")) == before);
  QVERIFY(!fs::exists(PathFromUtf8(FreshExecutablePath(utf8))));
  QVERIFY(!fs::exists(WithSuffix(executable, L".update.lock")));
  QCOMPARE(TrialStarts(utf8), 0);
  QVERIFY(quit);

  // Two starts of the new client without a sign-in; the third offers the way back, and the
  // previous client takes the place of the new one, which steps aside as vandrel.exe.failed.
  const QStringList arguments{QStringLiteral("--check-start")};
  QVERIFY(!OfferWayBackAtStart(utf8, arguments));
  QVERIFY(!OfferWayBackAtStart(utf8, arguments));
  QCOMPARE(TrialStarts(utf8), 2);
  QVERIFY(boxes.boxes().isEmpty());
  QVERIFY(OfferWayBackAtStart(utf8, arguments));
  QCOMPARE(boxes.boxes().size(), 1);
  QCOMPARE(boxes.boxes()[0].text, QString::fromUtf8(kWayBackQuestion));
  QVERIFY(ReadFile(executable) == before);
  QVERIFY(!fs::exists(WithSuffix(executable, L".old")));
  QCOMPARE(TrialStarts(utf8), -1);
  QVERIFY(ReadFile(WithSuffix(executable, L".failed")) == release);
  // A start of the previous client clears it away once the new one no longer runs (it was
  // started for one more start check after its installation).
  const auto clearedAtStart = [&] {
    const bool ended = OfferWayBackAtStart(utf8, arguments);
    return !ended && !fs::exists(WithSuffix(executable, L".failed"));
  };
  QTRY_VERIFY_WITH_TIMEOUT(clearedAtStart(), 60000);
}

VANDREL_QTEST_MAIN(WindowsUpdateTest)
#include "WindowsUpdate_test.moc"
