/*
 * Builds the sign-in window's widgets in code, fills them from the saved settings and runs the
 * sign-in. The constructor creates the upgrader and the widgets before FormCreate, which reads
 * Config into the boxes, starts the update check and creates the logger that FormClose frees. The
 * sign-in button checks both boxes, runs Verify on a waiting call and installs any session record.
 * On success it saves the settings, hides the window and opens the fleet window; on failure it
 * shows a box chosen by the code. The check boxes keep the rule that auto sign-in implies a
 * remembered password.
 */
#include "windows/login/TFormLogin.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPalette>
#include <QPixmap>

#include "Korvane/AccountCalls.h"
#include "Korvane/Deployment.h"
#include "Korvane/Session.h"
#include "shell/ApplicationTitle.h"
#include "shell/BrowserOpener.h"
#include "shell/ErrorReport.h"
#include "shell/Fonts.h"
#include "shell/Forms.h"
#include "shell/Pictures.h"
#include "shell/TFormMsg.h"
#include "shell/TrimBlanks.h"
#include "shell/WaitingCall.h"
#include "shell/WindowLinks.h"
#include "platform/platform.h"
#include "settings/Config.h"
#include "settings/SettingsError.h"
#include "settings/Shortcut.h"
#include "uLogger/uLogger.h"
#include "windows/editor/EditLook.h"
#include "windows/login/CallFailure.h"
#include "windows/login/TFormRegist.h"

// The window's pictures are resources of a static library: they are registered explicitly.
static void RegisterLoginPictures() { Q_INIT_RESOURCE(login); }

namespace {

const QColor kPanelColour(0x97, 0xA3, 0x8D);
const QString kNotice = QStringLiteral("提示");
const QString kConfirm = QStringLiteral("确认");

// The label belongs to parent and gets white text through its palette. adjustSize after move fits
// the size to the text, so only the top-left corner is fixed.
QLabel* NewWhiteLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(SimSunFont(14));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(palette);
  label->move(left, top);
  label->adjustSize();
  return label;
}

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption, int left) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setFont(SimSunFont(14));
  QPalette palette = box->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  box->setPalette(palette);
  // Both check boxes sit on one row at y=216 with a fixed 75×16 size; only their left edge
  // differs.
  box->setGeometry(left, 216, 75, 16);
  return box;
}

}  // namespace

TFormLogin::TFormLogin(QWidget* parent) : TFormBase(parent) {
  // A function-local static is initialised once per process, so only the first window registers
  // the resources, however many windows are created.
  static const bool registered = (RegisterLoginPictures(), true);
  (void)registered;
  setObjectName(QStringLiteral("FormLogin"));
  setWindowTitle(QStringLiteral("KorvaneVandrel"));
  resize(290, 428);
  setPosition(TPosition::poDesktopCenter);
  postShowHandler();
  setFont(SimSunFont(16));
  // Created before buildContent and FormCreate, because FormCreate starts its update check and
  // signedIn later reads its version number.
  auAutoUpgrader = new TAutoUpgrader(this);
  auAutoUpgrader->setObjectName(QStringLiteral("auAutoUpgrader"));
  buildContent();
  // Runs last, because it writes the saved settings into the widgets that buildContent made.
  FormCreate();
}

void TFormLogin::buildContent() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAutoFillBackground(true);
  QPalette palette = Panel1->palette();
  palette.setColor(QPalette::Window, kPanelColour);
  Panel1->setPalette(palette);

  // The banner lies under the two edit boxes; its picture carries their labels.
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(LoadPicture(QStringLiteral(":/login/banner.jpg")));
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The 290 width is provisional: FormCreate widens the banner to Panel_main's width and keeps the
  // 212 height.
  Image1->setGeometry(0, 0, 290, 212);

  buildEdits();
  buildButtons();
  buildLabels();
  // Tab goes sign-in, forgot-password, register, which is not their left-to-right order: register
  // sits at x=48, left of sign-in at 104.
  setTabOrder(txt_code, txt_password);
  setTabOrder(txt_password, cb_remember);
  setTabOrder(cb_remember, cb_autologin);
  setTabOrder(cb_autologin, AdvGlowButton1);
  setTabOrder(AdvGlowButton1, AdvGlowButton2);
  setTabOrder(AdvGlowButton2, AdvGlowButton3);
}

void TFormLogin::buildEdits() {
  txt_code = new QLineEdit(Panel1);
  txt_code->setObjectName(QStringLiteral("txt_code"));
  txt_code->setGeometry(88, 131, 153, 24);
  txt_code->setToolTip(QStringLiteral("可以输入登录帐号或手机号码"));
  txt_password = new QLineEdit(Panel1);
  txt_password->setObjectName(QStringLiteral("txt_password"));
  txt_password->setGeometry(88, 179, 153, 24);
  txt_password->setEchoMode(QLineEdit::Password);
  // Their captions are part of the window's picture: the names are given here.
  txt_code->setAccessibleName(QStringLiteral("帐号"));
  txt_password->setAccessibleName(QStringLiteral("密码"));
  // Both edits get the same style and have this window as their event filter, which changes their
  // look on focus.
  for (QLineEdit* edit : {txt_code, txt_password}) {
    editor::StyleEditBox(edit);
    edit->installEventFilter(this);
  }

  cb_remember = NewCheckBox(Panel1, "cb_remember", QStringLiteral("记住密码"), 88);
  cb_autologin = NewCheckBox(Panel1, "cb_autologin", QStringLiteral("自动登录"), 166);
  // Like the system's check boxes, a change of the state by the program runs the handler too.
  connect(cb_remember, &QCheckBox::toggled, this, &TFormLogin::cb_rememberClick);
  connect(cb_autologin, &QCheckBox::toggled, this, &TFormLogin::cb_autologinClick);
}

void TFormLogin::buildButtons() {
  AdvGlowButton1 = new TGlowButton(QStringLiteral("登录"), Panel1);
  AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
  AdvGlowButton1->setGeometry(104, 255, 49, 18);
  AdvGlowButton1->setDefault(true);
  AdvGlowButton2 = new TGlowButton(QStringLiteral("忘记密码"), Panel1);
  AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
  AdvGlowButton2->setGeometry(173, 255, 68, 18);
  AdvGlowButton3 = new TGlowButton(QStringLiteral("注册"), Panel1);
  AdvGlowButton3->setObjectName(QStringLiteral("AdvGlowButton3"));
  AdvGlowButton3->setGeometry(48, 255, 49, 18);
  connect(AdvGlowButton1, &QPushButton::clicked, this, &TFormLogin::AdvGlowButton1Click);
  connect(AdvGlowButton2, &QPushButton::clicked, this, &TFormLogin::AdvGlowButton2Click);
  connect(AdvGlowButton3, &QPushButton::clicked, this, &TFormLogin::AdvGlowButton3Click);
}

void TFormLogin::buildLabels() {
  RzLabel2 = NewWhiteLabel(Panel1, "RzLabel2", QString::fromUtf8(Korvane::kOperatorName), 70, 299);
  RzLabel3 = NewWhiteLabel(Panel1, "RzLabel3", QStringLiteral("客服电话：") + QString::fromUtf8(Korvane::kServicePhone),
                           64, 321);
  RzLabel4 =
      NewWhiteLabel(Panel1, "RzLabel4", QStringLiteral("客服QQ：") + QString::fromUtf8(Korvane::kServiceQQ), 78, 339);
  RzLabel5 =
      NewWhiteLabel(Panel1, "RzLabel5", QStringLiteral("值班电话：") + QString::fromUtf8(Korvane::kDutyPhone), 64, 357);
}

// ---- Creation, showing, closing --------------------------------------------------------

void TFormLogin::FormCreate() {
  TFormBase::FormCreate();
  auAutoUpgrader->CheckUpdate();
  // The banner is resized only after placeContent, and it takes Panel_main's width at that moment.
  placeContent(Panel1);
  Image1->resize(Panel_main->width(), Image1->height());
  Config = loadConfig();
  txt_code->setText(QString::fromStdString(Config.user));
  cb_remember->setChecked(Config.remember);
  // The toggled handlers run while loading. For example, with remember false and autologin true,
  // checking autologin here checks remember again, so the loaded state always keeps the rule.
  cb_autologin->setChecked(Config.autologin);
  if (Config.remember) txt_password->setText(QString::fromStdString(Config.password));
  CreateShortcut(platform::ExecutablePath(), kApplicationTitle);
  CreateLogger();
}

void TFormLogin::FormShow() {
  if (!isVisible()) return;
  // Auto sign-in goes through the button handler, so its empty-box checks and failure boxes apply
  // as they do for a click.
  if (Config.autologin) AdvGlowButton1Click();
  // This also runs after an auto sign-in attempt; when an account is already filled in, the cursor
  // starts in the password box.
  if (!txt_code->text().isEmpty()) txt_password->setFocus();
}

void TFormLogin::FormClose() { FreeLogger(); }

bool TFormLogin::event(QEvent* event) {
  if (event->type() == kWmUser) {
    WMHide();
    // The event is consumed here, so the base class never sees the posted kWmUser event.
    return true;
  }
  return TFormBase::event(event);
}

void TFormLogin::WMHide() { hide(); }

// ---- Edit boxes and check boxes --------------------------------------------------------

bool TFormLogin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txt_code || watched == txt_password) {
    auto* edit = static_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::FocusIn) txt_codeEnter(edit);
    if (event->type() == QEvent::FocusOut) txt_codeExit(edit);
  }
  // Focus events are only observed: the base class's result is returned, so the edits still
  // receive them.
  return TFormBase::eventFilter(watched, event);
}

void TFormLogin::txt_codeEnter(QLineEdit* edit) { editor::SetFocusLook(edit, true); }

void TFormLogin::txt_codeExit(QLineEdit* edit) { editor::SetFocusLook(edit, false); }

void TFormLogin::cb_rememberClick() {
  // With cb_autologinClick this keeps auto sign-in from staying checked without a remembered
  // password. Unchecking remember clears autologin. That toggle calls cb_autologinClick, which
  // does nothing for an unchecked box, so the pair cannot loop.
  if (!cb_remember->isChecked()) cb_autologin->setChecked(false);
}

void TFormLogin::cb_autologinClick() {
  if (cb_autologin->isChecked()) cb_remember->setChecked(true);
}

// ---- Buttons ---------------------------------------------------------------------------

void TFormLogin::AdvGlowButton1Click() {
  // Blanks are trimmed only for the emptiness tests; the account and password sent to Verify are
  // the untrimmed texts.
  if (TrimBlanks(txt_code->text()).isEmpty()) {
    FormMsg->showInfo(kNotice, QStringLiteral("请输入登录帐号或手机号码!"), kConfirm);
    txt_code->setFocus();
    return;
  }
  if (TrimBlanks(txt_password->text()).isEmpty()) {
    FormMsg->showInfo(kNotice, QStringLiteral("请输入登录密码!"), kConfirm);
    txt_password->setFocus();
    return;
  }
  // The new session record is read on the call's thread and made the session on this one.
  std::shared_ptr<Korvane::TCompany> record;
  const Korvane::TMYResult result =
      CallWhileWaiting([account = txt_code->text().toStdString(), password = txt_password->text().toStdString(),
                        &record] { return Korvane::Verify(Korvane::VerifyMode::User, account, password, record); });
  // The record is installed whenever Verify filled one, even if the result reports a failure.
  if (record) Korvane::SetCompany(std::move(record));
  if (result.success)
    signedIn();
  else
    showSignInFailure(result);
}

void TFormLogin::signedIn() {
  auAutoUpgrader->confirmSignIn();
  Config.user = txt_code->text().toStdString();
  // The password is cleared first and refilled only when remember is checked, so signing in with
  // it unchecked removes a stored password from the saved settings.
  Config.password.clear();
  Config.remember = cb_remember->isChecked();
  Config.autologin = cb_autologin->isChecked();
  if (cb_remember->isChecked()) Config.password = txt_password->text().toStdString();
  saveSignInSettings();

  // With auto sign-in this can run from FormShow while the window is being shown. In that case the
  // hide is posted as kWmUser and done in event when the event loop delivers it.
  if (Config.autologin)
    QCoreApplication::postEvent(this, new QEvent(kWmUser));
  else
    hide();

  // The fleet window opens only if that link is set, and it receives the upgrader's version
  // number.
  if (WindowLinks().showFleetWindow) WindowLinks().showFleetWindow(auAutoUpgrader->versionNumber());
}

// A settings file that cannot be written (a full disk, a locked or read-only file) is reported
// as any failed write is, and the sign-in goes on with the settings of this run in memory.
void TFormLogin::saveSignInSettings() {
  // Only ESettingsWrite is caught; any other exception leaves this method.
  try {
    saveConfig(Config);
  } catch (const ESettingsWrite& failure) {
    ShowErrorReport(QString::fromUtf8(failure.what()));
  }
}

void TFormLogin::showSignInFailure(const Korvane::TMYResult& result) {
  // Code "622" shows the activation box and opens the portal. Every other code goes to
  // ShowCallFailure with the DNS hint (N1), and the service report serves as the text for codes it
  // does not list.
  if (result.code == "622") {
    login::ShowActivationNeeded(result);
    return;
  }
  login::ShowCallFailure(result, login::TNetworkText::N1, login::ServiceReport(result));
}

void TFormLogin::AdvGlowButton2Click() { OpenInBrowser(Korvane::PortalBaseUrl() + "/password/reset/step1"); }

void TFormLogin::AdvGlowButton3Click() {
  // The registration window is modal. On mrOk only its account name is copied in; the password box
  // is left as it was.
  if (FormRegist->exec() == mrOk) txt_code->setText(FormRegist->txt_account->text());
}
