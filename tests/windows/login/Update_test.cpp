// The automatic update: version numbers compared by number, the information file, its
// signature, SHA-256, and against the development service's update folder the whole road: a
// signed newer version is offered in the update's own window with its notes after the check
// delay, downloaded, checked, started once with --check-start, put in place of a temporary
// copy of the executable (the previous one kept beside it) and started; the same or an older
// version is not offered; an unreachable server and an information file without a valid
// signature are silent but logged; a download that does not match or does not pass the start
// check is refused and leaves the executable unchanged. One client at a time updates an
// installation (the update lock); the previous client stays until the new one signed in, and two
// starts without a sign-in offer the way back; a replayed older release is refused.
#include <QDateTime>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <memory>

#include "BoxAnswers.h"
#include "Korvane/Deployment.h"
#include "QtTestMain.h"
#include "UpdateSigning.h"
#include "UpdateTestSupport.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "shell/Version.h"
#include "platform/platform.h"
#include "support/DevServiceProcess.h"
#include "support/LogFile.h"
#include "support/LoopbackServer.h"
#include "support/TempDir.h"
#include "windows/auxiliary/TAutoUpgrader.h"
#include "windows/auxiliary/UpdateInfo.h"
#include "settings/SettingsFile.h"
#include "windows/auxiliary/UpdateInstall.h"
#include "windows/auxiliary/UpdateLock.h"
#include "settings/IniFile.h"
#include "windows/auxiliary/UpdatePublished.h"
#include "windows/auxiliary/UpdateSignature.h"
#include "windows/auxiliary/UpdateTrial.h"
#include "windows/auxiliary/UpdateWayBack.h"
#include "windows/login/TFormLogin.h"

namespace fs = std::filesystem;
using testsupport::TempHome;
using namespace updatetest;

namespace {

// Stands in for TAutoUpgrader::kCheckDelay in every test. initTestCase sets it and cleanupTestCase
// restores the real delay. theCheckWaitsTenSecondsAfterTheLoginWindowIsCreated switches to the
// real delay only while it constructs its login window.
constexpr std::chrono::milliseconds kShortDelay{50};

// Lines of the log that name the update.
int UpdateLogLines(const testsupport::ScopedLogFolder& log) {
  // Counts only the error texts that begin with the update's log prefix. Other errors logged in
  // the same scoped folder leave the count unchanged, so a test can assert exactly one update line
  // even when other parts log.
  int lines = 0;
  // rfind with a start position of 0 can only match at index 0, so this is a starts-with test. A
  // prefix appearing later in a line does not count.
  for (const std::string& text : log.errorTexts())
    if (text.rfind("自动更新异常 - ", 0) == 0) ++lines;
  return lines;
}

// True when a line of the log names `words`.
bool LogMentions(const testsupport::ScopedLogFolder& log, const std::string& words) {
  // True on the first error text that contains `words` anywhere. An empty log gives false, so a
  // test that expects a mention also fails when nothing was logged at all.
  for (const std::string& text : log.errorTexts())
    if (text.find(words) != std::string::npos) return true;
  return false;
}

// The files of a folder as one text: a log folder's lines, read by another process's log.
std::string FolderText(const std::string& folder) {
  // Joins every file's bytes in directory order, which is not sorted. Callers only search the
  // result for a substring, so the order does not matter. A file that cannot be read adds nothing,
  // through value_or.
  std::string text;
  std::error_code ignored;
  // The error_code overload turns a folder that does not exist yet into an empty text instead of
  // an exception. QTRY loops can therefore poll before the started client has written its first
  // log line.
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    text += TempHome::ReadBytes(entry.path().string()).value_or("");
  return text;
}

// The environment of a client started by a test: a home of its own, no display.
QProcessEnvironment ClientEnvironment(const std::string& home) {
  // Starts from this process's environment so tools such as sh stay on PATH. It then moves HOME
  // and the XDG folders into `home` by plain concatenation, so `home` must end with a separator.
  // The tests later look for exactly these paths to tell whether the client made its settings, log
  // or desktop shortcut.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), QString::fromStdString(home));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(home + ".config"));
  environment.insert(QStringLiteral("XDG_STATE_HOME"), QString::fromStdString(home + ".state"));
  environment.insert(QStringLiteral("XDG_DESKTOP_DIR"), QString::fromStdString(home + "Desktop"));
  // The offscreen platform lets the real client create its windows with no display attached.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return environment;
}

// The file size limit of this process, lowered for one test: a write beyond it fails as on a
// full disk (EFBIG, the signal it would raise ignored).
class FileSizeLimit {
 public:
  // Saves the current limit and SIGXFSZ handler before changing either. The signal is ignored
  // before the limit drops, so a write past the limit returns an error instead of killing the test
  // process. Only the soft limit (rlim_cur) is lowered and the hard limit is kept, which is what
  // lets the destructor raise it again. Example: the "full" row sets 16 KiB while its download is
  // padded past 64 KiB.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = previous_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Restores the limit first and the handler second, the reverse of the setup. A write past the
  // lowered limit therefore can never raise a SIGXFSZ that is no longer ignored.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  // Filled by getrlimit in the constructor, and written back whole by the destructor.
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

// The folder made read-only for one test: by its permissions, or, for root, whom they do not
// stop, by the file system's immutable flag. `made` is false when neither works here.
class ReadOnlyFolder {
 public:
  // For a non-root user, the permissions are replaced by owner read and execute only. The folder
  // can still be listed and entered, but nothing can be created, renamed or removed in it. For
  // root, which ignores permissions, the chattr +i exit code decides `made`; QProcess::execute
  // gives a negative value when chattr cannot run.
  explicit ReadOnlyFolder(const std::string& folder) : folder_(folder) {
    if (geteuid() != 0) {
      fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
      made = true;
    } else {
      made = QProcess::execute(QStringLiteral("chattr"), {"+i", QString::fromStdString(folder_)}) == 0;
    }
  }
  // A non-root user always gets owner read, write and execute back, even though the folder started
  // with other bits. Root only removes the immutable flag when setting it had worked.
  ~ReadOnlyFolder() {
    if (geteuid() != 0)
      fs::permissions(folder_, fs::perms::owner_all);
    else if (made)
      QProcess::execute(QStringLiteral("chattr"), {"-i", QString::fromStdString(folder_)});
  }
  // Read by the test right after construction, so it can skip when this machine offers neither
  // way.
  bool made = false;

 private:
  std::string folder_;
};

}  // namespace

// QtTest runs the private slots in declaration order and feeds each _data slot's rows to the slot
// after it. All slots share one development service, one temporary folder and the message box made
// in initTestCase. init returns the served folder, the installation and the settings to a known
// state before each slot.
class UpdateTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();
  void versionsCompareByNumber_data();
  void versionsCompareByNumber();
  void theInformationFileIsRead_data();
  void theInformationFileIsRead();
  void thisVersionPublishesItsOwnNumberAndNotes();
  void sha256OfKnownTexts_data();
  void sha256OfKnownTexts();
  void signaturesVerifyOnlyTheirFileWithTheirKey_data();
  void signaturesVerifyOnlyTheirFileWithTheirKey();
  void theClientIsBuiltWithTheDevelopmentKey();
  void theDevelopmentKeyIsTrustedFromLoopbackOnly_data();
  void theDevelopmentKeyIsTrustedFromLoopbackOnly();
  void aDevelopmentReleaseOnAnotherAddressIsRefused();
  void theTimeOfPublicationIsRead_data();
  void theTimeOfPublicationIsRead();
  void theSigningScriptPublishesAVerifiableRelease();
  void aNewerVersionIsOfferedInstalledAndStarted();
  void theDownloadIsCheckedOnDisk_data();
  void theDownloadIsCheckedOnDisk();
  void theUpdateLockIsHeldByOneClientAtATime();
  void aSecondClientLeavesTheUpdateToTheFirst();
  void theWayBackLastsUntilTheFirstSignIn_data();
  void theWayBackLastsUntilTheFirstSignIn();
  void onlyStartsThatDidNotEndNormallyCount();
  void aRealClientCountsItsStartsUntilTheWayBackIsOffered();
  void aReplayedOlderReleaseIsRefused_data();
  void aReplayedOlderReleaseIsRefused();
  void aRememberedFutureTimeHoldsNothingBack();
  void nothingNewerIsNotOffered_data();
  void nothingNewerIsNotOffered();
  void anUntrustedInformationFileIsIgnoredAndLogged_data();
  void anUntrustedInformationFileIsIgnoredAndLogged();
  void aDeclinedOfferChangesNothing();
  void aDownloadThatDoesNotMatchIsRefused_data();
  void aDownloadThatDoesNotMatchIsRefused();
  void aReadOnlyInstallationIsNotOffered();
  void theClientPassesItsOwnStartCheckWithoutAWindow();
  void aRealClientPassesTheStartCheckAndIsInstalled();
  void theCheckWaitsTenSecondsAfterTheLoginWindowIsCreated();
  void theLoginWindowChecksWhenItIsCreated();

 private:
  // An upgrader that installs into the temporary executable and records the end of the run.
  std::unique_ptr<TAutoUpgrader> newUpgrader();
  // Publishes the information file with its development-key signature (or `signature` when
  // given) and the client file, when given.
  void publish(const TUpdateInfo& info, const std::optional<std::string>& file);
  void publishText(const std::string& text, const std::optional<std::string>& signature,
                   const std::optional<std::string>& file);
  int runCheck(TAutoUpgrader& upgrader);
  // Publishes `program` as version 5.2.2.0 and installs it through the whole update; the
  // update's outcome, -1 when it did not end.
  int installNewVersion(const std::string& program);
  void verifyInstalledUnchanged();

  // Root of the temporary tree: update/ is what the service serves, install/ holds the executable
  // under test, and the marker file sits beside them.
  std::unique_ptr<TempDir> folder_;
  std::unique_ptr<testsupport::DevServiceProcess> service_;
  // Owned by the fixture and installed as FormMsg for the whole run; cleanupTestCase clears
  // FormMsg before deleting it.
  TFormMsg* box_ = nullptr;
  // The folder passed to the development service with --update-dir; files written here are what
  // every update check downloads.
  std::string updateDir_;
  // The temporary client that upgraders from newUpgrader replace. It is never this test program.
  std::string executable_;
  // Written only when a NewProgram script starts without --check-start, so its presence means the
  // new client was really started.
  std::string marker_;
  // Set by the quit callback of newUpgrader's upgraders; stays false whenever an update does not
  // end in a restart.
  bool quit_ = false;
};

// Sets FormMsg before anything can show a box, and shortens the check delay before any upgrader is
// made. It then starts the development service on updateDir_ and points the update base URL at it.
// The service lives until the fixture is destroyed.
void UpdateTest::initTestCase() {
  box_ = new TFormMsg;
  FormMsg = box_;
  TAutoUpgrader::SetCheckDelay(kShortDelay);
  folder_ = std::make_unique<TempDir>();
  updateDir_ = folder_->path() + "update/";
  fs::create_directories(updateDir_);
  fs::create_directories(folder_->path() + "install/");
  executable_ = folder_->path() + "install/vandrel";
  marker_ = folder_->path() + "started";
  // The service serves updateDir_, so a test publishes a release just by writing files there.
  service_ = std::make_unique<testsupport::DevServiceProcess>(std::vector<std::string>{"--update-dir", updateDir_});
  Korvane::SetUpdateBaseUrl(service_->baseUrl());
}

// Only plain files are removed from updateDir_, while install/ is emptied with remove_all. That
// matters because some rows of aDownloadThatDoesNotMatchIsRefused leave directories at the
// download and .old paths. The executable is rewritten as the old program each time, so every slot
// starts from the same installation.
void UpdateTest::init() {
  for (const auto& entry : fs::directory_iterator(updateDir_)) fs::remove(entry.path());
  for (const auto& entry : fs::directory_iterator(folder_->path() + "install/")) fs::remove_all(entry.path());
  TempHome::WriteBytes(executable_, kOldProgram);
  // Owner read, write and execute plus read and execute for group and others, like an installed
  // program. aNewerVersionIsOfferedInstalledAndStarted checks that the replacement keeps the owner
  // execute bit.
  fs::permissions(executable_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  fs::remove(marker_);
  quit_ = false;
  // Restored because aDevelopmentReleaseOnAnotherAddressIsRefused and the "unreachable" row point
  // the URL elsewhere.
  Korvane::SetUpdateBaseUrl(service_->baseUrl());
  // No time of publication accepted yet.
  std::error_code ignored;
  // Removing the settings file forgets any remembered time of publication, so replay checks depend
  // only on the current slot. The error_code form makes a file that does not exist a no-op.
  fs::remove(SettingsFilePath(), ignored);
}

// FormMsg is cleared before the box is deleted, so the global never refers to a freed box.
void UpdateTest::cleanupTestCase() {
  TAutoUpgrader::SetCheckDelay(TAutoUpgrader::kCheckDelay);
  FormMsg = nullptr;
  delete box_;
}

// The restart arguments are not a real service. The NewProgram script writes "$*" into the marker,
// so a restart leaves the marker holding both arguments joined by a blank, plus a line end. The
// quit callback only records the call and closes nothing.
std::unique_ptr<TAutoUpgrader> UpdateTest::newUpgrader() {
  auto upgrader = std::make_unique<TAutoUpgrader>();
  upgrader->setExecutable(executable_);
  upgrader->setRestartArguments({QStringLiteral("--api-url"), QStringLiteral("http://x")});
  upgrader->setQuit([this] { quit_ = true; });
  return upgrader;
}

// Writes the text exactly as given, unsigned. The signature and client files are written only when
// present, and init has cleared updateDir_, so an absent one is not served at all. An empty but
// present signature still gives an empty .sig file.
void UpdateTest::publishText(const std::string& text, const std::optional<std::string>& signature,
                             const std::optional<std::string>& file) {
  TempHome::WriteBytes(updateDir_ + "vandrel.inf", text);
  if (signature) TempHome::WriteBytes(updateDir_ + "vandrel.inf.sig", *signature);
  if (file) TempHome::WriteBytes(updateDir_ + UpdateFileName(), *file);
}

// Signs exactly the bytes it publishes, with the development key through SignatureFile's default,
// so the pair verifies unless the caller changes one of them.
void UpdateTest::publish(const TUpdateInfo& info, const std::optional<std::string>& file) {
  const std::string text = FormatUpdateInfo(info);
  publishText(text, SignatureFile(text), file);
}

// The spy is connected before CheckUpdate. Its wait() reports only emissions that arrive while it
// waits, so this expects checkFinished from the event loop after CheckUpdate returns. Without an
// outcome within ten seconds the result is -1, which matches no outcome code and fails the
// caller's comparison.
int UpdateTest::runCheck(TAutoUpgrader& upgrader) {
  QSignalSpy checked(&upgrader, &TAutoUpgrader::checkFinished);
  upgrader.CheckUpdate();
  if (!checked.wait(10000)) return -1;
  return checked.at(0).at(0).toInt();
}

// Publishes `program` as both the announced file and the served one, and accepts the offer through
// OfferAnswers. -1 means either no offer or no updateFinished within ten seconds. The upgrader is
// destroyed on return, after the update has ended.
int UpdateTest::installNewVersion(const std::string& program) {
  publish(Published("5.2.2.0", program), program);
  auto upgrader = newUpgrader();
  QSignalSpy finished(upgrader.get(), &TAutoUpgrader::updateFinished);
  OfferAnswers offers(*upgrader, {TFormBase::mrOk});
  if (runCheck(*upgrader) != TAutoUpgrader::coOffered) return -1;
  if (!QTest::qWaitFor([&finished] { return finished.size() == 1; }, 10000)) return -1;
  return finished.at(0).at(0).toInt();
}

// Checks that a refused, failed or declined update left nothing behind. The executable still holds
// the old bytes, and there is no fresh download, no .old copy, no trial file, no lock file and no
// quit call.
void UpdateTest::verifyInstalledUnchanged() {
  QCOMPARE(TempHome::ReadBytes(executable_), std::optional<std::string>(kOldProgram));
  QVERIFY(!fs::exists(FreshExecutablePath(executable_)));
  QVERIFY(!fs::exists(executable_ + ".old"));
  QVERIFY(!fs::exists(TrialPath(executable_)));
  QVERIFY(!fs::exists(UpdateLockPath(executable_)));
  QVERIFY(!quit_);
}

// ---- Version numbers, the information file, digests and signatures ---------------------

void UpdateTest::versionsCompareByNumber_data() {
  // Each row asks whether `candidate` is newer than `current`. Parts are compared as numbers, part
  // by part. Malformed candidates are never newer, whatever their digits.
  QTest::addColumn<QString>("candidate");
  QTest::addColumn<QString>("current");
  QTest::addColumn<bool>("newer");
  QTest::newRow("a higher last number") << "5.2.1.13"
                                        << "5.2.1.12" << true;
  QTest::newRow("the same") << "5.2.1.12"
                            << "5.2.1.12" << false;
  // As text, "9" sorts after "12". As numbers the fourth parts compare 9 < 12, so the candidate is
  // older.
  QTest::newRow("9 is below 12") << "5.2.1.9"
                                 << "5.2.1.12" << false;
  QTest::newRow("10 is above 2") << "5.10.0.0"
                                 << "5.2.1.12" << true;
  // The first parts 5 and 2 tie, then the third parts compare 2 > 1, which decides before the
  // missing fourth part matters.
  QTest::newRow("fewer numbers, higher") << "5.2.2"
                                         << "5.2.1.12" << true;
  // The extra part 0 compares equal to the part the current version lacks, so the versions are
  // equal and not newer.
  QTest::newRow("a trailing zero adds nothing") << "5.2.1.12.0"
                                                << "5.2.1.12" << false;
  // 012 reads as 12, the same as current.
  QTest::newRow("leading zeros") << "5.2.1.012"
                                 << "5.2.1.12" << false;
  QTest::newRow("a higher first number") << "6"
                                         << "5.99.99.99" << true;
  QTest::newRow("a letter") << "5.2.1.x"
                            << "5.2.1.12" << false;
  QTest::newRow("a prefix") << "v5.3"
                            << "5.2.1.12" << false;
  QTest::newRow("an empty part") << "5..3"
                                 << "5.2.1.12" << false;
  QTest::newRow("a trailing dot") << "5.3."
                                  << "5.2.1.12" << false;
  QTest::newRow("nothing") << ""
                           << "5.2.1.12" << false;
  QTest::newRow("a blank") << "5.3 "
                           << "5.2.1.12" << false;
}

// Only the two-string call is checked; callers of IsNewerVersion pass the published version first
// and the running one second.
void UpdateTest::versionsCompareByNumber() {
  QFETCH(QString, candidate);
  QFETCH(QString, current);
  QFETCH(bool, newer);
  QCOMPARE(IsNewerVersion(candidate.toStdString(), current.toStdString()), newer);
}

// Every file row uses a digest of 64 'a's because theInformationFileIsRead compares each read
// file's digest with that string. The first row writes its digest in upper case and still passes,
// so digests read back in lower case.
void UpdateTest::theInformationFileIsRead_data() {
  const std::string digest(64, 'a');
  const auto bytes = [](const std::string& text) { return QByteArray::fromStdString(text); };
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<QString>("version");
  QTest::addColumn<QString>("notes");
  QTest::addColumn<QStringList>("files");
  // Three notes lines are joined with CR LF and the empty middle one gives the blank line, so the
  // notes read "v5.3", an empty line, then the last line. The blanks around "version" and its
  // value are dropped. Lines starting with ";" or "#" are skipped.
  QTest::newRow("CR LF lines, comments and blanks")
      << bytes(
             "; published\r\n[update]\r\n version = 5.3.0.1 \r\nnotes=v5.3\r\n"
             "notes=\r\n# a comment\r\nnotes=1.新\r\n\r\n[vandrel.exe]\r\n"
             "size=12\r\nsha256=" +
             std::string(64, 'A') + "\r\n")
      << true << "5.3.0.1"
      << "v5.3\r\n\r\n1.新" << QStringList{"vandrel.exe"};
  QTest::newRow("a byte-order mark, CR LF lines")
      << bytes(
             "\xEF\xBB\xBF[update]\r\nversion=5.3\r\nnotes=1.新\r\n[vandrel.exe]\r\nsize=1\r\n"
             "sha256=" +
             digest + "\r\n")
      << true << "5.3"
      << "1.新" << QStringList{"vandrel.exe"};
  // A file section is not needed: the list of files stays empty and the notes empty, yet the file
  // is valid.
  QTest::newRow("a byte-order mark, LF lines")
      << bytes("\xEF\xBB\xBF[update]\nformat=1\nversion=5.3\n") << true << "5.3"
      << "" << QStringList{};
  QTest::newRow("unknown keys and sections are ignored")
      << bytes(
             "[update]\nformat=1\nchannel=beta\nversion=5.3\nnotes=a\n[mirrors]\nurl=x\n"
             "[vandrel.exe]\nsize=2\nsigned-by=x\nsha256=" +
             digest + "\n")
      << true << "5.3"
      << "a" << QStringList{"vandrel.exe"};
  // The first section has a size but no sha256, so only the second section becomes a file.
  QTest::newRow("a file without its digest is left out") << bytes(
                                                                "[update]\nversion=5.3\n[vandrel.exe]\nsize=12\n"
                                                                "[vandrel-linux-x86_64]\nsize=3\nsha256=" +
                                                                digest + "\n")
                                                         << true << "5.3"
                                                         << "" << QStringList{"vandrel-linux-x86_64"};
  // [a] has a three-digit digest, [b] a negative size and [c] a size with a letter after it. All
  // three are dropped, but the file itself stays valid with no files.
  QTest::newRow("a short digest or a bad size is no file")
      << bytes(
             "[update]\nversion=5.3\n[a]\nsize=12\nsha256=abc\n[b]\n"
             "size=-1\nsha256=" +
             digest + "\n[c]\nsize=1x\nsha256=" + digest + "\n")
      << true << "5.3"
      << "" << QStringList{};
  // From here on, notes bytes that are not well-formed UTF-8 make the whole file invalid, not just
  // the notes line.
  QTest::newRow("notes in code page 936") << bytes("[update]\nversion=5.3\nnotes=\xB3\xB5\n") << false << ""
                                          << "" << QStringList{};
  QTest::newRow("an over-long form") << bytes("[update]\nversion=5.3\nnotes=\xC0\xAF\n") << false << ""
                                     << "" << QStringList{};
  QTest::newRow("a surrogate") << bytes("[update]\nversion=5.3\nnotes=\xED\xA0\x80\n") << false << ""
                               << "" << QStringList{};
  QTest::newRow("beyond U+10FFFF") << bytes("[update]\nversion=5.3\nnotes=\xF4\x90\x80\x80\n") << false << ""
                                   << "" << QStringList{};
  QTest::newRow("a sequence cut at the end") << bytes("[update]\nversion=5.3\nnotes=\xE8\xBD") << false << ""
                                             << "" << QStringList{};
  // Only format 1, or no format line, is read. A higher format number or one that is not a number
  // rejects the file.
  QTest::newRow("a later format") << bytes("[update]\nformat=2\nversion=5.3\n") << false << ""
                                  << "" << QStringList{};
  QTest::newRow("a format that is no number") << bytes("[update]\nformat=one\nversion=5.3\n") << false << ""
                                              << "" << QStringList{};
  QTest::newRow("no version") << bytes("[update]\nnotes=x\n") << false << ""
                              << "" << QStringList{};
  // A version before any section header does not count, and neither does one in another section.
  QTest::newRow("a version outside [update]") << bytes("version=5.3\n[x]\nversion=5.4\n") << false << ""
                                              << "" << QStringList{};
  QTest::newRow("no version number") << bytes("[update]\nversion=five\n") << false << ""
                                     << "" << QStringList{};
  QTest::newRow("not an information file") << bytes("<html>404</html>") << false << ""
                                           << "" << QStringList{};
  // A section is a file name of the update folder, never a path.
  for (const char* name : {"..", ".", "../vandrel.exe", "bin/vandrel", "bin\\vandrel.exe", "C:vandrel.exe", ""})
    QTest::newRow(qPrintable(QStringLiteral("a section named \"%1\"").arg(QString::fromUtf8(name))))
        << bytes("[update]\nversion=5.3\n[" + std::string(name) + "]\nsize=2\nsha256=" + digest + "\n") << false << ""
        << "" << QStringList{};
}

// Invalid rows end after the has_value check. Valid rows compare version, notes and file names,
// then write the result with FormatUpdateInfo and read it back. That round trip must start with
// the [update] header and format 1 and keep the version, notes and file count.
void UpdateTest::theInformationFileIsRead() {
  QFETCH(QByteArray, text);
  QFETCH(bool, valid);
  QFETCH(QString, version);
  QFETCH(QString, notes);
  QFETCH(QStringList, files);
  const std::optional<TUpdateInfo> info = ParseUpdateInfo(text.toStdString());
  QCOMPARE(info.has_value(), valid);
  if (!valid) return;
  QCOMPARE(QString::fromStdString(info->version), version);
  QCOMPARE(QString::fromStdString(info->notes), notes);
  QStringList names;
  for (const auto& [name, file] : info->files) {
    names.append(QString::fromStdString(name));
    // This is also where the first row's upper-case digest must come back lower-cased.
    QCOMPARE(file.sha256, std::string(64, 'a'));
  }
  QCOMPARE(names, files);
  // What is written reads back the same, in this client's format.
  const std::string written = FormatUpdateInfo(*info);
  // rfind at position 0 is a starts-with test: the written form always opens with the section
  // header and format 1.
  QVERIFY(written.rfind("[update]\nformat=1\n", 0) == 0);
  const std::optional<TUpdateInfo> again = ParseUpdateInfo(written);
  QVERIFY(again.has_value());
  QCOMPARE(again->version, info->version);
  QCOMPARE(again->notes, info->notes);
  QCOMPARE(again->files.size(), info->files.size());
}

// Checks the version and notes this build announces for itself, that they survive a format and
// parse, and that the upgrader reports kVersionText as the running version.
void UpdateTest::thisVersionPublishesItsOwnNumberAndNotes() {
  const TUpdateInfo own = InfoOfThisVersion();
  QCOMPARE(QString::fromStdString(own.version), QStringLiteral("5.2.1.12"));
  QCOMPARE(QString::fromStdString(own.notes),
           QStringLiteral("v5.2.1.12\r\n\r\n1.增加虚拟运营商号段支持\r\n2.其他常规功能优化及问题修复"));
  const std::optional<TUpdateInfo> read = ParseUpdateInfo(FormatUpdateInfo(own));
  QVERIFY(read.has_value());
  QCOMPARE(read->notes, own.notes);
  auto upgrader = newUpgrader();
  QCOMPARE(upgrader->versionNumber(), QString::fromUtf8(kVersionText));
}

// The two-block text is 56 bytes. Its padding needs at least one more byte plus an 8-byte length,
// 65 bytes in all, so the digest runs over a second 64-byte block.
void UpdateTest::sha256OfKnownTexts_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("digest");
  QTest::newRow("empty") << QByteArray() << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  QTest::newRow("abc") << QByteArray("abc") << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  QTest::newRow("two blocks") << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
                              << "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
}

// CheckDownload gets Size for one byte too many, so the size is checked before the digest.
// Flipping the low bit of the first byte keeps the size and gives Digest. The empty text has no
// byte to flip, so that step is skipped.
void UpdateTest::sha256OfKnownTexts() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, digest);
  const std::string text = bytes.toStdString();
  QCOMPARE(QString::fromStdString(Sha256Hex(text)), digest);
  const TUpdateFile file{text.size(), digest.toStdString()};
  QCOMPARE(CheckDownload(text, file), TInstallFailure::None);
  QCOMPARE(CheckDownload(text + "x", file), TInstallFailure::Size);
  if (!text.empty()) {
    std::string changed = text;
    changed[0] = static_cast<char>(changed[0] ^ 1);
    QCOMPARE(CheckDownload(changed, file), TInstallFailure::Digest);
  }
}

void UpdateTest::signaturesVerifyOnlyTheirFileWithTheirKey_data() {
  const std::string text = FormatUpdateInfo(Published("5.2.2.0", "program"));
  const std::string signature = SignatureFile(text);
  const PrivateKey other = OtherKey();
  QByteArray raw = QByteArray::fromBase64(QByteArray::fromStdString(signature));
  raw[10] = static_cast<char>(raw[10] ^ 0x01);
  std::string changedText = text;
  changedText[text.find("5.2.2.0")] = '6';
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QByteArray>("signature");
  // The verifier's default key is used when this column is empty; otherwise the row passes a
  // public key in hex.
  QTest::addColumn<QByteArray>("key");  // empty: the client's own
  QTest::addColumn<bool>("verifies");
  const auto row = [](const char* name, const std::string& bytes, const std::string& signature, const std::string& key,
                      bool verifies) {
    QTest::newRow(name) << QByteArray::fromStdString(bytes) << QByteArray::fromStdString(signature)
                        << QByteArray::fromStdString(key) << verifies;
  };
  row("signed with the development key", text, signature, "", true);
  // 64 bytes encode to 88 Base64 characters (22 groups of 4). Taking 88 characters drops
  // SignatureFile's line end, and blanks and CR LF are added around them to show that surrounding
  // white space is ignored.
  row("blanks and CR LF around the signature", text, " \t" + signature.substr(0, 88) + "\r\n", "", true);
  row("a changed byte in the file", changedText, signature, "", false);
  row("a byte-order mark added to the file", "\xEF\xBB\xBF" + text, signature, "", false);
  row("a changed byte in the signature", text, raw.toBase64().toStdString(), "", false);
  // A valid signature of a text one line end longer does not verify this text.
  row("the signature of another file", text, SignatureFile(text + "\n"), "", false);
  row("signed with another key", text, SignatureFile(text, other), "", false);
  // The same signature that failed with the built-in key verifies once the other key's public half
  // is passed in.
  row("another key, given to the verifier", text, SignatureFile(text, other), PublicKeyHex(other), true);
  row("no signature", text, "", "", false);
  row("not Base64", text, "%%%%", "", false);
  // Base64 with other text before it is refused: apart from surrounding blanks, the signature file
  // holds only the Base64.
  row("Base64 inside text", text, "sig: " + signature, "", false);
  // 63 bytes is one short of an Ed25519 signature, so the length alone refuses it, whatever the
  // flipped byte.
  row("63 bytes", text, raw.left(63).toBase64().toStdString(), "", false);
  // substr(1) drops the first hex digit of the built-in key, leaving 63 digits.
  row("a key of 63 digits", text, signature, std::string(Korvane::kUpdatePublicKey).substr(1), false);
  row("a key that is no hex", text, signature, std::string(64, 'g'), false);
}

// An empty key column selects the two-argument overload, so those rows exercise the key the client
// was built with.
void UpdateTest::signaturesVerifyOnlyTheirFileWithTheirKey() {
  QFETCH(QByteArray, bytes);
  QFETCH(QByteArray, signature);
  QFETCH(QByteArray, key);
  QFETCH(bool, verifies);
  const std::string text = bytes.toStdString();
  if (key.isEmpty())
    QCOMPARE(VerifyUpdateSignature(text, signature.toStdString()), verifies);
  else
    QCOMPARE(VerifyUpdateSignature(text, signature.toStdString(), key.toStdString()), verifies);
}

// The built-in update key and the development key constant must both be the public half of the
// development key file that SignatureFile signs with.
void UpdateTest::theClientIsBuiltWithTheDevelopmentKey() {
  QCOMPARE(QString::fromStdString(PublicKeyHex(DevelopmentKey())), QString::fromLatin1(Korvane::kUpdatePublicKey));
  QCOMPARE(QString::fromStdString(PublicKeyHex(DevelopmentKey())),
           QString::fromLatin1(Korvane::kDevelopmentUpdatePublicKey));
}

// Any address in the 127 range, localhost and names under it, and the IPv6 loopback in short or
// written-out form are accepted. A user part that looks like loopback before another host, host
// names that only begin with "127" or "localhost", an octet above 255, and other IPv6 addresses
// are not.
void UpdateTest::theDevelopmentKeyIsTrustedFromLoopbackOnly_data() {
  QTest::addColumn<QString>("url");
  QTest::addColumn<bool>("trusted");
  QTest::newRow("127.0.0.1") << "http://127.0.0.1:8610" << true;
  QTest::newRow("another 127 address") << "https://127.8.9.10/" << true;
  QTest::newRow("localhost") << "http://LocalHost:8610" << true;
  QTest::newRow("a name under localhost") << "http://update.localhost" << true;
  QTest::newRow("::1") << "http://[::1]:8610" << true;
  QTest::newRow("::1 written out") << "http://[0:0:0:0:0:0:0:1]:8610" << true;
  QTest::newRow("a user before a loopback host") << "http://u:p@127.0.0.1/" << true;
  QTest::newRow("a company's server") << "https://update.example.com" << false;
  QTest::newRow("a private address") << "http://192.168.1.20:8610" << false;
  QTest::newRow("127 as a name's first label") << "http://127.example.com" << false;
  QTest::newRow("loopback as a user name") << "http://127.0.0.1@evil.example/" << false;
  QTest::newRow("localhost as a name's first label") << "http://localhost.example.com" << false;
  QTest::newRow("an address past 255") << "http://127.0.0.256" << false;
  QTest::newRow("another IPv6 address") << "http://[::2]:8610" << false;
}

// theClientIsBuiltWithTheDevelopmentKey shows the built-in key is the development key. So
// DevelopmentKeyTrustedFrom must agree with IsLoopbackUrl on every row.
void UpdateTest::theDevelopmentKeyIsTrustedFromLoopbackOnly() {
  QFETCH(QString, url);
  QFETCH(bool, trusted);
  QCOMPARE(Korvane::IsLoopbackUrl(url.toStdString()), trusted);
  // This client is built with the development key, so the address alone decides.
  QCOMPARE(DevelopmentKeyTrustedFrom(url.toStdString()), trusted);
}

// The same signed release that a loopback update server gets offered is refused from an
// address of this machine that is not loopback.
void UpdateTest::aDevelopmentReleaseOnAnotherAddressIsRefused() {
  // A second development service serves the same updateDir_ on a non-loopback address of this
  // machine. Without such an address there is nothing to test, so the slot is skipped.
  const std::optional<std::string> address = testsupport::NonLoopbackAddress();
  if (!address) QSKIP("this machine has no IPv4 address other than loopback");
  const testsupport::DevServiceProcess elsewhere({"--update-dir", updateDir_, "--host", *address});
  const std::string program = NewProgram(marker_);
  publish(Published("5.2.2.0", program), program);
  // The scoped log folder collects only the lines written from here on, so the single expected
  // line comes from this check.
  const testsupport::ScopedLogFolder log;
  Korvane::SetUpdateBaseUrl(elsewhere.baseUrl());
  auto upgrader = newUpgrader();
  QSignalSpy offered(upgrader.get(), &TAutoUpgrader::offerShown);
  BoxAnswers boxes;
  // Refused means no offer window and no message box: the user sees nothing, and the reason goes
  // to the log only.
  QCOMPARE(runCheck(*upgrader), int(TAutoUpgrader::coRefused));
  QCOMPARE(offered.size(), 0);
  QCOMPARE(boxes.boxes().size(), 0);
  const std::vector<std::string> lines = log.errorTexts();
  QCOMPARE(lines.size(), std::size_t(1));
  QVERIFY2(lines[0].find("development key") != std::string::npos, lines[0].c_str());
  verifyInstalledUnchanged();
  // From loopback the same files are offered.
  Korvane::SetUpdateBaseUrl(service_->baseUrl());
  auto again = newUpgrader();
  OfferAnswers decline(*again, {TFormBase::mrCancel});
  QCOMPARE(runCheck(*again), int(TAutoUpgrader::coOffered));
}

// The time must be UTC in the fixed form year-month-day, "T", hour:minute:second, "Z". Months run
// 1 to 12, days at most 31, hours at most 23 and minutes at most 59, all as two ASCII digits.
// Blanks around the key and the value are dropped. A bad value rejects the whole file, while a
// missing line leaves the time empty.
void UpdateTest::theTimeOfPublicationIsRead_data() {
  QTest::addColumn<QString>("line");  // the line in [update]; empty: none
  QTest::addColumn<bool>("valid");
  QTest::addColumn<QString>("published");
  QTest::newRow("none") << "" << true << "";
  QTest::newRow("a time") << "published=2025-03-14T09:26:53Z" << true << "2025-03-14T09:26:53Z";
  QTest::newRow("the last second of a year") << "published = 2025-12-31T23:59:59Z " << true << "2025-12-31T23:59:59Z";
  QTest::newRow("month 13") << "published=2025-13-01T00:00:00Z" << false << "";
  QTest::newRow("month 0") << "published=2025-00-10T00:00:00Z" << false << "";
  QTest::newRow("day 32") << "published=2025-03-32T00:00:00Z" << false << "";
  QTest::newRow("hour 24") << "published=2025-03-14T24:00:00Z" << false << "";
  QTest::newRow("minute 60") << "published=2025-03-14T09:60:00Z" << false << "";
  QTest::newRow("a blank for the T") << "published=2025-03-14 09:26:53Z" << false << "";
  QTest::newRow("an offset, not UTC") << "published=2025-03-14T09:26:53+08:00" << false << "";
  QTest::newRow("no zone") << "published=2025-03-14T09:26:53" << false << "";
  QTest::newRow("a one-digit month") << "published=2025-3-14T09:26:53Z" << false << "";
  QTest::newRow("full-width digits") << "published=２０２5-03-14T09:26:53Z" << false << "";
  QTest::newRow("empty") << "published=" << false << "";
}

// With an empty row the file has an empty line between version and notes. The read time must also
// survive a format and parse round trip.
void UpdateTest::theTimeOfPublicationIsRead() {
  QFETCH(QString, line);
  QFETCH(bool, valid);
  QFETCH(QString, published);
  const std::optional<TUpdateInfo> info =
      ParseUpdateInfo("[update]\nversion=5.3\n" + line.toStdString() + "\nnotes=x\n");
  QCOMPARE(info.has_value(), valid);
  if (!valid) return;
  QCOMPARE(QString::fromStdString(info->published), published);
  const std::optional<TUpdateInfo> again = ParseUpdateInfo(FormatUpdateInfo(*info));
  QVERIFY(again.has_value());
  QCOMPARE(again->published, info->published);
}

// Runs the repository's signing script the way a release is published. The notes are given three
// times, the middle one empty, so the notes come out as two lines with a blank line between them.
// The result must verify with the built-in key and announce the built file's size and digest.
void UpdateTest::theSigningScriptPublishesAVerifiableRelease() {
  const TempDir release;
  const std::string program = NewProgram(marker_);
  TempHome::WriteBytes(folder_->path() + "built", program);
  const auto now = [] {
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")).toStdString();
  };
  const std::string before = now();
  QProcess script;
  script.start(QStringLiteral(VANDREL_SOURCE_DIR "/scripts/sign-update"),
               {"publish", "--dir", QString::fromStdString(release.path()), "--name", "vandrel.exe", "--version",
                "5.2.2.0", "--notes", "v5.2.2.0", "--notes", "", "--notes", QStringLiteral("1.增加车辆分组功能"),
                QString::fromStdString(folder_->path() + "built")});
  // A script that does not end within thirty seconds, or ends with a non-zero code, fails the
  // slot; its standard error is shown on failure.
  QVERIFY(script.waitForFinished(30000));
  QVERIFY2(script.exitCode() == 0, script.readAllStandardError().constData());
  const auto text = TempHome::ReadBytes(release.path() + "vandrel.inf");
  const auto signature = TempHome::ReadBytes(release.path() + "vandrel.inf.sig");
  QVERIFY(text && signature);
  QVERIFY(VerifyUpdateSignature(*text, *signature));
  const std::optional<TUpdateInfo> info = ParseUpdateInfo(*text);
  QVERIFY(info.has_value());
  QCOMPARE(info->version, std::string("5.2.2.0"));
  // Signed with the time it was published.
  QVERIFY2(before <= info->published && info->published <= now(), info->published.c_str());
  QCOMPARE(QString::fromStdString(info->notes), QStringLiteral("v5.2.2.0\r\n\r\n1.增加车辆分组功能"));
  QCOMPARE(info->files.size(), std::size_t(1));
  QCOMPARE(info->files.at("vandrel.exe").size, program.size());
  QCOMPARE(info->files.at("vandrel.exe").sha256, Sha256Hex(program));
  QCOMPARE(TempHome::ReadBytes(release.path() + "vandrel.exe"), std::optional<std::string>(program));
}

// ---- Against the development service -------------------------------------------------------

void UpdateTest::aNewerVersionIsOfferedInstalledAndStarted() {
  // Publishes a newer release and accepts it, then follows the whole road to the restart. The two
  // leftover download files are set up first: the plain .new name must survive the update, while
  // .new.1 is a name that this process's download name does not match, and it must be gone
  // afterwards.
  const std::string program = NewProgram(marker_);
  const TUpdateInfo info = Published("5.2.2.0", program);
  publish(info, program);
  // The download of an older client (which used this fixed name), and one that a client left
  // when it ended during its download.
  TempHome::WriteBytes(executable_ + ".new", "an older client's download");
  // This name has the shape of another process's download, which is why its removal below shows
  // that leftovers are tidied.
  TempHome::WriteBytes(executable_ + ".new.1", "an abandoned download");
  auto upgrader = newUpgrader();
  QSignalSpy finished(upgrader.get(), &TAutoUpgrader::updateFinished);
  OfferAnswers offers(*upgrader, {TFormBase::mrOk});
  BoxAnswers boxes;
  QCOMPARE(runCheck(*upgrader), int(TAutoUpgrader::coOffered));
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
  QCOMPARE(finished.at(0).at(0).toInt(), int(TAutoUpgrader::uoInstalled));

  // The offer is a window of its own, not the message box.
  QCOMPARE(boxes.boxes().size(), 0);
  QCOMPARE(offers.offers().size(), 1);
  const ShownOffer& offer = offers.offers()[0];
  QCOMPARE(offer.caption, QStringLiteral("软件更新"));
  QCOMPARE(offer.version, QStringLiteral("发现新版本 v5.2.2.0"));
  QCOMPARE(offer.current, QStringLiteral("当前版本 v5.2.1.12"));
  // The notes as the offer's text box holds them: its line breaks are LF.
  QCOMPARE(offer.notes, QString::fromStdString(info.notes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  QVERIFY(offer.question.contains(QStringLiteral("重新启动")));
  QVERIFY(offer.modal);
  // The progress window showed the whole announced size.
  QVERIFY(!offers.received().isEmpty());
  // `total` is the size the progress window showed; the last received count equals it, so the bar
  // reached the announced size. progress() reads back null because the QPointer clears once the
  // window is destroyed.
  QCOMPARE(offers.total(), qint64(program.size()));
  QCOMPARE(offers.received().last(), qint64(program.size()));
  QVERIFY(offers.progress() == nullptr);

  QCOMPARE(TempHome::ReadBytes(executable_), std::optional<std::string>(program));
  // The replacement keeps the owner execute bit, so the restart can run it.
  QVERIFY((fs::status(executable_).permissions() & fs::perms::owner_exec) != fs::perms::none);
  // Downloaded under a name of this process's own; the older client's download is left alone.
  QCOMPARE(FreshExecutablePath(executable_),
           executable_ + ".new." + std::to_string(QCoreApplication::applicationPid()));
  QVERIFY(!fs::exists(FreshExecutablePath(executable_)));
  QCOMPARE(TempHome::ReadBytes(executable_ + ".new"), std::optional<std::string>("an older client's download"));
  QVERIFY(!fs::exists(executable_ + ".new.1"));
  QVERIFY(!fs::exists(UpdateLockPath(executable_)));
  // The way back: the previous client beside the new one, no start of the new one counted.
  QCOMPARE(TempHome::ReadBytes(executable_ + ".old"), std::optional<std::string>(kOldProgram));
  // A trial with zero starts has begun: the .old copy stays until a sign-in ends the trial.
  QCOMPARE(TrialStarts(executable_), 0);
  QVERIFY(quit_);
  // The new client was started with this run's arguments (not only for its start check).
  QTRY_VERIFY_WITH_TIMEOUT(fs::exists(marker_), 10000);
  // The --check-start run exits before writing the marker, so its content comes only from the
  // restart and holds the restart arguments.
  QCOMPARE(TempHome::ReadBytes(marker_), std::optional<std::string>("--api-url http://x\n"));

  // The new client's own update check leaves the previous one in place; its first sign-in
  // removes it.
  {
    auto next = newUpgrader();
    QSignalSpy nextFinished(next.get(), &TAutoUpgrader::updateFinished);
    OfferAnswers declined(*next, {TFormBase::mrCancel});
    QCOMPARE(runCheck(*next), int(TAutoUpgrader::coOffered));
    QTRY_COMPARE(nextFinished.size(), 1);
    QVERIFY(fs::exists(executable_ + ".old"));
    next->confirmSignIn();
  }
  // confirmSignIn removed the .old copy and the trial file and left the installed program as it
  // was.
  QVERIFY(!fs::exists(executable_ + ".old"));
  QVERIFY(!fs::exists(TrialPath(executable_)));
  QCOMPARE(TempHome::ReadBytes(executable_), std::optional<std::string>(program));
}

// Each row changes the file written at the download path before CheckFileOnDisk reads it. A
// changed byte keeps the size and gives Digest, one byte more or less gives Size, and no file at
// all gives Write.
void UpdateTest::theDownloadIsCheckedOnDisk_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<int>("failure");
  QTest::newRow("unchanged") << "none" << int(TInstallFailure::None);
  QTest::newRow("a byte changed") << "byte" << int(TInstallFailure::Digest);
  QTest::newRow("a byte added") << "added" << int(TInstallFailure::Size);
  QTest::newRow("cut short") << "cut" << int(TInstallFailure::Size);
  QTest::newRow("gone") << "gone" << int(TInstallFailure::Write);
}

// The byte at offset 150000 lies in the '#' padding after the script, so only the digest can
// notice the change.
void UpdateTest::theDownloadIsCheckedOnDisk() {
  QFETCH(QString, change);
  QFETCH(int, failure);
  const std::string program = NewProgram(marker_) + std::string(200'000, '#');
  const TUpdateFile published{program.size(), Sha256Hex(program)};
  std::string onDisk = program;
  if (change == QStringLiteral("byte")) onDisk[150'000] = '$';
  if (change == QStringLiteral("added")) onDisk += '#';
  if (change == QStringLiteral("cut")) onDisk.pop_back();
  const std::string path = FreshExecutablePath(executable_);
  if (change != QStringLiteral("gone")) TempHome::WriteBytes(path, onDisk);
  QCOMPARE(int(CheckFileOnDisk(path, published)), failure);
  std::error_code ignored;
  // Removed with an error_code so the "gone" row, which wrote nothing, does not throw.
  fs::remove(path, ignored);
}

void UpdateTest::theUpdateLockIsHeldByOneClientAtATime() {
  const std::string lockFile = UpdateLockPath(executable_);
  const QString otherProcess = QStringLiteral("exec 9>\"$0\" && flock --nonblock 9");
  TempHome::WriteBytes(executable_ + ".old", kOldProgram);
  BeginTrial(executable_);
  {
    // `first` holds the lock for this block. A second TUpdateLock in the same process and a
    // separate shell both find it held.
    const TUpdateLock first(executable_);
    QCOMPARE(first.state(), TUpdateLock::Held);
    // Another upgrader of this process and another process find it held.
    QCOMPARE(TUpdateLock(executable_).state(), TUpdateLock::HeldByOther);
    QCOMPARE(QProcess::execute(QStringLiteral("sh"), {"-c", otherProcess, QString::fromStdString(lockFile)}), 1);
    // A sign-in meanwhile leaves the way back to the update under way.
    QVERIFY(!EndTrialAfterSignIn(executable_));
    QVERIFY(fs::exists(executable_ + ".old"));
    QCOMPARE(TrialStarts(executable_), 0);
  }
  // Let go: its file is gone, and the next one holds it.
  QVERIFY(!fs::exists(lockFile));
  QCOMPARE(TUpdateLock(executable_).state(), TUpdateLock::Held);

  // Held by another process, and let go when that process is killed.
  QProcess holder;
  // The shell takes a blocking flock on descriptor 9, prints "held", then execs sleep, which
  // inherits the descriptor and keeps the lock. waitForReadyRead makes the next check run only
  // after the lock is taken.
  holder.start(QStringLiteral("sh"),
               {"-c", "exec 9>\"$0\" && flock 9 && echo held && exec sleep 60", QString::fromStdString(lockFile)});
  QVERIFY(holder.waitForReadyRead(10000));
  QCOMPARE(TUpdateLock(executable_).state(), TUpdateLock::HeldByOther);
  QVERIFY(!EndTrialAfterSignIn(executable_));
  // Killing the holder closes its descriptor, which releases the lock, so the next TUpdateLock is
  // Held and the sign-in can end the way back.
  holder.kill();
  QVERIFY(holder.waitForFinished(10000));
  QCOMPARE(TUpdateLock(executable_).state(), TUpdateLock::Held);
  QVERIFY(EndTrialAfterSignIn(executable_));
  QVERIFY(!fs::exists(executable_ + ".old"));
  QVERIFY(!fs::exists(TrialPath(executable_)));
}

// Two clients of one installation find the same newer version: while the first offers it,
// the second leaves the update to it (no offer, no box, one log line); the first installs a
// whole executable that starts.
void UpdateTest::aSecondClientLeavesTheUpdateToTheFirst() {
  // The log is scoped first so all lines of both upgraders are counted. Both upgraders install
  // into the same executable.
  const testsupport::ScopedLogFolder log;
  const std::string program = NewProgram(marker_);
  publish(Published("5.2.2.0", program), program);
  auto first = newUpgrader();
  auto second = newUpgrader();
  QSignalSpy finished(first.get(), &TAutoUpgrader::updateFinished);
  QSignalSpy secondOffered(second.get(), &TAutoUpgrader::offerShown);
  QSignalSpy secondFinished(second.get(), &TAutoUpgrader::updateFinished);
  BoxAnswers boxes;
  OfferAnswers offers(*first, {TFormBase::mrOk});
  int secondOutcome = -1;
  // whileShown runs synchronously inside OfferAnswers::read, before the first offer's answer is
  // scheduled. The second check therefore runs, with its own wait loop, while the first offer is
  // on screen.
  offers.whileShown = [&](TFormUpdate&) { secondOutcome = runCheck(*second); };
  QCOMPARE(runCheck(*first), int(TAutoUpgrader::coOffered));
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
  // The second client stands back with coLeftToOther: it shows no offer, emits no updateFinished,
  // and writes the one log line counted below.
  QCOMPARE(secondOutcome, int(TAutoUpgrader::coLeftToOther));
  QCOMPARE(finished.at(0).at(0).toInt(), int(TAutoUpgrader::uoInstalled));
  QCOMPARE(secondOffered.size(), 0);
  QCOMPARE(secondFinished.size(), 0);
  QCOMPARE(boxes.boxes().size(), 0);
  QCOMPARE(UpdateLogLines(log), 1);
  QVERIFY(LogMentions(log, "another client is updating this installation"));
  QCOMPARE(TempHome::ReadBytes(executable_), std::optional<std::string>(program));
  QCOMPARE(TempHome::ReadBytes(executable_ + ".old"), std::optional<std::string>(kOldProgram));
  QTRY_VERIFY_WITH_TIMEOUT(fs::exists(marker_), 10000);
  QVERIFY(!fs::exists(UpdateLockPath(executable_)));
}

// `answer` answers every way-back question. `askedAt` lists the starts at which a question
// appeared, and `logLines` counts the update lines written during the starts.
void UpdateTest::theWayBackLastsUntilTheFirstSignIn_data() {
  QTest::addColumn<bool>("signInAtFirstStart");
  QTest::addColumn<int>("answer");  // to the question of the way back
  QTest::addColumn<QList<int>>("askedAt");
  QTest::addColumn<bool>("wentBack");
  QTest::addColumn<int>("logLines");
  // A sign-in at the first start ends the trial, so none of the five starts asks and no lines are
  // logged.
  QTest::newRow("signed in at its first start") << true << int(TFormBase::mrOk) << QList<int>{} << false << 0;
  QTest::newRow("two starts without a sign-in, back to the previous client")
      << false << int(TFormBase::mrOk) << QList<int>{3} << true << 2;
  QTest::newRow("two starts without a sign-in, the new client kept")
      << false << int(TFormBase::mrCancel) << QList<int>{3, 5} << false << 4;
}

// The new client's starts as the start-up counts them (OfferWayBackAtStart before the window
// set), up to five, each without a sign-in unless the row signs in at the first.
void UpdateTest::theWayBackLastsUntilTheFirstSignIn() {
  // Installs the new version over a script that writes its own marker. The .old copy is thus
  // `previous`, which the way back restores and starts.
  QFETCH(bool, signInAtFirstStart);
  QFETCH(int, answer);
  QFETCH(QList<int>, askedAt);
  QFETCH(bool, wentBack);
  QFETCH(int, logLines);
  const std::string previousMarker = folder_->path() + "previous-started";
  const std::string previous = NewProgram(previousMarker);
  TempHome::WriteBytes(executable_, previous);
  const std::string program = NewProgram(marker_);
  QCOMPARE(installNewVersion(program), int(TAutoUpgrader::uoInstalled));
  const testsupport::ScopedLogFolder log;
  // Two answers cover the most questions any row sees: starts 3 and 5.
  BoxAnswers boxes({answer, answer});
  const QStringList arguments{QStringLiteral("--api-url"), QStringLiteral("http://x")};
  QList<int> asked;
  bool back = false;
  // Up to five starts, stopping as soon as one goes back. A start asked a question when the box
  // count grew during it.
  for (int start = 1; start <= 5 && !back; ++start) {
    const qsizetype shown = boxes.boxes().size();
    back = OfferWayBackAtStart(executable_, arguments);
    if (boxes.boxes().size() > shown) asked << start;
    // The upgrader lives only for this statement; confirmSignIn does what a successful sign-in at
    // this start would.
    if (signInAtFirstStart && start == 1) newUpgrader()->confirmSignIn();
  }
  QCOMPARE(asked, askedAt);
  QCOMPARE(back, wentBack);
  for (const ShownBox& box : boxes.boxes()) {
    QCOMPARE(box.text, QString::fromUtf8(kWayBackQuestion));
    QVERIFY(box.withCancel);
  }
  // Counted after the loop, so lines from every start are included, and only update lines.
  QCOMPARE(UpdateLogLines(log), logLines);
  QVERIFY(!fs::exists(UpdateLockPath(executable_)));
  if (wentBack) {
    QCOMPARE(TempHome::ReadBytes(executable_), std::optional<std::string>(previous));
    QVERIFY(!fs::exists(executable_ + ".old"));
    QVERIFY(!fs::exists(TrialPath(executable_)));
    QVERIFY(LogMentions(log, "the previous client is back"));
    // The previous client was started with this run's arguments.
    QTRY_VERIFY_WITH_TIMEOUT(fs::exists(previousMarker), 10000);
    QCOMPARE(TempHome::ReadBytes(previousMarker), std::optional<std::string>("--api-url http://x\n"));
  } else if (signInAtFirstStart) {
    // A sign-in at the first start leaves the new program with neither a way back nor a trial.
    QCOMPARE(TempHome::ReadBytes(executable_), std::optional<std::string>(program));
    QVERIFY(!fs::exists(executable_ + ".old"));
    QVERIFY(!fs::exists(TrialPath(executable_)));
  } else {
    // Declined at the third and the fifth start: the count began again with each of them.
    QCOMPARE(TempHome::ReadBytes(executable_), std::optional<std::string>(program));
    // After the declines the way back is still there, and the count stands at 1 from start 5.
    QCOMPARE(TempHome::ReadBytes(executable_ + ".old"), std::optional<std::string>(previous));
    QCOMPARE(TrialStarts(executable_), 1);
  }
}

// Starts that end normally are no failures, signed in or not: five starts the user closed (no
// network, the login window closed) ask nothing; two starts in a row that did not end
// normally ask at the third; a normal end after a failed start begins the count again.
void UpdateTest::onlyStartsThatDidNotEndNormallyCount() {
  // A trial is set up over the unchanged old executable. With five normal ends the count goes 1, 0
  // each time and no question appears.
  TempHome::WriteBytes(executable_ + ".old", kOldProgram);
  BeginTrial(executable_);
  BoxAnswers boxes({TFormBase::mrCancel, TFormBase::mrCancel});
  const QStringList arguments{QStringLiteral("--check-start")};
  for (int start = 1; start <= 5; ++start) {
    QVERIFY(!OfferWayBackAtStart(executable_, arguments));
    QCOMPARE(TrialStarts(executable_), 1);
    EndStartNormally(executable_);
    QCOMPARE(TrialStarts(executable_), 0);
  }
  QVERIFY(boxes.boxes().isEmpty());

  // A failed start (no normal end), then one that ends normally: the count is 0 again.
  QVERIFY(!OfferWayBackAtStart(executable_, arguments));
  QVERIFY(!OfferWayBackAtStart(executable_, arguments));
  QCOMPARE(TrialStarts(executable_), 2);
  EndStartNormally(executable_);
  QCOMPARE(TrialStarts(executable_), 0);
  QVERIFY(!OfferWayBackAtStart(executable_, arguments));
  QVERIFY(boxes.boxes().isEmpty());

  // Two failed starts in a row: the third asks.
  QVERIFY(!OfferWayBackAtStart(executable_, arguments));
  QCOMPARE(TrialStarts(executable_), 2);
  QVERIFY(boxes.boxes().isEmpty());
  // Declined, so OfferWayBackAtStart returns false and the executable keeps its bytes.
  QVERIFY(!OfferWayBackAtStart(executable_, arguments));  // declined
  QCOMPARE(boxes.boxes().size(), 1);
  QCOMPARE(boxes.boxes()[0].text, QString::fromUtf8(kWayBackQuestion));
  QCOMPARE(TempHome::ReadBytes(executable_), std::optional<std::string>(kOldProgram));
}

// The real client counts its starts before its window set: two that end in a crash (killed)
// before any sign-in, and the third offers the way back before it counts.
void UpdateTest::aRealClientCountsItsStartsUntilTheWayBackIsOffered() {
  // A copy of the real client runs from install/ with a trial over it. Both service URLs point at
  // a port with nothing listening. Each start is killed, so no start ends normally, just as after
  // a crash.
  const TempDir home;
  const std::string client = folder_->path() + "install/vandrel-real";
  fs::copy_file(VANDREL_CLIENT_PATH, client);
  TempHome::WriteBytes(client + ".old", kOldProgram);
  BeginTrial(client);
  // The port is only named, never opened, so every connection the client makes is refused.
  const QString unused = QStringLiteral("http://127.0.0.1:%1").arg(testsupport::UnusedPort());
  const QStringList arguments{QStringLiteral("--api-url"), unused, QStringLiteral("--update-url"), unused};
  // The XDG_STATE_HOME set by ClientEnvironment puts the client's log folder here.
  const std::string logFolder = home.path() + ".state/KorvaneVandrel";
  // Starts 1 and 2 wait until the trial count reaches the start's number. Start 3 waits for the
  // log line of the way-back question, because that start asks before it counts.
  for (int start = 1; start <= 3; ++start) {
    QProcess run;
    run.setProcessEnvironment(ClientEnvironment(home.path()));
    run.start(QString::fromStdString(client), arguments);
    QVERIFY(run.waitForStarted());
    if (start < 3)
      QTRY_COMPARE_WITH_TIMEOUT(TrialStarts(client), start, 30000);
    else
      QTRY_VERIFY_WITH_TIMEOUT(
          FolderText(logFolder).find("going back to the previous client is offered") != std::string::npos, 30000);
    run.kill();
    QVERIFY(run.waitForFinished(10000));
  }
  // Still 2: the third start was killed while its question was open, before counting. The question
  // was never answered, so the installed copy is unchanged.
  QCOMPARE(TrialStarts(client), 2);
  QCOMPARE(TempHome::ReadBytes(client + ".old"), std::optional<std::string>(kOldProgram));
  QVERIFY(TempHome::ReadBytes(client) == TempHome::ReadBytes(VANDREL_CLIENT_PATH));
}

// `accepted` is the time of a file read in an earlier check ("-": none), and `served` the time of
// the newer release ("": no time). `remembered` is what AcceptedPublication returns afterwards.
// Equal or later times are offered; earlier ones, or no time after a remembered one, are refused.
void UpdateTest::aReplayedOlderReleaseIsRefused_data() {
  QTest::addColumn<QString>("accepted");  // published by the file read first ("-": none read)
  QTest::addColumn<QString>("served");    // published by the file served next ("": no time)
  QTest::addColumn<int>("outcome");
  QTest::addColumn<QString>("remembered");
  const QString earlier = QStringLiteral("2025-03-14T09:26:53Z");
  const QString later = QStringLiteral("2025-03-15T08:00:00Z");
  // Short names for the two outcomes the rows use.
  const int offered = TAutoUpgrader::coOffered, refused = TAutoUpgrader::coRefused;
  QTest::newRow("the first with a time") << "-" << earlier << offered << earlier;
  QTest::newRow("a later one") << earlier << later << offered << later;
  QTest::newRow("the same one again") << later << later << offered << later;
  QTest::newRow("an earlier one, replayed") << later << earlier << refused << later;
  QTest::newRow("one second earlier") << "2025-03-14T09:26:54Z" << earlier << refused << "2025-03-14T09:26:54Z";
  QTest::newRow("none with a time yet, one without") << "-"
                                                     << "" << offered << "";
  QTest::newRow("one without a time after one with") << earlier << "" << refused << earlier;
  // A file "published" in 2099 is read, but its time is not remembered: the real releases
  // after it are not refused as replays.
  QTest::newRow("one from 2099, then a real one") << "2099-01-01T00:00:00Z" << later << offered << later;
}

// A time beyond the clock plus a day that an older client remembered holds back no more than
// the clock plus a day: a release published now is offered.
void UpdateTest::aRememberedFutureTimeHoldsNothingBack() {
  // Writes a far-future time straight into the settings, as an older client could have.
  // AcceptedPublication then reports no more than LatestBelievablePublication, the clock plus a
  // day.
  TIniFile(SettingsFilePath()).WriteString(kSectionUpdate, "published", "2099-01-01T00:00:00Z");
  QCOMPARE(AcceptedPublication(), LatestBelievablePublication());
  const std::string program = NewProgram(marker_);
  TUpdateInfo newer = Published("5.2.2.0", program);
  newer.published = LatestBelievablePublication();
  // Lowers the year at the front of the limit by one, so the release is a year older than the
  // clamped remembered time. This relies on the text starting with a four-digit year.
  newer.published.replace(0, 4, std::to_string(std::stoi(newer.published.substr(0, 4)) - 1));
  publish(newer, program);
  auto upgrader = newUpgrader();
  OfferAnswers offers(*upgrader, {TFormBase::mrCancel});
  // Refused as a replay, because it is earlier than the clamped time, not the far-future one.
  QCOMPARE(runCheck(*upgrader), int(TAutoUpgrader::coRefused));
  // A minute past the clock plus a day: the limit moves on with the clock while the check runs.
  const std::time_t justPastTheLimit = std::chrono::system_clock::to_time_t(
      std::chrono::system_clock::now() + std::chrono::hours(24) + std::chrono::minutes(1));
  // The format gives 20 characters plus the terminator, within 32 bytes.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&justPastTheLimit));
  newer.published = text;
  publish(newer, program);
  // A time a minute beyond the clock plus a day at the moment it was written is not held back.
  QCOMPARE(runCheck(*upgrader), int(TAutoUpgrader::coOffered));
}

// The file read first offers nothing (this client's own version), yet its time is remembered:
// a replay of an older newer-version file cannot hold the client back either.
void UpdateTest::aReplayedOlderReleaseIsRefused() {
  // With an `accepted` time, this version's own release is read first. It offers nothing
  // (coNoNewerVersion), but its time is remembered, and the newer release is judged against it.
  QFETCH(QString, accepted);
  QFETCH(QString, served);
  QFETCH(int, outcome);
  QFETCH(QString, remembered);
  const std::string program = NewProgram(marker_);
  if (accepted != QStringLiteral("-")) {
    TUpdateInfo own = InfoOfThisVersion();
    own.published = accepted.toStdString();
    publish(own, std::nullopt);
    auto reader = newUpgrader();
    QCOMPARE(runCheck(*reader), int(TAutoUpgrader::coNoNewerVersion));
  }
  TUpdateInfo newer = Published("5.2.2.0", program);
  newer.published = served.toStdString();
  publish(newer, program);
  // Scoped after the first check, so only lines from the second check are counted.
  const testsupport::ScopedLogFolder log;
  auto upgrader = newUpgrader();
  QSignalSpy offered(upgrader.get(), &TAutoUpgrader::offerShown);
  QSignalSpy declined(upgrader.get(), &TAutoUpgrader::updateFinished);
  OfferAnswers offers(*upgrader, {TFormBase::mrCancel});
  QCOMPARE(runCheck(*upgrader), outcome);
  // OfferAnswers cancels the offer, so an offered release ends in exactly one updateFinished and a
  // refused one in none.
  const int shown = outcome == TAutoUpgrader::coOffered ? 1 : 0;
  QTRY_COMPARE(declined.size(), shown);
  QCOMPARE(offered.size(), shown);
  QCOMPARE(QString::fromStdString(AcceptedPublication()), remembered);
  // Only a refusal writes a line, and it names the replay.
  const bool replay = outcome == TAutoUpgrader::coRefused;
  QCOMPARE(UpdateLogLines(log), replay ? 1 : 0);
  QCOMPARE(LogMentions(log, "a replayed release is refused"), replay);
  verifyInstalledUnchanged();
}

// `server` selects what answers. "service" serves the published file; "nothing published" writes
// nothing, so the folder init emptied serves nothing; "unreachable" points at a closed port. A
// release whose file list lacks this client's file is not newer for it.
void UpdateTest::nothingNewerIsNotOffered_data() {
  QTest::addColumn<QString>("version");
  QTest::addColumn<bool>("withFile");
  QTest::addColumn<QString>("server");  // "service", "nothing published", "unreachable"
  QTest::addColumn<int>("outcome");
  QTest::addColumn<int>("logLines");
  QTest::newRow("this version") << QString::fromUtf8(kVersionText) << true << "service"
                                << int(TAutoUpgrader::coNoNewerVersion) << 0;
  QTest::newRow("an older version by number")
      << "5.2.1.9" << true << "service" << int(TAutoUpgrader::coNoNewerVersion) << 0;
  QTest::newRow("newer, but not for this client's file")
      << "5.3.0.0" << false << "service" << int(TAutoUpgrader::coNoNewerVersion) << 0;
  QTest::newRow("no information file") << "" << false << "nothing published" << int(TAutoUpgrader::coUnreachable) << 1;
  QTest::newRow("an unreachable server") << "5.3.0.0" << true << "unreachable" << int(TAutoUpgrader::coUnreachable)
                                         << 1;
}

void UpdateTest::nothingNewerIsNotOffered() {
  QFETCH(QString, version);
  QFETCH(bool, withFile);
  QFETCH(QString, server);
  QFETCH(int, outcome);
  QFETCH(int, logLines);
  const testsupport::ScopedLogFolder log;
  // For "this version", the version and notes are taken from InfoOfThisVersion so the served file
  // matches this build's own release.
  if (server != QStringLiteral("nothing published")) {
    TUpdateInfo info = Published(version.toStdString(), NewProgram(marker_));
    if (!withFile) info.files.clear();
    if (version == QString::fromUtf8(kVersionText)) {
      // Exactly what this version publishes for itself.
      const TUpdateInfo own = InfoOfThisVersion();
      info.version = own.version;
      info.notes = own.notes;
    }
    publish(info, NewProgram(marker_));
  }
  if (server == QStringLiteral("unreachable"))
    Korvane::SetUpdateBaseUrl("http://127.0.0.1:" + std::to_string(testsupport::UnusedPort()));
  auto upgrader = newUpgrader();
  QSignalSpy finished(upgrader.get(), &TAutoUpgrader::updateFinished);
  QSignalSpy offered(upgrader.get(), &TAutoUpgrader::offerShown);
  BoxAnswers boxes;
  QCOMPARE(runCheck(*upgrader), outcome);
  // A short wait lets any late box, offer or finish signal arrive before the slot asserts that
  // none did.
  QTest::qWait(50);
  QCOMPARE(boxes.boxes().size(), 0);
  QCOMPARE(offered.size(), 0);
  QCOMPARE(finished.size(), 0);
  QCOMPARE(UpdateLogLines(log), logLines);
  QCOMPARE(TempHome::ReadBytes(executable_), std::optional<std::string>(kOldProgram));
  QVERIFY(!quit_);
}

// Each row pairs an information text with a signature ("-": no .sig file). Every row must be
// refused. `raw` is the signature with the top bit of its first byte flipped.
void UpdateTest::anUntrustedInformationFileIsIgnoredAndLogged_data() {
  const std::string program = NewProgram(marker_);
  const std::string text = FormatUpdateInfo(Published("5.2.2.0", program));
  const std::string signature = SignatureFile(text);
  QByteArray raw = QByteArray::fromBase64(QByteArray::fromStdString(signature));
  raw[0] = static_cast<char>(raw[0] ^ 0x80);
  // The same release announcing another file of the same size: a tampered information file.
  std::string tampered = text;
  // 7 is the length of "sha256=", so this is the first digit of the announced digest.
  const std::size_t digestAt = tampered.find("sha256=") + 7;
  // Swapping between '0' and '1' changes the digit whatever it was. The release then announces
  // another file of the same size under the original signature.
  tampered[digestAt] = tampered[digestAt] == '0' ? '1' : '0';
  // Replaces everything before the first file section with a header whose notes are not UTF-8,
  // keeps the file section, and signs the result validly. The refusal must come from reading, not
  // from the signature.
  const std::string notUtf8 = "[update]\nversion=5.2.2.0\nnotes=\xB3\xB5\n" + text.substr(text.find("\n["));
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QByteArray>("signature");  // "-": none published
  const auto row = [](const char* name, const std::string& text, const std::string& signature) {
    QTest::newRow(name) << QByteArray::fromStdString(text) << QByteArray::fromStdString(signature);
  };
  row("unsigned", text, "-");
  row("a changed byte in the information file", tampered, signature);
  row("a changed byte in the signature", text, raw.toBase64().toStdString());
  // A valid development-key signature, but of a different release text.
  row("the signature of another file", text, SignatureFile(FormatUpdateInfo(Published("5.2.2.1", program))));
  row("signed with another key", text, SignatureFile(text, OtherKey()));
  row("an empty signature", text, "");
  row("signed, but notes that are not UTF-8", notUtf8, SignatureFile(notUtf8));
  // Replaces the lines before the version with a format-2 header and signs that text. A valid
  // signature does not rescue a format the client cannot read.
  row("signed, but of a later format", "[update]\nformat=2\n" + text.substr(text.find("version")),
      SignatureFile("[update]\nformat=2\n" + text.substr(text.find("version"))));
}

// "-" publishes no .sig file, while an empty column writes an empty one. Either way the check is
// refused silently with one log line and leaves the installation as it was.
void UpdateTest::anUntrustedInformationFileIsIgnoredAndLogged() {
  QFETCH(QByteArray, text);
  QFETCH(QByteArray, signature);
  const testsupport::ScopedLogFolder log;
  const std::string program = NewProgram(marker_);
  publishText(text.toStdString(), signature == "-" ? std::nullopt : std::optional<std::string>(signature.toStdString()),
              program);
  auto upgrader = newUpgrader();
  QSignalSpy finished(upgrader.get(), &TAutoUpgrader::updateFinished);
  QSignalSpy offered(upgrader.get(), &TAutoUpgrader::offerShown);
  BoxAnswers boxes;
  QCOMPARE(runCheck(*upgrader), int(TAutoUpgrader::coRefused));
  QTest::qWait(50);
  QCOMPARE(offered.size(), 0);
  QCOMPARE(boxes.boxes().size(), 0);
  QCOMPARE(finished.size(), 0);
  QCOMPARE(UpdateLogLines(log), 1);
  verifyInstalledUnchanged();
}

// A cancelled offer ends with uoDeclined, the offer window destroyed and no box.
void UpdateTest::aDeclinedOfferChangesNothing() {
  const std::string program = NewProgram(marker_);
  publish(Published("5.2.2.0", program), program);
  auto upgrader = newUpgrader();
  QSignalSpy finished(upgrader.get(), &TAutoUpgrader::updateFinished);
  OfferAnswers offers(*upgrader, {TFormBase::mrCancel});
  BoxAnswers boxes;
  QCOMPARE(runCheck(*upgrader), int(TAutoUpgrader::coOffered));
  QTRY_COMPARE(finished.size(), 1);
  QCOMPARE(finished.at(0).at(0).toInt(), int(TAutoUpgrader::uoDeclined));
  QCOMPARE(offers.offers().size(), 1);
  QCOMPARE(boxes.boxes().size(), 0);
  QVERIFY(upgrader->offerWindow() == nullptr);
  verifyInstalledUnchanged();
}

// `reason` is the first part of the failure box's text. The slot appends the fixed tail that every
// failure box shares.
void UpdateTest::aDownloadThatDoesNotMatchIsRefused_data() {
  QTest::addColumn<QString>("fault");
  QTest::addColumn<QString>("reason");
  QTest::newRow("another digest") << "digest"
                                  << "升级文件校验失败!";
  QTest::newRow("a changed byte in the executable") << "changed"
                                                    << "升级文件校验失败!";
  QTest::newRow("a partial file") << "partial"
                                  << "升级文件不完整!";
  QTest::newRow("a longer file") << "longer"
                                 << "升级文件不完整!";
  QTest::newRow("no file on the server") << "missing"
                                         << "升级文件下载失败!";
  QTest::newRow("the new file cannot be written") << "unwritable"
                                                  << "无法替换程序文件!";
  QTest::newRow("the previous file cannot be kept") << "no way back"
                                                    << "无法替换程序文件!";
  QTest::newRow("a full disk") << "full"
                               << "磁盘空间不足,无法保存升级文件!";
  QTest::newRow("the start check fails") << "start check"
                                         << "新版本无法正常启动!";
  // Changed on disk after its download, here by its own start check.
  QTest::newRow("the file grows after its download") << "grows"
                                                     << "升级文件不完整!";
  QTest::newRow("a byte of the file changes after its download") << "altered"
                                                                 << "升级文件校验失败!";
  QTest::newRow("the new client cannot be started") << "not started"
                                                    << "新版本未能启动,已恢复原来的版本!";
}

// The program variants misbehave during their own --check-start run, where $0 is the downloaded
// file. "grows" appends a line end, "altered" overwrites byte 12 in place without changing the
// size, "not started" removes its execute bit so only the later real start fails, and "start
// check" exits with 3.
void UpdateTest::aDownloadThatDoesNotMatchIsRefused() {
  QFETCH(QString, fault);
  QFETCH(QString, reason);
  const testsupport::ScopedLogFolder log;
  std::string program = NewProgram(marker_);
  if (fault == QStringLiteral("start check")) program = NewProgram(marker_, "exit 3");
  if (fault == QStringLiteral("grows")) program = NewProgram(marker_, "echo >> \"$0\"; exit 0");
  if (fault == QStringLiteral("altered"))
    program = NewProgram(marker_, "printf X | dd of=\"$0\" bs=1 seek=12 conv=notrunc 2>/dev/null; exit 0");
  // Passes its check, then can no longer be started.
  if (fault == QStringLiteral("not started")) program = NewProgram(marker_, "chmod -x \"$0\"; exit 0");
  // 64 KiB of padding makes the download larger than the 16 KiB limit the "full" row sets.
  if (fault == QStringLiteral("full")) program += std::string(64 * 1024, '#');
  TUpdateInfo info = Published("5.2.2.0", program);
  std::optional<std::string> served = program;
  if (fault == QStringLiteral("digest")) info.files[UpdateFileName()].sha256 = Sha256Hex("other");
  // Flips bit 0x20 of the middle byte of the served copy, so it keeps the announced size but not
  // the digest.
  if (fault == QStringLiteral("changed")) (*served)[served->size() / 2] ^= 0x20;
  if (fault == QStringLiteral("partial")) served = program.substr(0, program.size() / 2);
  if (fault == QStringLiteral("longer")) served = program + "\n";
  if (fault == QStringLiteral("missing")) served.reset();
  publish(info, served);
  auto upgrader = newUpgrader();
  // A folder where the new file, or the previous one, would be written beside the executable.
  const std::string fresh = FreshExecutablePath(executable_);
  // A directory with a child where the download or the .old copy would be written: the file cannot
  // be created or renamed there, and the directory survives the failed update.
  if (fault == QStringLiteral("unwritable")) fs::create_directories(fresh + "/inside");
  if (fault == QStringLiteral("no way back")) fs::create_directories(executable_ + ".old/inside");
  QSignalSpy finished(upgrader.get(), &TAutoUpgrader::updateFinished);
  OfferAnswers offers(*upgrader, {TFormBase::mrOk});
  // Answers the one failure box with OK so the upgrader can finish.
  BoxAnswers boxes({TFormBase::mrOk});
  QCOMPARE(runCheck(*upgrader), int(TAutoUpgrader::coOffered));
  {
    // The file size limit is made only for the "full" row and lasts only while waiting for the
    // outcome. It is lifted before the slot reads or writes files itself.
    const std::optional<FileSizeLimit> full =
        fault == QStringLiteral("full") ? std::optional<FileSizeLimit>(std::in_place, 16 * 1024) : std::nullopt;
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
  }
  QCOMPARE(finished.at(0).at(0).toInt(), int(TAutoUpgrader::uoFailed));
  QCOMPARE(boxes.boxes().size(), 1);
  QCOMPARE(boxes.boxes()[0].caption, QStringLiteral("提示"));
  QCOMPARE(boxes.boxes()[0].text, reason + QStringLiteral("\r\n\r\n当前版本保持不变\r\n"
                                                          "请稍后再试或者联系客服协助解决!"));
  QCOMPARE(UpdateLogLines(log), 1);
  QCOMPARE(TempHome::ReadBytes(executable_), std::optional<std::string>(kOldProgram));
  QVERIFY(!quit_);
  // Gives a wrongly started client time to write the marker before checking that it does not
  // exist.
  QTest::qWait(100);
  QVERIFY(!fs::exists(marker_));
  // The directory placed at the download path must still be there; in every other row nothing may
  // be left at that path.
  if (fault == QStringLiteral("unwritable")) {
    QVERIFY(fs::exists(fresh + "/inside"));
  } else {
    QVERIFY(!fs::exists(fresh));
  }
  QVERIFY(!fs::exists(UpdateLockPath(executable_)));
  QVERIFY(!fs::exists(TrialPath(executable_)));
  if (fault == QStringLiteral("no way back"))
    QVERIFY(fs::exists(executable_ + ".old/inside"));
  else
    QVERIFY(!fs::exists(executable_ + ".old"));
}

// An installation this user cannot write (a per-machine one, for a user without administrator
// rights) is offered nothing: the offer could only end in a failure box, at every start. One
// log line says why.
void UpdateTest::aReadOnlyInstallationIsNotOffered() {
  // The upgrader is made before the folder becomes read-only. The ReadOnlyFolder sits in an
  // optional so it can be ended in the middle of the slot; on machines where neither way works,
  // the slot is skipped.
  const testsupport::ScopedLogFolder log;
  const std::string program = NewProgram(marker_);
  publish(Published("5.2.2.0", program), program);
  auto upgrader = newUpgrader();
  std::optional<ReadOnlyFolder> readOnly(std::in_place, folder_->path() + "install");
  if (!readOnly->made) QSKIP("no read-only folder can be made here");
  QSignalSpy offered(upgrader.get(), &TAutoUpgrader::offerShown);
  BoxAnswers boxes;
  // No offer and no box. The outcome says the installation cannot be written, and one log line
  // gives the reason.
  QCOMPARE(runCheck(*upgrader), int(TAutoUpgrader::coNotInstallable));
  QTest::qWait(100);
  // Lifted before the final check, which needs a writable folder to make its offer.
  readOnly.reset();
  QCOMPARE(offered.size(), 0);
  QVERIFY(boxes.boxes().isEmpty());
  QCOMPARE(UpdateLogLines(log), 1);
  verifyInstalledUnchanged();
  // Once the folder can be written, the same release is offered.
  OfferAnswers offers(*upgrader, {TFormBase::mrCancel});
  QCOMPARE(runCheck(*upgrader), int(TAutoUpgrader::coOffered));
}

// ---- The start check of the real client ------------------------------------------------

void UpdateTest::theClientPassesItsOwnStartCheckWithoutAWindow() {
  // The real client runs with --check-start in a fresh home. It must end by itself with code 0,
  // with no desktop, state or settings folder created under the home ClientEnvironment gave it.
  const TempDir home;
  QProcess client;
  client.setProcessEnvironment(ClientEnvironment(home.path()));
  client.start(QStringLiteral(VANDREL_CLIENT_PATH), {QStringLiteral("--check-start")});
  // It ends by itself: no message loop runs.
  QVERIFY(client.waitForFinished(30000));
  QCOMPARE(client.exitStatus(), QProcess::NormalExit);
  QCOMPARE(client.exitCode(), 0);
  // No window set was made: no desktop shortcut, no log folder, no settings.
  QVERIFY(!fs::exists(home.path() + "Desktop"));
  QVERIFY(!fs::exists(home.path() + ".state"));
  QVERIFY(!fs::exists(home.path() + ".config/KorvaneVandrel"));
}

// Publishes the real client binary itself as the release. The restart arguments are --check-start,
// so the restarted client only checks and exits. The longer timeout allows for the larger
// download.
void UpdateTest::aRealClientPassesTheStartCheckAndIsInstalled() {
  const auto client = TempHome::ReadBytes(VANDREL_CLIENT_PATH);
  QVERIFY(client.has_value());
  publish(Published("5.2.2.0", *client), *client);
  auto upgrader = newUpgrader();
  QSignalSpy finished(upgrader.get(), &TAutoUpgrader::updateFinished);
  OfferAnswers offers(*upgrader, {TFormBase::mrOk});
  BoxAnswers boxes;
  // The new client is started once more after its installation: it only checks again.
  upgrader->setRestartArguments({QStringLiteral("--check-start")});
  QCOMPARE(runCheck(*upgrader), int(TAutoUpgrader::coOffered));
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
  QCOMPARE(finished.at(0).at(0).toInt(), int(TAutoUpgrader::uoInstalled));
  QCOMPARE(boxes.boxes().size(), 0);
  // The progress reached the real client's full size, and the installed file is byte for byte the
  // published client.
  QCOMPARE(offers.received().last(), qint64(client->size()));
  QVERIFY(TempHome::ReadBytes(executable_) == client);
  QVERIFY(quit_);
}

// ---- The login window ------------------------------------------------------------------

void UpdateTest::theCheckWaitsTenSecondsAfterTheLoginWindowIsCreated() {
  // The real delay is set only while the login window is constructed, since its upgrader takes the
  // delay then. The short delay returns right after for the later slots.
  const std::string program = NewProgram(marker_);
  publish(Published("5.2.2.0", program), program);
  TAutoUpgrader::SetCheckDelay(TAutoUpgrader::kCheckDelay);
  TFormLogin login;
  TAutoUpgrader::SetCheckDelay(kShortDelay);
  QSignalSpy checked(login.auAutoUpgrader, &TAutoUpgrader::checkFinished);
  QVERIFY(login.auAutoUpgrader->checkPending());
  const auto remaining = login.auAutoUpgrader->remainingDelay();
  // Between nine seconds and the full delay: time has passed since the window was made, but far
  // less than a second.
  QVERIFY2(remaining > std::chrono::milliseconds(9000) && remaining <= TAutoUpgrader::kCheckDelay,
           qPrintable(QString::number(remaining.count())));
  // 300 ms later no check has run and the check is still pending.
  QTest::qWait(300);
  QCOMPARE(checked.size(), 0);
  QVERIFY(login.auAutoUpgrader->checkPending());
}

// The login window runs its check with the short delay, and its upgrader targets this test
// program's own path. The offer is therefore declined so the program is never replaced; the slot
// checks that the offer appears, in its own window, without a box.
void UpdateTest::theLoginWindowChecksWhenItIsCreated() {
  const std::string program = NewProgram(marker_);
  publish(Published("5.2.2.0", program), program);
  TFormLogin login;
  QCOMPARE(login.auAutoUpgrader->executable(), platform::ExecutablePath());
  // The login window's upgrader would replace this test program: the offer is declined.
  OfferAnswers offers(*login.auAutoUpgrader, {TFormBase::mrCancel});
  BoxAnswers boxes;
  QSignalSpy finished(login.auAutoUpgrader, &TAutoUpgrader::updateFinished);
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
  QCOMPARE(finished.at(0).at(0).toInt(), int(TAutoUpgrader::uoDeclined));
  QCOMPARE(offers.offers().size(), 1);
  QCOMPARE(offers.offers()[0].caption, QStringLiteral("软件更新"));
  QCOMPARE(boxes.boxes().size(), 0);
}

VANDREL_QTEST_MAIN(UpdateTest)
#include "Update_test.moc"
