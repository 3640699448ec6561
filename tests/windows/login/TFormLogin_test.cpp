// The login window against the development service (a child process on a free port) and,
// for the codes that service cannot give, a scripted loopback server: its controls, reading
// the saved settings at creation, signing in and what it saves and shows afterwards, signing
// in at start, the blank-entry messages, every failure code's box and after-action, the check
// box couplings, the focus colours, and the two page buttons.
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "BoxAnswers.h"
#include "Korvane/AccountCalls.h"
#include "Korvane/CallLayer.h"
#include "Korvane/Deployment.h"
#include "Korvane/HttpClient.h"
#include "Korvane/Session.h"
#include "LoginTestSupport.h"
#include "QtTestMain.h"
#include "shell/ErrorReport.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "app/WindowSet.h"
#include "settings/Config.h"
#include "support/DevServiceProcess.h"
#include "support/LoopbackServer.h"
#include "support/SignedParameters.h"
#include "uLogger/uLogger.h"
#include "windows/fleet/TFormMain.h"
#include "windows/login/TFormLogin.h"
#include "windows/login/TFormRegist.h"

using testsupport::CapturedRequest;
using testsupport::LoopbackServer;
using testsupport::Reply;

namespace {

// The fleet window's title with no dealer prefix; ResetFleetWindow puts it back after each test,
// and the title rows expect it either bare or after "<dealer> - ".
const QString kFleetTitle = QStringLiteral("KorvaneVandrel - 物流行业位置服务领导者");

// Builds a settings file of one [KORVANE] section with CRLF line ends and the flags as "1" or "0".
// For example, Settings("demo", "pw1", true, false) gives
// "[KORVANE]\r\nuser=demo\r\npassword=pw1\r\nremember=1\r\nautologin=0\r\n". Several tests compare
// the file's bytes exactly against this string, so the layout matters.
std::string Settings(const std::string& user, const std::string& password, bool remember, bool autologin) {
  return "[KORVANE]\r\nuser=" + user + "\r\npassword=" + password + "\r\nremember=" + (remember ? "1" : "0") +
         "\r\nautologin=" + (autologin ? "1" : "0") + "\r\n";
}

// Body of a failed verify answer. The code and message are pasted in without escaping, so they
// must hold no double quote or backslash.
std::string VerifyFailure(const std::string& code, const std::string& message) {
  return R"({"success":false,"error":{"code":")" + code + R"(","message":")" + message + R"("}})";
}

// Body of a successful verify answer. Only the partner flag (written as 1 or 0) and the dealer
// identification vary; these two drive the title prefix checked in
// theTitlePrefixNamesTheDealerOfANonPartner.
std::string VerifySuccess(bool partner, const std::string& identification) {
  return std::string(R"({"success":true,"result":{"company_name":"测试物流","account_balance":8.5,)"
                     R"("rebate":10,"register_contact_number":"13900000000","token":"T9",)"
                     R"("is_partner":)") +
         (partner ? "1" : "0") +
         R"(,"partner_name":"","partner_contact_number":"","partner_address":"",)"
         R"("partner_contact_person":"","partner_identification":")" +
         identification +
         R"(","current_city":"杭州市","seat_city":"杭州市",)"
         R"("membership_use_deadline":"9999-12-31 23:59:59"}})";
}

// The colour inside an edit box, left of any text.
QColor BoxColour(QLineEdit* edit) { return edit->grab().toImage().pixelColor(3, 12); }

// Runs `onShow` when `watched` is shown.
class ShowWatcher : public QObject {
 public:
  // Installs the filter at once. The watched object must outlive the watcher, because the
  // destructor removes the filter from it.
  ShowWatcher(QObject* watched, std::function<void()> onShow) : watched_(watched), onShow_(std::move(onShow)) {
    watched_->installEventFilter(this);
  }
  ~ShowWatcher() override { watched_->removeEventFilter(this); }

 protected:
  // Fires on every Show of the watched object, not just the first, and returns false so the object
  // still gets the event.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == watched_ && event->type() == QEvent::Show) onShow_();
    return false;
  }

 private:
  QObject* watched_;
  std::function<void()> onShow_;
};

// FormMain is one window shared by every test, made once by CreateWindowSet. Hiding it and
// clearing its title and versionText lets the next test's visibility, title and version checks see
// only what that test's own sign-in did.
void ResetFleetWindow() {
  FormMain->hide();
  FormMain->Label_title->setText(kFleetTitle);
  FormMain->versionText.clear();
}

}  // namespace

// The slots run in the order declared; init and cleanup wrap each one, and each data row counts as
// a run of its own.
class TFormLoginTest : public QObject {
  Q_OBJECT

 private slots:
  // Once before all tests: starts the servers, the recorders and the window set.
  void initTestCase();
  // Before each test: undoes the base URLs, the company, the settings file and the recordings that
  // a previous test may have changed.
  void init();
  // After each test: undoes the clock, the HTTP timeouts and the fleet window.
  void cleanup();
  void isTheDesignedWindow();
  void aFirstStartHasEmptyBoxesAndSignsInNothing();
  void creationReadsTheSavedSettings_data();
  void creationReadsTheSavedSettings();
  void signingInSavesTheSettingsAndShowsTheFleetWindow_data();
  void signingInSavesTheSettingsAndShowsTheFleetWindow();
  void aSettingsFileThatCannotBeWrittenDoesNotStopTheSignIn();
  void theTitlePrefixNamesTheDealerOfANonPartner_data();
  void theTitlePrefixNamesTheDealerOfANonPartner();
  void theRequestCarriesTheEntriesUntrimmed();
  void automaticSignInAtStart_data();
  void automaticSignInAtStart();
  void blankEntriesAreRefusedBeforeAnyCall_data();
  void blankEntriesAreRefusedBeforeAnyCall();
  void enterPressesTheSignInButton();
  void eachFailureCodeHasItsBox_data();
  void eachFailureCodeHasItsBox();
  void failuresOfTheDevelopmentService_data();
  void failuresOfTheDevelopmentService();
  void theNetworkBoxOffersTheRepair_data();
  void theNetworkBoxOffersTheRepair();
  void theCheckBoxesPullEachOther();
  void focusTurnsABoxOrange();
  void forgotPasswordOpensTheResetPage();
  void registeringCopiesTheNewAccount_data();
  void registeringCopiesTheNewAccount();
  void closingFreesTheLogger();

 private:
  // A login window created now, from the settings file as it stands.
  std::unique_ptr<TFormLogin> newLoginWindow();
  // Signs in through the window's button with the given entries; the boxes it showed.
  QList<ShownBox> signIn(TFormLogin& login, const QString& account, const QString& password, QList<int> answers = {});

  // The development service, started once. Its base URL is the default API and portal address that
  // init restores.
  std::unique_ptr<testsupport::DevServiceProcess> service_;
  // A scripted server whose every answer comes from reply_, so a test steers it just by assigning
  // reply_.
  std::unique_ptr<LoopbackServer> loopback_;
  // init resets this to a plain 500, so a test that points the API here without scripting gets
  // network failures, not stale answers.
  std::function<Reply(const CapturedRequest&)> reply_;
};

// The recorders go in before any window exists, so no real browser opens and no system DNS flush
// runs. The base URLs are set before CreateWindowSet makes the windows.
void TFormLoginTest::initTestCase() {
  // No update server answers: the update checks of the windows stay silent.
  Korvane::SetUpdateBaseUrl("http://127.0.0.1:" + std::to_string(testsupport::UnusedPort()));
  logintest::RecordBrowser();
  // Puts the recorder ahead of the system's resolvectl on PATH. The repair offered in
  // theNetworkBoxOffersTheRepair then leaves a line "flush-caches" instead of touching the system.
  logintest::InstallRecorder("resolvectl");
  service_ = std::make_unique<testsupport::DevServiceProcess>();
  // The handler reads reply_ through this on each request, so a new reply_ takes effect without
  // restarting the server.
  loopback_ = std::make_unique<LoopbackServer>([this](const CapturedRequest& request) { return reply_(request); });
  Korvane::SetApiBaseUrl(service_->baseUrl());
  Korvane::SetPortalBaseUrl(service_->baseUrl());
  CreateWindowSet(*TApplication::Instance());
}

// Some tests point the API at the loopback server or an unused port, and the portal at a made-up
// host. With the settings file removed, each test starts as a first start unless it writes its
// own.
void TFormLoginTest::init() {
  Korvane::SetApiBaseUrl(service_->baseUrl());
  Korvane::SetPortalBaseUrl(service_->baseUrl());
  Korvane::SetCompany(nullptr);
  logintest::RemoveSettings();
  logintest::OpenedAddresses().clear();
  logintest::ForgetCalls("resolvectl");
  reply_ = [](const CapturedRequest&) { return Reply::Status(500, "Internal Server Error"); };
}

// Empty values restore the default clock and HTTP timeouts set by the failure tests.
void TFormLoginTest::cleanup() {
  Korvane::SetClock({});
  Korvane::Http::SetTimeouts({});
  ResetFleetWindow();
}

// Each test builds its window only after writing any settings, because creation is when the file
// is read.
std::unique_ptr<TFormLogin> TFormLoginTest::newLoginWindow() { return std::make_unique<TFormLogin>(); }

// The BoxAnswers is made before the click, because the boxes come up while the click's handler is
// still running. Its 5 ms timer answers them from inside their modal loops. By the time mouseClick
// returns, the list holds every box of this sign-in, and it is copied out before the answerer goes
// away.
QList<ShownBox> TFormLoginTest::signIn(TFormLogin& login, const QString& account, const QString& password,
                                       QList<int> answers) {
  BoxAnswers boxes(std::move(answers));
  login.txt_code->setText(account);
  login.txt_password->setText(password);
  QTest::mouseClick(login.AdvGlowButton1, Qt::LeftButton);
  return boxes.boxes();
}

// Fixed geometry, colours, texts and tab order of the designed login window.
void TFormLoginTest::isTheDesignedWindow() {
  auto login = newLoginWindow();
  QCOMPARE(login->windowTitle(), QStringLiteral("KorvaneVandrel"));
  QCOMPARE(login->Label_title->text(), QStringLiteral("KorvaneVandrel"));
  QCOMPARE(login->size(), QSize(290, 428));
  QCOMPARE(login->Panel_top->height(), 39);
  QVERIFY(!login->Img_min->isHidden());
  QVERIFY(!login->Panel_left->isHidden());
  QCOMPARE(login->Panel1->parentWidget(), login->Panel_main);
  QCOMPARE(login->Panel1->palette().color(QPalette::Window), QColor(0x97, 0xA3, 0x8D));
  QCOMPARE(login->font().pixelSize(), 16);
  QCOMPARE(login->Image1->pixmap().size(), QSize(290, 212));
  QCOMPARE(login->Image1->geometry().topLeft(), QPoint(0, 0));
  QCOMPARE(login->Image1->height(), 212);

  // Each control with its geometry in its parent's coordinates (x, y, width, height).
  const struct {
    QWidget* control;
    QRect place;
  } places[] = {
      {login->txt_code, {88, 131, 153, 24}},       {login->txt_password, {88, 179, 153, 24}},
      {login->cb_remember, {88, 216, 75, 16}},     {login->cb_autologin, {166, 216, 75, 16}},
      {login->AdvGlowButton1, {104, 255, 49, 18}}, {login->AdvGlowButton2, {173, 255, 68, 18}},
      {login->AdvGlowButton3, {48, 255, 49, 18}},
  };
  for (const auto& place : places) QCOMPARE(place.control->geometry(), place.place);
  QCOMPARE(login->txt_code->toolTip(), QStringLiteral("可以输入登录帐号或手机号码"));
  QCOMPARE(login->txt_password->echoMode(), QLineEdit::Password);
  QCOMPARE(login->cb_remember->text(), QStringLiteral("记住密码"));
  QCOMPARE(login->cb_autologin->text(), QStringLiteral("自动登录"));
  QCOMPARE(login->AdvGlowButton1->text(), QStringLiteral("登录"));
  QCOMPARE(login->AdvGlowButton2->text(), QStringLiteral("忘记密码"));
  QCOMPARE(login->AdvGlowButton3->text(), QStringLiteral("注册"));
  QVERIFY(login->AdvGlowButton1->isDefault());

  // Tab order: the two boxes, the two check boxes, 登录, 忘记密码, 注册.
  QList<QWidget*> order{login->txt_code};
  // Walks the focus chain from txt_code, keeping only widgets that take Tab focus, until seven are
  // collected. Panels and labels on the chain are skipped, and a short chain would wrap round to
  // txt_code again.
  for (QWidget* next = login->txt_code->nextInFocusChain(); order.size() < 7; next = next->nextInFocusChain())
    if (next->focusPolicy() & Qt::TabFocus) order.append(next);
  QCOMPARE(order, (QList<QWidget*>{login->txt_code, login->txt_password, login->cb_remember, login->cb_autologin,
                                   login->AdvGlowButton1, login->AdvGlowButton2, login->AdvGlowButton3}));

  // Each information label with its place and the prefix its text must start with.
  const struct {
    QLabel* label;
    QPoint place;
    QString start;
  } labels[] = {{login->RzLabel2, {70, 299}, QString()},
                {login->RzLabel3, {64, 321}, QStringLiteral("客服电话：")},
                {login->RzLabel4, {78, 339}, QStringLiteral("客服QQ：")},
                {login->RzLabel5, {64, 357}, QStringLiteral("值班电话：")}};
  for (const auto& label : labels) {
    QCOMPARE(label.label->pos(), label.place);
    QVERIFY(label.label->text().startsWith(label.start));
    // Some value must follow the prefix. For "客服电话：" (5 characters) the text needs at least 10
    // characters; the label with no prefix needs at least 5.
    QVERIFY(label.label->text().size() > label.start.size() + 4);
    QCOMPARE(label.label->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(label.label->font().pixelSize(), 14);
  }
  // The same version string the fleet window must get as versionText after a sign-in.
  QCOMPARE(login->auAutoUpgrader->versionNumber(), QStringLiteral("5.2.1.12"));
}

// init removed the settings, so this is a first start. The shortcut is deleted beforehand so that
// finding it afterwards proves creation made it. The 200 ms wait leaves time for any automatic
// sign-in or box, and neither may come.
void TFormLoginTest::aFirstStartHasEmptyBoxesAndSignsInNothing() {
  const std::string shortcut = platform::DesktopDirectory() + "KorvaneVandrel - 传统版.desktop";
  platform::CreateDirectories(platform::DesktopDirectory());
  std::filesystem::remove(shortcut);
  auto login = newLoginWindow();
  QCOMPARE(login->txt_code->text(), QString());
  QCOMPARE(login->txt_password->text(), QString());
  QVERIFY(!login->cb_remember->isChecked());
  QVERIFY(!login->cb_autologin->isChecked());
  BoxAnswers boxes;
  login->show();
  QTest::qWait(200);
  QVERIFY(login->isVisible());
  QVERIFY(!FormMain->isVisible());
  QCOMPARE(boxes.boxes().size(), 0);
  QVERIFY(!Korvane::Company());
  // Creation put the shortcut on the desktop and made the logger.
  QVERIFY(platform::FileExists(shortcut));
  QVERIFY(Logger != nullptr);
}

void TFormLoginTest::creationReadsTheSavedSettings_data() {
  QTest::addColumn<QString>("settings");
  QTest::addColumn<QString>("account");
  QTest::addColumn<QString>("password");
  QTest::addColumn<bool>("remember");
  QTest::addColumn<bool>("autologin");
  // Remember is on, so both the account and the password are shown.
  QTest::newRow("remembered") << QString::fromStdString(Settings("demo", "pw1", true, false)) << "demo"
                              << "pw1" << true << false;
  // The file holds a password, but with remember off the box stays empty.
  QTest::newRow("a password kept without remember is not shown")
      << QString::fromStdString(Settings("demo", "pw1", false, false)) << "demo"
      << "" << false << false;
  // Autologin in the file turns remember on too, even though the file says remember=0.
  QTest::newRow("automatic sign-in checks remember too")
      << QString::fromStdString(Settings("13800138000", "", false, true)) << "13800138000"
      << "" << true << true;
  // A file without the [KORVANE] section reads as all defaults.
  QTest::newRow("no settings section") << "[GRID]\r\nfontsize=12\r\n"
                                       << ""
                                       << "" << false << false;
}

void TFormLoginTest::creationReadsTheSavedSettings() {
  QFETCH(QString, settings);
  QFETCH(QString, account);
  QFETCH(QString, password);
  QFETCH(bool, remember);
  QFETCH(bool, autologin);
  // The bytes written here are compared byte for byte after creation, which is how the test shows
  // creation wrote nothing.
  logintest::WriteSettings(settings.toStdString());
  auto login = newLoginWindow();
  QCOMPARE(login->txt_code->text(), account);
  QCOMPARE(login->txt_password->text(), password);
  QCOMPARE(login->cb_remember->isChecked(), remember);
  QCOMPARE(login->cb_autologin->isChecked(), autologin);
  // Creation reads; it writes nothing.
  QCOMPARE(logintest::SettingsBytes(), std::optional<std::string>(settings.toStdString()));
}

void TFormLoginTest::signingInSavesTheSettingsAndShowsTheFleetWindow_data() {
  QTest::addColumn<bool>("remember");
  QTest::addColumn<bool>("autologin");
  QTest::addColumn<QString>("savedPassword");
  QTest::newRow("remember the password") << true << false << "demo1234";
  QTest::newRow("forget the password") << false << false << "";
  QTest::newRow("sign in automatically") << true << true << "demo1234";
}

// For every row, the old password is gone from the file afterwards: replaced by demo1234 when
// remember is on, erased when it is off.
void TFormLoginTest::signingInSavesTheSettingsAndShowsTheFleetWindow() {
  QFETCH(bool, remember);
  QFETCH(bool, autologin);
  QFETCH(QString, savedPassword);
  // A password saved before is erased when "记住密码" is off now.
  logintest::WriteSettings(Settings("demo", "old-password", true, false));
  auto login = newLoginWindow();
  login->show();
  QVERIFY(QTest::qWaitForWindowExposed(login.get()));
  login->cb_remember->setChecked(remember);
  login->cb_autologin->setChecked(autologin);
  // Answers with OK any FormMsg box the fleet window shows after the sign-in.
  BoxAnswers unrelated;  // whatever the fleet window itself may ask
  login->txt_code->setText(QStringLiteral("demo"));
  login->txt_password->setText(QStringLiteral("demo1234"));
  // With automatic sign-in the window hides through the posted message, after the fleet
  // window has come up; otherwise it hides first.
  std::optional<bool> loginVisibleAtFleetShow;
  // Takes a snapshot of the login window's visibility at the moment the fleet window gets its Show
  // event.
  ShowWatcher fleetShown(FormMain, [&] { loginVisibleAtFleetShow = login->isVisible(); });
  QTest::mouseClick(login->AdvGlowButton1, Qt::LeftButton);

  // Expected true only with autologin: the login window is still up when the fleet window appears.
  QCOMPARE(loginVisibleAtFleetShow, std::optional<bool>(autologin));
  // QTRY_VERIFY because, with autologin, the hide comes from a posted message after the click
  // returns.
  QTRY_VERIFY(!login->isVisible());
  QVERIFY(FormMain->isVisible());
  QCOMPARE(FormMain->versionText, QStringLiteral("5.2.1.12"));
  QCOMPARE(Korvane::Company()->login_name, std::string("demo"));

  // Reads the file anew, not the in-memory Config, so this checks what was actually written.
  const TConfig saved = loadConfig();
  QCOMPARE(saved.user, std::string("demo"));
  QCOMPARE(QString::fromStdString(saved.password), savedPassword);
  QCOMPARE(saved.remember, remember);
  QCOMPARE(saved.autologin, autologin);
  const std::string bytes = logintest::SettingsBytes().value();
  QCOMPARE(bytes.find("old-password"), std::string::npos);
}

// A settings file that cannot be written (here its lock file cannot be made: a folder holds
// its name, which stops root too) is reported, and the fleet window still comes up with the
// settings of this run.
void TFormLoginTest::aSettingsFileThatCannotBeWrittenDoesNotStopTheSignIn() {
  logintest::WriteSettings(Settings("demo", "", false, false));
  // The settings file's lock takes the settings path plus ".lock". A folder with a child at that
  // name makes the lock impossible to create.
  const std::string lock = logintest::SettingsFile() + ".lock";
  std::filesystem::remove(lock);
  std::filesystem::create_directories(lock + "/inside");
  auto login = newLoginWindow();
  login->show();
  QVERIFY(QTest::qWaitForWindowExposed(login.get()));
  login->cb_remember->setChecked(true);
  QString reported;
  // Every 10 ms, looks for the visible error report among the top-level windows, keeps its text
  // and accepts it so the sign-in can go on.
  QTimer reportWatcher;
  QObject::connect(&reportWatcher, &QTimer::timeout, [&] {
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == QLatin1String(kErrorReportName) && window->isVisible()) {
        reported = qobject_cast<QMessageBox*>(window)->text();
        qobject_cast<QMessageBox*>(window)->accept();
      }
  });
  reportWatcher.start(10);
  BoxAnswers unrelated;
  login->txt_code->setText(QStringLiteral("demo"));
  login->txt_password->setText(QStringLiteral("demo1234"));
  QTest::mouseClick(login->AdvGlowButton1, Qt::LeftButton);
  // Removed right after the click, so later tests can write settings again.
  std::filesystem::remove_all(lock);

  QVERIFY2(reported.startsWith(QStringLiteral("无法写入文件 \"") + QString::fromStdString(logintest::SettingsFile())),
           qPrintable(reported));
  QTRY_VERIFY(FormMain->isVisible());
  QVERIFY(!login->isVisible());
  // This run's entries stay in memory while the file keeps remember=0 as written before the
  // sign-in.
  QCOMPARE(Config.password, std::string("demo1234"));
  QCOMPARE(loadConfig().remember, false);
}

// The development row signs in at the development service, whose demo company carries the dealer
// "远通车联". The other rows script the verify answer on the loopback server.
void TFormLoginTest::theTitlePrefixNamesTheDealerOfANonPartner_data() {
  QTest::addColumn<bool>("development");
  QTest::addColumn<QString>("answer");
  QTest::addColumn<QString>("title");
  QTest::newRow("the demo company's dealer") << true << "" << QStringLiteral("远通车联 - ") + kFleetTitle;
  QTest::newRow("a partner keeps the title")
      << false << QString::fromStdString(VerifySuccess(true, "联运")) << kFleetTitle;
  QTest::newRow("no dealer identification") << false << QString::fromStdString(VerifySuccess(false, "")) << kFleetTitle;
  QTest::newRow("a non-partner's dealer")
      << false << QString::fromStdString(VerifySuccess(false, "联运")) << "联运 - " + kFleetTitle;
}

void TFormLoginTest::theTitlePrefixNamesTheDealerOfANonPartner() {
  QFETCH(bool, development);
  QFETCH(QString, answer);
  QFETCH(QString, title);
  if (!development) {
    Korvane::SetApiBaseUrl(loopback_->baseUrl());
    // verify gets the row's answer. The car list is empty (total_results 0), so the fleet window
    // has nothing to load, and every other call gets a bare success.
    reply_ = [answer](const CapturedRequest& request) {
      if (request.target.rfind("/user/verify", 0) == 0) return Reply::Json(answer.toStdString());
      if (request.target.rfind("/car/list", 0) == 0)
        return Reply::Json(R"({"success":true,"result":{"total_results":0}})");
      return Reply::Json(R"({"success":true,"result":{}})");
    };
  }
  auto login = newLoginWindow();
  login->show();
  signIn(*login, QStringLiteral("demo"), QStringLiteral("demo1234"));
  QTRY_VERIFY(FormMain->isVisible());
  QCOMPARE(FormMain->Label_title->text(), title);
}

void TFormLoginTest::theRequestCarriesTheEntriesUntrimmed() {
  Korvane::SetApiBaseUrl(loopback_->baseUrl());
  // Every request fails with 602, so the sign-in ends after exactly one box and one request.
  reply_ = [](const CapturedRequest&) { return Reply::Json(VerifyFailure("602", "密码错误")); };
  const auto before = loopback_->requests().size();
  auto login = newLoginWindow();
  login->show();
  // Only blank entries are refused; a password with blanks around it is sent as it stands.
  const QList<ShownBox> boxes = signIn(*login, QStringLiteral(" demo"), QStringLiteral("  demo1234 "));
  QCOMPARE(boxes.size(), 1);
  const auto requests = loopback_->requests();
  QCOMPARE(requests.size(), before + 1);
  // Decodes the request target's query parameters, so the entries can be compared exactly as sent.
  const testsupport::Parameters sent = testsupport::DecodedParameters(requests.back().target);
  QCOMPARE(QString::fromStdString(sent.at("password")), QStringLiteral("  demo1234 "));
  QCOMPARE(QString::fromStdString(sent.at("login_name")), QStringLiteral(" demo"));
}

void TFormLoginTest::automaticSignInAtStart_data() {
  QTest::addColumn<QString>("password");
  QTest::addColumn<bool>("signsIn");
  QTest::newRow("a valid saved password") << "demo1234" << true;
  QTest::newRow("a wrong saved password") << "wrong-pw" << false;
}

// The window signs in by itself when shown, with no click. The wrong-password row ends in an error
// box with code 602.
void TFormLoginTest::automaticSignInAtStart() {
  QFETCH(QString, password);
  QFETCH(bool, signsIn);
  logintest::WriteSettings(Settings("demo", password.toStdString(), true, true));
  auto login = newLoginWindow();
  BoxAnswers boxes;
  login->show();
  if (signsIn) {
    QTRY_VERIFY(FormMain->isVisible());
    QTRY_VERIFY(!login->isVisible());
    QCOMPARE(boxes.boxes().size(), 0);
  } else {
    QTRY_COMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes()[0].caption, QStringLiteral("错误"));
    QVERIFY(boxes.boxes()[0].text.endsWith(QStringLiteral("\r\n\r\n[代码:602]")));
    QVERIFY(login->isVisible());
    QVERIFY(!FormMain->isVisible());
    // The account is filled, so the focus went to the password.
    QCOMPARE(login->focusWidget(), login->txt_password);
  }
}

// Blank means empty or only whitespace, and the account is checked first. In the tab row, both
// entries are blank, yet only the account message comes and the focus goes to txt_code.
void TFormLoginTest::blankEntriesAreRefusedBeforeAnyCall_data() {
  QTest::addColumn<QString>("account");
  QTest::addColumn<QString>("password");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("focus");
  QTest::newRow("no account") << ""
                              << "demo1234"
                              << "请输入登录帐号或手机号码!"
                              << "txt_code";
  QTest::newRow("an account of spaces") << "   "
                                        << "demo1234"
                                        << "请输入登录帐号或手机号码!"
                                        << "txt_code";
  QTest::newRow("an account of a tab") << "\t"
                                       << ""
                                       << "请输入登录帐号或手机号码!"
                                       << "txt_code";
  QTest::newRow("no password") << "demo"
                               << ""
                               << "请输入登录密码!"
                               << "txt_password";
  QTest::newRow("a password of spaces") << "demo"
                                        << "  "
                                        << "请输入登录密码!"
                                        << "txt_password";
}

// The unchanged request count on the loopback server shows that the refusal happened before any
// call was made.
void TFormLoginTest::blankEntriesAreRefusedBeforeAnyCall() {
  QFETCH(QString, account);
  QFETCH(QString, password);
  QFETCH(QString, text);
  QFETCH(QString, focus);
  Korvane::SetApiBaseUrl(loopback_->baseUrl());
  const auto before = loopback_->requests().size();
  auto login = newLoginWindow();
  login->show();
  const QList<ShownBox> boxes = signIn(*login, account, password);
  QCOMPARE(boxes.size(), 1);
  QCOMPARE(boxes[0].caption, QStringLiteral("提示"));
  QCOMPARE(boxes[0].text, text);
  QCOMPARE(boxes[0].button, QStringLiteral("确认"));
  QCOMPARE(login->focusWidget()->objectName(), focus);
  QCOMPARE(loopback_->requests().size(), before);
}

// Return with an empty password gives the password prompt, which shows Enter reaches the default
// 登录 button. The keypad Enter with a password then signs in at the development service.
void TFormLoginTest::enterPressesTheSignInButton() {
  auto login = newLoginWindow();
  login->show();
  QApplication::setActiveWindow(login.get());
  QVERIFY(QTest::qWaitForWindowActive(login.get()));
  login->txt_code->setText(QStringLiteral("demo"));
  login->txt_password->setFocus();
  BoxAnswers boxes;
  QTest::keyClick(login->txt_password, Qt::Key_Return);
  QCOMPARE(boxes.boxes().size(), 1);
  QCOMPARE(boxes.boxes()[0].text, QStringLiteral("请输入登录密码!"));
  QTest::keyClicks(login->txt_password, QStringLiteral("demo1234"));
  QTest::keyClick(login->txt_password, Qt::Key_Enter);
  QTRY_VERIFY(FormMain->isVisible());
  QVERIFY(!login->isVisible());
}

void TFormLoginTest::eachFailureCodeHasItsBox_data() {
  // "500" answers HTTP 500 and "hang" never answers; anything else is sent as the verify body.
  QTest::addColumn<QString>("reply");  // a verify answer, or "500" or "hang"
  QTest::addColumn<int>("answer");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("opensActivation");
  // An HTTP 500 becomes code 000 with the network hint.
  QTest::newRow("000") << "500" << int(TFormBase::mrOk) << "提示"
                       << "网络连接失败\r\n\r\n[代码:000]\r\n\r\n请检查本机网络连接是否正常!\r\n"
                          "或者请联系客服协助解决!"
                       << false;
  QTest::newRow("102") << QString::fromStdString(VerifyFailure("102", "请求已过期")) << int(TFormBase::mrOk) << "提示"
                       << "请求已过期\r\n\r\n[代码:102]\r\n\r\n请检查本机系统时间是否正确!" << false;
  QTest::newRow("622") << QString::fromStdString(VerifyFailure("622", "帐号未激活")) << int(TFormBase::mrOk) << "提示"
                       << "帐号未激活\r\n\r\n[代码:622]\r\n\r\n点击确认立即进行激活操作!" << true;
  // The 622 box has no "取消", so BoxAnswers closes it with its close button. The activation page
  // still opens.
  QTest::newRow("622, box closed") << QString::fromStdString(VerifyFailure("622", "帐号未激活"))
                                   << int(TFormBase::mrCancel) << "提示"
                                   << "帐号未激活\r\n\r\n[代码:622]\r\n\r\n点击确认立即进行激活操作!" << true;
  // The hanging reply becomes a timeout, code 001.
  QTest::newRow("001") << "hang" << int(TFormBase::mrOk) << "提示"
                       << "登录超时\r\n\r\n[代码:001]\r\n\r\n请检查本机网络连接后再次尝试!" << false;
  // 107 shows the timeout text, not the service's message "会话超时".
  QTest::newRow("107 without the message")
      << QString::fromStdString(VerifyFailure("107", "会话超时")) << int(TFormBase::mrOk) << "提示"
      << "登录超时\r\n\r\n[代码:107]\r\n\r\n请检查本机网络连接后再次尝试!" << false;
  // A code without a rule of its own gets the caption 错误 and no hint after it.
  QTest::newRow("another code") << QString::fromStdString(VerifyFailure("601", "帐号不存在")) << int(TFormBase::mrOk)
                                << "错误"
                                << "帐号不存在\r\n\r\n[代码:601]" << false;
}

void TFormLoginTest::eachFailureCodeHasItsBox() {
  QFETCH(QString, reply);
  QFETCH(int, answer);
  QFETCH(QString, caption);
  QFETCH(QString, text);
  QFETCH(bool, opensActivation);
  Korvane::SetApiBaseUrl(loopback_->baseUrl());
  // Short timeouts so the "hang" row ends in a timeout quickly; cleanup restores the defaults.
  Korvane::Http::SetTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(300)});
  reply_ = [reply](const CapturedRequest&) {
    if (reply == QStringLiteral("500")) return Reply::Status(500, "Internal Server Error");
    if (reply == QStringLiteral("hang")) return Reply::Hang();
    return Reply::Json(reply.toStdString());
  };
  const std::string settings = Settings("before", "saved", true, false);
  logintest::WriteSettings(settings);
  auto login = newLoginWindow();
  login->show();
  // Entries with blanks around them must still read the same afterwards: a failure leaves the
  // boxes as typed.
  const QList<ShownBox> boxes = signIn(*login, QStringLiteral(" demo "), QStringLiteral(" pass word "), {answer});
  QCOMPARE(boxes.size(), 1);
  QCOMPARE(boxes[0].caption, caption);
  QCOMPARE(boxes[0].text, text);
  QCOMPARE(boxes[0].button, QStringLiteral("确认"));
  QVERIFY(!boxes[0].withCancel);

  // Window, entries and settings stay as they were.
  QVERIFY(login->isVisible());
  QVERIFY(!FormMain->isVisible());
  QCOMPARE(login->txt_code->text(), QStringLiteral(" demo "));
  QCOMPARE(login->txt_password->text(), QStringLiteral(" pass word "));
  // A failed sign-in writes nothing to the settings file.
  QCOMPARE(logintest::SettingsBytes(), std::optional<std::string>(settings));

  // The activation page is the portal base plus "/v2/#login". QTRY_COMPARE is used because the
  // page may open only after the box is answered.
  const QStringList activation{QString::fromStdString(Korvane::PortalBaseUrl()) + QStringLiteral("/v2/#login")};
  if (opensActivation)
    QTRY_COMPARE(logintest::OpenedAddresses(), activation);
  else
    QCOMPARE(logintest::OpenedAddresses(), QStringList());
}

void TFormLoginTest::failuresOfTheDevelopmentService_data() {
  QTest::addColumn<QString>("account");
  QTest::addColumn<QString>("password");
  // For example, 7200 sets the client two hours ahead, which the service refuses as an expired
  // request (102).
  QTest::addColumn<int>("clockOffset");  // seconds the client's clock is off
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("hint");
  QTest::newRow("wrong password") << "demo"
                                  << "wrong" << 0 << "602"
                                  << "错误"
                                  << "";
  QTest::newRow("unknown account") << "nobody"
                                   << "whatever" << 0 << "601"
                                   << "错误"
                                   << "";
  QTest::newRow("the clock is off") << "demo"
                                    << "demo1234" << 7200 << "102"
                                    << "提示"
                                    << "\r\n\r\n请检查本机系统时间是否正确!";
}

void TFormLoginTest::failuresOfTheDevelopmentService() {
  QFETCH(QString, account);
  QFETCH(QString, password);
  QFETCH(int, clockOffset);
  QFETCH(QString, code);
  QFETCH(QString, caption);
  QFETCH(QString, hint);
  // The shifted clock applies both to the direct call below and to the window's own call.
  Korvane::SetClock([clockOffset] { return std::chrono::system_clock::now() + std::chrono::seconds(clockOffset); });
  // The service's own message, as the call gives it.
  const Korvane::TMYResult expected =
      Korvane::Verify(Korvane::VerifyMode::User, account.toStdString(), password.toStdString());
  QCOMPARE(QString::fromStdString(expected.code), code);
  auto login = newLoginWindow();
  login->show();
  const QList<ShownBox> boxes = signIn(*login, account, password);
  QCOMPARE(boxes.size(), 1);
  QCOMPARE(boxes[0].caption, caption);
  // The service names its own time to the second: the two calls may fall on different ones.
  const auto withoutTimes = [](QString text) {
    return text.replace(QRegularExpression(QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")),
                        QStringLiteral("<time>"));
  };
  QCOMPARE(withoutTimes(boxes[0].text),
           withoutTimes(QString::fromStdString(expected.message) + QStringLiteral("\r\n\r\n[代码:") + code +
                        QStringLiteral("]") + hint));
  QVERIFY(login->isVisible());
  // init removed the file, and a failure must not create it.
  QVERIFY(!logintest::SettingsBytes());
}

void TFormLoginTest::theNetworkBoxOffersTheRepair_data() {
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("repaired");
  QTest::newRow("尝试修复") << int(TFormBase::mrOk) << true;
  QTest::newRow("closed") << int(TFormBase::mrCancel) << false;
}

// With nothing listening, the connection fails at the socket and the box offers "尝试修复". Pressing
// it runs the recorded resolvectl and then confirms with a second box; closing the box repairs
// nothing.
void TFormLoginTest::theNetworkBoxOffersTheRepair() {
  QFETCH(int, answer);
  QFETCH(bool, repaired);
  // Nothing listens on the port: a socket-level failure, "002".
  Korvane::SetApiBaseUrl("http://127.0.0.1:" + std::to_string(testsupport::UnusedPort()));
  auto login = newLoginWindow();
  login->show();
  const QList<ShownBox> boxes = signIn(*login, QStringLiteral("demo"), QStringLiteral("demo1234"), {answer});
  QCOMPARE(boxes.size(), repaired ? 2 : 1);
  QCOMPARE(boxes[0].caption, QStringLiteral("提示"));
  QCOMPARE(boxes[0].button, QStringLiteral("尝试修复"));
  QCOMPARE(boxes[0].text, QStringLiteral("暂时无法使用Vandrel服务!\r\n\r\n请先检查并确认以下情况:\r\n\r\n"
                                         "1.其他网站能否正常访问\r\n2.360等防火墙是否误设置拦截\r\n"
                                         "3.DNS服务器是否设置正确\r\n\r\n如果这个问题已经多次出现\r\n"
                                         "请点击下面的按钮"));
  // The recorder wrote its arguments as one line, so a repair leaves exactly "flush-caches".
  QCOMPARE(logintest::RecordedCalls("resolvectl"),
           repaired ? QStringList{QStringLiteral("flush-caches")} : QStringList());
  if (repaired) {
    QCOMPARE(boxes[1].caption, QStringLiteral("提示"));
    QCOMPARE(boxes[1].button, QStringLiteral("确认"));
    QCOMPARE(boxes[1].text, QStringLiteral("故障修复操作完成!\r\n\r\n请尝试重新执行之前的操作\r\n"
                                           "如果问题依然存在\r\n请在重启电脑后再次尝试\r\n"
                                           "或者请联系客服协助解决!"));
  }
  QVERIFY(login->isVisible());
}

// The click at (6, 8) lands on the check mark. Turning autologin on turns remember on; turning
// autologin off leaves remember on; turning remember off turns autologin off; turning remember on
// leaves autologin off.
void TFormLoginTest::theCheckBoxesPullEachOther() {
  auto login = newLoginWindow();
  login->show();
  QVERIFY(QTest::qWaitForWindowExposed(login.get()));
  const QPoint box(6, 8);
  QTest::mouseClick(login->cb_autologin, Qt::LeftButton, {}, box);
  QVERIFY(login->cb_autologin->isChecked());
  QVERIFY(login->cb_remember->isChecked());
  QTest::mouseClick(login->cb_autologin, Qt::LeftButton, {}, box);
  QVERIFY(!login->cb_autologin->isChecked());
  QVERIFY(login->cb_remember->isChecked());
  QTest::mouseClick(login->cb_autologin, Qt::LeftButton, {}, box);
  QTest::mouseClick(login->cb_remember, Qt::LeftButton, {}, box);
  QVERIFY(!login->cb_remember->isChecked());
  QVERIFY(!login->cb_autologin->isChecked());
  QTest::mouseClick(login->cb_remember, Qt::LeftButton, {}, box);
  QVERIFY(login->cb_remember->isChecked());
  QVERIFY(!login->cb_autologin->isChecked());
}

void TFormLoginTest::focusTurnsABoxOrange() {
  auto login = newLoginWindow();
  login->show();
  QApplication::setActiveWindow(login.get());
  QVERIFY(QTest::qWaitForWindowActive(login.get()));
  // The background of the box that has the focus. BoxColour samples it at (3, 12), left of any
  // text.
  const QColor orange(0xE3, 0x52, 0x1F);
  login->txt_code->setFocus();
  QTRY_COMPARE(BoxColour(login->txt_code), orange);
  QCOMPARE(BoxColour(login->txt_password), QColor(Qt::white));
  login->txt_code->setText(QStringLiteral("demo"));
  // Text in the focused box is white on the orange background, and it turns black once the box
  // loses the focus.
  QCOMPARE(login->txt_code->palette().color(QPalette::Text), QColor(Qt::white));
  login->txt_password->setFocus();
  QTRY_COMPARE(BoxColour(login->txt_password), orange);
  QCOMPARE(BoxColour(login->txt_code), QColor(Qt::white));
  QCOMPARE(login->txt_code->palette().color(QPalette::Text), QColor(Qt::black));
}

void TFormLoginTest::forgotPasswordOpensTheResetPage() {
  Korvane::SetPortalBaseUrl("http://portal.test");
  auto login = newLoginWindow();
  login->show();
  QTest::mouseClick(login->AdvGlowButton2, Qt::LeftButton);
  // The reset page is the portal base plus "/password/reset/step1", handed to the recorded browser
  // opener. The login window stays up.
  QTRY_COMPARE(logintest::OpenedAddresses(), QStringList{QStringLiteral("http://portal.test/password/reset/step1")});
  QVERIFY(login->isVisible());
}

void TFormLoginTest::registeringCopiesTheNewAccount_data() {
  QTest::addColumn<int>("result");
  QTest::addColumn<QString>("account");
  QTest::newRow("registered") << int(TFormBase::mrOk) << "newcompany";
  QTest::newRow("cancelled") << int(TFormBase::mrCancel) << "before";
}

void TFormLoginTest::registeringCopiesTheNewAccount() {
  QFETCH(int, result);
  QFETCH(QString, account);
  auto login = newLoginWindow();
  login->show();
  login->txt_code->setText(QStringLiteral("before"));
  bool shownModally = false;
  // Fires inside the modal loop that the 注册 click starts. It waits for the registration window,
  // notes whether it is modal, types an account and ends the window with the row's result.
  QTimer::singleShot(0, FormRegist, [&] {
    QTRY_VERIFY(FormRegist->isVisible());
    shownModally = FormRegist->isModal() || QApplication::activeModalWidget() == FormRegist;
    FormRegist->txt_account->setText(QStringLiteral("newcompany"));
    FormRegist->done(result);
  });
  QTest::mouseClick(login->AdvGlowButton3, Qt::LeftButton);
  QVERIFY(shownModally);
  QVERIFY(!FormRegist->isVisible());
  // On mrOk the new account is copied into the login box; on cancel the box keeps "before".
  QCOMPARE(login->txt_code->text(), account);
}

// Creation makes the logger, and closing the window through its close image at (5, 5) frees it
// again.
void TFormLoginTest::closingFreesTheLogger() {
  auto login = newLoginWindow();
  QVERIFY(Logger != nullptr);
  login->show();
  QTest::mouseClick(login->Img_close, Qt::LeftButton, {}, QPoint(5, 5));
  QTRY_VERIFY(!login->isVisible());
  QVERIFY(Logger == nullptr);
}

VANDREL_QTEST_MAIN(TFormLoginTest)
#include "TFormLogin_test.moc"
