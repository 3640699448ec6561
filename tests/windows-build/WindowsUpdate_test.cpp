// The Windows client updating itself under Wine through the installer: the Linux development
// service serves the installer of a newer version (this build's program folder packed as
// 5.2.2.0, one DLL changed) that scripts/sign-update published as vandrel-setup.exe. This
// build's installer first installs the client per user into a folder in a profile with a
// Chinese user name. The update finds the [vandrel-setup.exe] section, offers it, downloads
// and checks it, starts it in its update mode and ends; the installer replaces every file that
// changed (the DLL too), keeps the previous executable as vandrel.exe.old, sets the new
// version in "Apps & features", begins the trial and starts the new client, which counts its
// start. A second client finds the installation locked while the first offers the update and
// leaves it; after two starts of the new client in a row that do not end normally (it is
// killed once) the way back puts the previous executable in place again.
#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <windows.h>

#include <tlhelp32.h>

#include "BoxAnswers.h"
#include "Korvane/Deployment.h"
#include "QtTestMain.h"
#include "UpdateTestSupport.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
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

// What the test's newer release appends to the DLL it changes.
constexpr std::string_view kChangedDllMark = "vandrel-test-release-5.2.2.0";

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

// The version in the user's "Apps & features" entry; empty when there is none.
QString InstalledVersion() {
  wchar_t data[64] = {};
  DWORD size = sizeof data;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\KorvaneVandrel",
                   L"DisplayVersion", RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
    return {};
  return QString::fromWCharArray(data);
}

// Runs the installer silently into `folder`; its exit code. The prefix is made to report
// Windows 10 first: the installer refuses older Windows, and a new Wine prefix reports 7.
int Install(const QString& setup, const fs::path& folder) {
  const wchar_t version[] = L"win10";
  RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine", L"Version", REG_SZ, version, sizeof version);
  QProcess installer;
  installer.setProgram(setup);
  installer.setNativeArguments(QStringLiteral("/S /D=") + QString::fromStdWString(folder.wstring()));
  installer.start();
  if (!installer.waitForFinished(120000)) return -1;
  return installer.exitCode();
}

// True while the executable is held by a running client (Windows refuses to open it for
// writing then).
bool Runs(const fs::path& executable) {
  const HANDLE file =
      CreateFileW(executable.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(file);
  return false;
}

// Ends the client that runs `executable`, as a crash would: the test runs without a display,
// where the client's event loop does not answer the installer's request to end.
void KillClient(const fs::path& executable) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    const HANDLE process =
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(process, 0, path, &size) &&
        fs::path(path).lexically_normal() == executable.lexically_normal())
      TerminateProcess(process, 9);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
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

void WindowsUpdateTest::theClientFindsItsOwnSection() { QCOMPARE(UpdateFileName(), std::string("vandrel-setup.exe")); }

void WindowsUpdateTest::aPublishedReleaseIsDownloadedCheckedInstalledAndStarted() {
  const QString service = Variable("VANDREL_TEST_SERVICE_URL");
  const QString published = Variable("VANDREL_TEST_PUBLISHED");  // the installer served
  const QString setup = Variable("VANDREL_TEST_SETUP");          // this version's installer
  if (service.isEmpty() || published.isEmpty() || setup.isEmpty())
    QSKIP("the wrapper with_devservice.sh --publish names no service, release and installer");

  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  // An installation in a user's profile whose name is Chinese: the update must not read its
  // UTF-8 paths in the ANSI code page.
  const fs::path installFolder = fs::path(QDir::toNativeSeparators(folder.path()).toStdWString()) / L"Users" / L"张伟" /
                                 L"AppData" / L"Local" / L"Programs" / L"Vandrel";
  QCOMPARE(Install(setup, installFolder), 0);
  QCOMPARE(InstalledVersion(), QString::fromUtf8(VANDREL_VERSION));
  const fs::path executable = installFolder / L"vandrel.exe";
  const fs::path dll = installFolder / L"libcrypto-3-x64.dll";
  const std::optional<std::string> before = ReadFile(executable);
  const std::optional<std::string> dllBefore = ReadFile(dll);
  QVERIFY(before && dllBefore);
  QVERIFY(!dllBefore->ends_with(kChangedDllMark));
  // The client names its own file in UTF-8, whatever the ANSI code page.
  const std::string utf8 = QString::fromStdWString(executable.wstring()).toStdString();

  Korvane::SetUpdateBaseUrl(service.toStdString());
  TAutoUpgrader upgrader;
  upgrader.setExecutable(utf8);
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
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 180000);
  QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.boxes().value(0).text));
  QCOMPARE(finished.at(0).at(0).toInt(), int(TAutoUpgrader::uoInstalled));
  QCOMPARE(offers.offers().size(), 1);
  QCOMPARE(offers.offers()[0].version, QStringLiteral("发现新版本 v5.2.2.0"));
  QCOMPARE(secondChecked.size(), 1);
  QCOMPARE(secondChecked.at(0).at(0).toInt(), int(TAutoUpgrader::coLeftToOther));
  QCOMPARE(secondOffered.size(), 0);
  QVERIFY(quit);
  QVERIFY(!fs::exists(WithSuffix(executable, L".update.lock")));

  // The installer installs, checks and starts the new client, which counts its first start.
  QTRY_VERIFY_WITH_TIMEOUT(InstalledVersion() == QStringLiteral("5.2.2.0"), 180000);
  QTRY_VERIFY_WITH_TIMEOUT(TrialStarts(utf8) == 1, 120000);
  QVERIFY(ReadFile(dll).value_or("").ends_with(kChangedDllMark));
  QVERIFY(ReadFile(WithSuffix(executable, L".old")) == before);
  // The new client ends without a normal exit: its start counts as one that failed.
  QTRY_VERIFY_WITH_TIMEOUT(Runs(executable), 60000);
  KillClient(executable);
  QTRY_VERIFY_WITH_TIMEOUT(!Runs(executable), 60000);
  QCOMPARE(TrialStarts(utf8), 1);

  // One more start that does not end normally, and the next offers the way back: the previous
  // executable takes the new one's place.
  const QStringList arguments{QStringLiteral("--check-start")};
  QVERIFY(!OfferWayBackAtStart(utf8, arguments));
  QCOMPARE(TrialStarts(utf8), 2);
  QVERIFY(boxes.boxes().isEmpty());
  QVERIFY(OfferWayBackAtStart(utf8, arguments));
  QCOMPARE(boxes.boxes().size(), 1);
  QCOMPARE(boxes.boxes()[0].text, QString::fromUtf8(kWayBackQuestion));
  QVERIFY(ReadFile(executable) == before);
  QVERIFY(!fs::exists(WithSuffix(executable, L".old")));
  QCOMPARE(TrialStarts(utf8), -1);
}

VANDREL_QTEST_MAIN(WindowsUpdateTest)
#include "WindowsUpdate_test.moc"
