// The update's windows in the client: the offer waits while another box shows (the automatic
// sign-in's failure box) and appears afterwards; after sign-in it comes over the fleet window,
// and the restart closes the client through its normal close path; the progress window follows
// the download to the announced size; cancel, a server that stops sending, a download longer
// than announced. Against a scripted update server and the development service.
#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <memory>

#include "BoxAnswers.h"
#include "FleetTestSupport.h"
#include "Korvane/Deployment.h"
#include "Korvane/HttpClient.h"
#include "LoginTestSupport.h"
#include "QtTestMain.h"
#include "UpdateServer.h"
#include "UpdateSigning.h"
#include "UpdateTestSupport.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "support/DevServiceProcess.h"
#include "support/TempDir.h"
#include "uLogger/uLogger.h"
#include "windows/auxiliary/UpdateLock.h"
#include "windows/auxiliary/UpdateRestart.h"
#include "windows/auxiliary/UpdateTrial.h"
#include "windows/editor/TFormInput.h"
#include "windows/login/TFormLogin.h"

namespace fs = std::filesystem;
using testsupport::TempHome;
using namespace updatetest;

namespace {

constexpr std::chrono::milliseconds kShortDelay{50};

const QString kFailureEnd = QStringLiteral("\r\n\r\n当前版本保持不变\r\n请稍后再试或者联系客服协助解决!");

}  // namespace

class UpdateWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();
  void theOfferWaitsForTheSignInFailureBox();
  void afterSignInTheOfferComesOverTheFleetWindowAndTheRestartClosesIt();
  void theProgressWindowFollowsTheDownloadAndCancelLeavesAllAsItWas();
  void aServerThatStopsSendingEndsInTheReadTimeOut();
  void aDownloadLongerThanAnnouncedEndsAtTheAnnouncedSize();
  void theFirstSignInEndsTheWayBack();

 private:
  std::unique_ptr<TAutoUpgrader> newUpgrader();
  // Publishes a signed release of `program` (the executable served as `served` when given).
  void publish(const std::string& program, const std::optional<std::string>& served = {});
  void verifyInstalledUnchanged();

  std::unique_ptr<TempDir> folder_;
  std::unique_ptr<UpdateServer> server_;
  std::string executable_;
  std::string marker_;
  bool quit_ = false;
};

void UpdateWindowsTest::initTestCase() {
  TAutoUpgrader::SetCheckDelay(kShortDelay);
  folder_ = std::make_unique<TempDir>();
  executable_ = folder_->path() + "vandrel";
  marker_ = folder_->path() + "started";
}

void UpdateWindowsTest::init() {
  server_ = std::make_unique<UpdateServer>();
  Korvane::SetUpdateBaseUrl(server_->baseUrl());
  for (const auto& entry : fs::directory_iterator(folder_->path())) fs::remove_all(entry.path());
  TempHome::WriteBytes(executable_, kOldProgram);
  fs::permissions(executable_, fs::perms::owner_all);
  quit_ = false;
}

void UpdateWindowsTest::cleanup() {
  server_.reset();
  FormMsg = nullptr;
}

void UpdateWindowsTest::cleanupTestCase() { TAutoUpgrader::SetCheckDelay(TAutoUpgrader::kCheckDelay); }

std::unique_ptr<TAutoUpgrader> UpdateWindowsTest::newUpgrader() {
  auto upgrader = std::make_unique<TAutoUpgrader>();
  upgrader->setExecutable(executable_);
  upgrader->setRestartArguments({QStringLiteral("--restarted")});
  upgrader->setQuit([this] { quit_ = true; });
  return upgrader;
}

void UpdateWindowsTest::publish(const std::string& program, const std::optional<std::string>& served) {
  const std::string text = FormatUpdateInfo(Published("5.2.2.0", program));
  server_->put("vandrel.inf", text);
  server_->put("vandrel.inf.sig", SignatureFile(text));
  server_->put(UpdateFileName(), served.value_or(program));
}

void UpdateWindowsTest::verifyInstalledUnchanged() {
  QCOMPARE(TempHome::ReadBytes(executable_), std::optional<std::string>(kOldProgram));
  QVERIFY(!fs::exists(FreshExecutablePath(executable_)));
  QVERIFY(!fs::exists(executable_ + ".old"));
  QVERIFY(!fs::exists(UpdateLockPath(executable_)));
  QVERIFY(!quit_);
  QVERIFY(!fs::exists(marker_));
}

// The automatic sign-in fails at start and its box is on screen when the check finds a newer
// version: the offer waits until the box has been answered, then appears; nothing is dropped.
void UpdateWindowsTest::theOfferWaitsForTheSignInFailureBox() {
  TFormMsg box;
  FormMsg = &box;
  const testsupport::DevServiceProcess service;
  Korvane::SetApiBaseUrl(service.baseUrl());
  logintest::WriteSettings(
      "[KORVANE]\r\nuser=demo\r\npassword=wrong\r\nremember=1\r\n"
      "autologin=1\r\n");
  publish(NewProgram(marker_));
  // The information file is sent only once the failure box shows.
  server_->holdRequests("vandrel.inf");

  TFormLogin login;
  FormLogin = &login;
  const auto forget = qScopeGuard([] { FormLogin = nullptr; });
  login.auAutoUpgrader->setExecutable(executable_);
  login.auAutoUpgrader->setQuit([this] { quit_ = true; });
  QSignalSpy checked(login.auAutoUpgrader, &TAutoUpgrader::checkFinished);
  QSignalSpy finished(login.auAutoUpgrader, &TAutoUpgrader::updateFinished);
  OfferAnswers offers(*login.auAutoUpgrader, {TFormBase::mrCancel});
  QStringList seen;
  QString boxText;
  bool offerWhileBox = true;
  QElapsedTimer sinceCheck;
  QTimer watcher;
  // Runs inside the box's own loop: reads the box, lets the check run, answers the box well
  // after the check found the newer version.
  connect(&watcher, &QTimer::timeout, this, [&] {
    if (box.isVisible() && seen.isEmpty()) {
      seen << QStringLiteral("box");
      boxText = box.Label1->text();
      server_->release();
    }
    if (box.isVisible() && !checked.isEmpty() && !sinceCheck.isValid()) sinceCheck.start();
    if (box.isVisible() && sinceCheck.isValid() && sinceCheck.elapsed() > 1000) {
      offerWhileBox = login.auAutoUpgrader->offerWindow() != nullptr;
      box.btn_ok->click();
    }
  });
  connect(login.auAutoUpgrader, &TAutoUpgrader::offerShown, this, [&] { seen << QStringLiteral("offer"); });
  watcher.start(5);
  login.show();
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
  watcher.stop();

  QCOMPARE(seen, QStringList({QStringLiteral("box"), QStringLiteral("offer")}));
  QVERIFY2(boxText.endsWith(QStringLiteral("[代码:602]")), qPrintable(boxText));
  QCOMPARE(checked.at(0).at(0).toInt(), int(TAutoUpgrader::coOffered));
  QVERIFY(!offerWhileBox);
  QCOMPARE(offers.offers().size(), 1);
  QVERIFY(!offers.offers()[0].otherBoxShowing);
  // Before sign-in the offer belongs to the login window, in its middle.
  QCOMPARE(offers.offers()[0].over, static_cast<QWidget*>(&login));
  QCOMPARE(finished.at(0).at(0).toInt(), int(TAutoUpgrader::uoDeclined));
  QVERIFY(login.isVisible());
  verifyInstalledUnchanged();
}

// Signed in, with a vehicle editor open: the offer comes over the fleet window; after the
// installation the client closes as the user would close it, without the exit question: the
// editor closes, the fleet window's close handler stops its work and frees the logger.
void UpdateWindowsTest::afterSignInTheOfferComesOverTheFleetWindowAndTheRestartClosesIt() {
  fleettest::FleetFixture fixture;
  fleettest::TRecordingFormMain& window = fixture.show();
  QVERIFY(fixture.waitUntilIdle());
  window.realEditor = true;
  window.btn_newClick();
  QPointer<TFormInput> editor;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* input = qobject_cast<TFormInput*>(top); input != nullptr && input->isVisible()) editor = input;
  QVERIFY(editor != nullptr);
  CreateLogger();
  QVERIFY(Logger != nullptr);

  publish(NewProgram(marker_));
  auto upgrader = newUpgrader();
  upgrader->setQuit(CloseClientForRestart);
  QSignalSpy finished(upgrader.get(), &TAutoUpgrader::updateFinished);
  OfferAnswers offers(*upgrader, {TFormBase::mrOk});
  upgrader->CheckUpdate();
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
  QCOMPARE(finished.at(0).at(0).toInt(), int(TAutoUpgrader::uoInstalled));

  QCOMPARE(offers.offers().size(), 1);
  QCOMPARE(offers.offers()[0].over, static_cast<QWidget*>(&window));
  QCOMPARE(offers.offers()[0].centre, window.frameGeometry().center());
  // Closed through the normal path, and nothing asked.
  QTRY_VERIFY(editor == nullptr || !editor->isVisible());
  QVERIFY(!window.isVisible());
  QVERIFY(Logger == nullptr);
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(0));
  QTRY_VERIFY_WITH_TIMEOUT(fs::exists(marker_), 10000);
  QCOMPARE(TempHome::ReadBytes(marker_), std::optional<std::string>("--restarted\n"));
}

void UpdateWindowsTest::theProgressWindowFollowsTheDownloadAndCancelLeavesAllAsItWas() {
  TFormMsg box;
  FormMsg = &box;
  BoxAnswers boxes;
  std::string program = NewProgram(marker_);
  program.resize(100 * 1024, '#');
  publish(program);
  server_->stallAfter(UpdateFileName(), program.size() / 2);
  auto upgrader = newUpgrader();
  QSignalSpy finished(upgrader.get(), &TAutoUpgrader::updateFinished);
  OfferAnswers offers(*upgrader, {TFormBase::mrOk});
  upgrader->CheckUpdate();
  QTRY_VERIFY_WITH_TIMEOUT(offers.progress() != nullptr, 10000);
  TFormUpdateProgress* progress = offers.progress();
  QVERIFY(progress->isVisible());
  QVERIFY(progress->isModal());
  QCOMPARE(progress->Label_title->text(), QStringLiteral("软件更新"));
  QCOMPARE(progress->lb_action->text(), QStringLiteral("正在下载新版本 v5.2.2.0 ..."));
  QTRY_COMPARE_WITH_TIMEOUT(progress->received(), std::uint64_t(program.size() / 2), 10000);
  QCOMPARE(progress->total(), std::uint64_t(program.size()));
  QCOMPARE(progress->bar->value(), 500);
  QCOMPARE(progress->lb_bytes->text(), QStringLiteral("已下载 50.0 KB / 100.0 KB"));
  QCOMPARE(server_->stalled(), 1);
  QVERIFY(fs::exists(FreshExecutablePath(executable_)));
  // The update holds the installation while it downloads.
  QCOMPARE(TUpdateLock(executable_).state(), TUpdateLock::HeldByOther);

  progress->btn_cancel->click();
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
  QCOMPARE(finished.at(0).at(0).toInt(), int(TAutoUpgrader::uoCancelled));
  QVERIFY(offers.progress() == nullptr);
  QVERIFY(upgrader->progressWindow() == nullptr);
  QTest::qWait(50);
  QCOMPARE(boxes.boxes().size(), 0);
  verifyInstalledUnchanged();
}

void UpdateWindowsTest::aServerThatStopsSendingEndsInTheReadTimeOut() {
  TFormMsg box;
  FormMsg = &box;
  BoxAnswers boxes;
  const Korvane::Http::Timeouts timeouts = Korvane::Http::GetTimeouts();
  Korvane::Http::SetTimeouts({timeouts.connect, std::chrono::milliseconds(1000)});
  const std::string program = NewProgram(marker_) + std::string(50'000, '#');
  publish(program);
  server_->stallAfter(UpdateFileName(), 1000);
  auto upgrader = newUpgrader();
  QSignalSpy finished(upgrader.get(), &TAutoUpgrader::updateFinished);
  OfferAnswers offers(*upgrader, {TFormBase::mrOk});
  upgrader->CheckUpdate();
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
  Korvane::Http::SetTimeouts(timeouts);
  QCOMPARE(finished.at(0).at(0).toInt(), int(TAutoUpgrader::uoFailed));
  QCOMPARE(offers.received().last(), qint64(1000));
  QCOMPARE(boxes.boxes().size(), 1);
  QCOMPARE(boxes.boxes()[0].text, QStringLiteral("升级文件下载超时!") + kFailureEnd);
  verifyInstalledUnchanged();
}

void UpdateWindowsTest::aDownloadLongerThanAnnouncedEndsAtTheAnnouncedSize() {
  TFormMsg box;
  FormMsg = &box;
  BoxAnswers boxes;
  const std::string program = NewProgram(marker_);
  // Announced as the program, served with a megabyte more; the excess never reaches the disk.
  publish(program, program + std::string(1 << 20, '#'));
  auto upgrader = newUpgrader();
  QSignalSpy finished(upgrader.get(), &TAutoUpgrader::updateFinished);
  OfferAnswers offers(*upgrader, {TFormBase::mrOk});
  upgrader->CheckUpdate();
  QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
  QCOMPARE(finished.at(0).at(0).toInt(), int(TAutoUpgrader::uoFailed));
  for (const qint64 received : offers.received()) QVERIFY(received <= qint64(program.size()));
  QCOMPARE(boxes.boxes().size(), 1);
  QCOMPARE(boxes.boxes()[0].text, QStringLiteral("升级文件不完整!") + kFailureEnd);
  verifyInstalledUnchanged();
}

// A new client after its update, the previous one beside it: a failed sign-in keeps the way
// back, the first successful one through the login window ends it.
void UpdateWindowsTest::theFirstSignInEndsTheWayBack() {
  fleettest::FleetFixture fixture;
  fixture.window = std::make_unique<fleettest::TRecordingFormMain>();
  FormMain = fixture.window.get();
  const std::string program = NewProgram(marker_);
  TempHome::WriteBytes(executable_, program);
  TempHome::WriteBytes(executable_ + ".old", kOldProgram);
  BeginTrial(executable_);
  MarkStartRunning(executable_);  // this start runs

  TFormLogin login;
  FormLogin = &login;
  const auto forget = qScopeGuard([] { FormLogin = nullptr; });
  login.auAutoUpgrader->setExecutable(executable_);
  login.show();
  login.txt_code->setText(QString::fromLatin1(testsupport::DevServiceProcess::kDemoLogin));
  login.txt_password->setText(QStringLiteral("wrong"));
  login.AdvGlowButton1->click();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QVERIFY(fixture.watcher.shown()[0].text.endsWith(QStringLiteral("[代码:602]")));
  QVERIFY(fs::exists(executable_ + ".old"));
  QCOMPARE(TrialStarts(executable_), 1);

  login.txt_password->setText(QString::fromLatin1(testsupport::DevServiceProcess::kDemoPassword));
  login.AdvGlowButton1->click();
  QTRY_VERIFY(fixture.window->isVisible());
  QVERIFY(!fs::exists(executable_ + ".old"));
  QVERIFY(!fs::exists(TrialPath(executable_)));
  QCOMPARE(TempHome::ReadBytes(executable_), std::optional<std::string>(program));
  QVERIFY(fixture.waitUntilIdle());
}

VANDREL_QTEST_MAIN(UpdateWindowsTest)
#include "UpdateWindows_test.moc"
