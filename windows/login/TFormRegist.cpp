/*
 * Builds the registration dialog in code and sends its entries to the service. Showing the dialog
 * opens an access session through Verify. The event filter gives the seven edits their focus look
 * and drops characters the account and mobile boxes refuse, whether typed or composed by an input
 * method. The code button asks the service to send a code to the mobile number. The register
 * button checks the entries in a fixed order, stopping at the first failure, then calls
 * RegisterUser and closes with mrOk, on which the login window takes over the account name.
 */
#include "windows/login/TFormRegist.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPalette>

#include "Korvane/AccountCalls.h"
#include "Korvane/FieldRules.h"
#include "shell/Colours.h"
#include "shell/Fonts.h"
#include "shell/Forms.h"
#include "shell/Panels.h"
#include "shell/TFormMsg.h"
#include "shell/WaitingCall.h"
#include "platform/platform.h"
#include "windows/login/CallFailure.h"
#include "windows/editor/EditLook.h"
#include "windows/editor/KeyFilter.h"
#include "shell/TrimBlanks.h"

namespace {

// The system's info-background colour of read-only boxes.
const QColor kInfoColour(0xFF, 0xFF, 0xE1);
const QString kNotice = QStringLiteral("提示");
const QString kError = QStringLiteral("错误");
const QString kConfirm = QStringLiteral("确认");

// Rows are 32 pixels apart, starting at top 24. Each row's label, edit and required mark share the
// row's top and use these left edges.
constexpr int kLabelLeft = 16;
constexpr int kEditLeft = 88;
constexpr int kMarkLeft = 244;
// Labels and marks sit on the text line of their edit box.
constexpr int kTextOffset = 4;

std::string Utf8(const QLineEdit* edit) { return edit->text().toStdString(); }

// Utf8 keeps blanks and gives the values that are sent; Trimmed is used only by the checks.
std::string Trimmed(const QLineEdit* edit) { return TrimBlanks(edit->text()).toStdString(); }

}  // namespace

TFormRegist::TFormRegist(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FormRegist"));
  setWindowTitle(QStringLiteral("用户注册"));
  resize(357, 319);
  setPosition(TPosition::poMainFormCenter);
  postShowHandler();
  buildContent();
  FormCreate();
}

void TFormRegist::buildContent() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAutoFillBackground(true);
  QPalette palette = Panel1->palette();
  palette.setColor(QPalette::Window, kWindowColour);
  Panel1->setPalette(palette);

  // Each addRow adds a label, styles the edit and installs this window as its event filter, then
  // returns the edit so the member is set in one line.
  txt_account = addRow(24, QStringLiteral("登录帐号:"), new QLineEdit(Panel1), "txt_account");
  txt_password = addRow(56, QStringLiteral("登录密码:"), new QLineEdit(Panel1), "txt_password");
  txt_repassword = addRow(88, QStringLiteral("确认密码:"), new QLineEdit(Panel1), "txt_repassword");
  txt_company = addRow(120, QStringLiteral("公司名称:"), new QLineEdit(Panel1), "txt_company");
  // txt_seat is created first so that the member keeps its TAreaEdit type; addRow's QLineEdit*
  // result is not needed for it.
  txt_seat = new TAreaEdit(Panel1);
  addRow(152, QStringLiteral("所 在 地:"), txt_seat, "txt_seat");
  txt_mobile = addRow(184, QStringLiteral("手机号码:"), new QLineEdit(Panel1), "txt_mobile");
  txt_verify = addRow(216, QStringLiteral("验 证 码:"), new QLineEdit(Panel1), "txt_verify");

  txt_password->setEchoMode(QLineEdit::Password);
  txt_repassword->setEchoMode(QLineEdit::Password);
  txt_seat->setReadOnly(true);
  // This must follow addRow, which has already styled the box; restyling it here gives the
  // read-only box the info colour.
  editor::StyleEditBox(txt_seat, kInfoColour);
  txt_mobile->setMaxLength(11);
  addMarks();
  buildButtons();

  const QList<QWidget*> order = {txt_account,    txt_password,   txt_repassword,  txt_company,
                                 txt_seat,       txt_mobile,     txt_verify,      AdvGlowButton1,
                                 AdvGlowButton3, AdvGlowButton2, btn_seat_choose, btn_seat_del};
  // Chains each widget to the next: 12 entries give 11 calls. Tab leaves the verification box for
  // register, then the code button, cancel and the two seat buttons.
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

QLineEdit* TFormRegist::addRow(int top, const QString& label, QLineEdit* edit, const char* name) {
  NewLabel(Panel1, label, kLabelLeft, top + kTextOffset);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(kEditLeft, top, 153, 21);
  editor::StyleEditBox(edit);
  edit->installEventFilter(this);
  return edit;
}

void TFormRegist::addMarks() {
  // One mark per row, at the same text offset as the labels; the extra label at x=254 sits beside
  // the account box only.
  for (const int top : {24, 56, 88, 120, 152, 184, 216}) NewRequiredMark(Panel1, kMarkLeft, top + kTextOffset);
  NewLabel(Panel1, QStringLiteral("昵称"), 254, 24 + kTextOffset);
}

void TFormRegist::buildButtons() {
  btn_seat_choose = NewButton(Panel1, "btn_seat_choose", QStringLiteral("选择"), QRect(254, 152, 38, 21));
  btn_seat_del = NewButton(Panel1, "btn_seat_del", QStringLiteral("清除"), QRect(297, 152, 38, 21));
  AdvGlowButton3 = NewButton(Panel1, "AdvGlowButton3", QStringLiteral("获取验证码"), QRect(254, 216, 81, 21));
  AdvGlowButton1 = NewButton(Panel1, "AdvGlowButton1", QStringLiteral("注册"), QRect(120, 248, 52, 20));
  AdvGlowButton2 = NewButton(Panel1, "AdvGlowButton2", QStringLiteral("取消"), QRect(184, 247, 52, 21));
  connect(btn_seat_choose, &QPushButton::clicked, this, &TFormRegist::btn_seat_chooseClick);
  connect(btn_seat_del, &QPushButton::clicked, this, &TFormRegist::btn_seat_delClick);
  connect(AdvGlowButton1, &QPushButton::clicked, this, &TFormRegist::AdvGlowButton1Click);
  connect(AdvGlowButton2, &QPushButton::clicked, this, &TFormRegist::AdvGlowButton2Click);
  connect(AdvGlowButton3, &QPushButton::clicked, this, &TFormRegist::AdvGlowButton3Click);
}

QList<QLineEdit*> TFormRegist::edits() const {
  // These are the seven boxes the event filter serves; the list is built anew at each call.
  return {txt_account, txt_password, txt_repassword, txt_company, txt_seat, txt_mobile, txt_verify};
}

void TFormRegist::FormCreate() {
  TFormBase::FormCreate();
  placeContent(Panel1);
  compactTitleBar();
  hideMinButton();
}

// ---- Showing: the access session -------------------------------------------------------

void TFormRegist::FormShow() {
  if (!isVisible()) return;
  std::shared_ptr<Korvane::TCompany> record;
  const Korvane::TMYResult result =
      CallWhileWaiting([&record] { return Korvane::Verify(Korvane::VerifyMode::Access, "", "", record); });
  if (record) Korvane::SetCompany(std::move(record));
  // Failures use N2, which leaves the DNS line out of the network text.
  if (!result.success) login::ShowCallFailure(result, login::TNetworkText::N2, login::ServiceReport(result));
}

// ---- Edit boxes ------------------------------------------------------------------------

bool TFormRegist::eventFilter(QObject* watched, QEvent* event) {
  const QList<QLineEdit*> boxes = edits();
  if (auto* edit = qobject_cast<QLineEdit*>(watched); edit != nullptr && boxes.contains(edit)) {
    if (event->type() == QEvent::FocusIn) EditEnter(edit);
    if (event->type() == QEvent::FocusOut) EditExit(edit);
    // A refused character's event is consumed, so it never reaches the box; focus events always go
    // on to the base class.
    if (refusedInput(watched, event)) return true;
  }
  return TFormBase::eventFilter(watched, event);
}

bool TFormRegist::refusedInput(QObject* watched, QEvent* event) {
  // Only the account and mobile boxes have character rules; the other boxes take any input.
  if (watched != txt_account && watched != txt_mobile) return false;
  const auto passes = [&](const QString& character) {
    return watched == txt_account ? txt_accountKeyPress(character) : txt_mobileKeyPress(character);
  };
  if (event->type() == QEvent::KeyPress) {
    const QString character = editor::TypedCharacter(*static_cast<QKeyEvent*>(event));
    // Keys that produce no character, and characters that editor::PassesEveryKeyFilter accepts,
    // are let through without the box's own test.
    if (character.isEmpty() || editor::PassesEveryKeyFilter(character)) return false;
    return !passes(character);
  }
  if (event->type() == QEvent::InputMethod) {
    // Characters composed by an input method are judged one by one, like typed ones.
    const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
    for (qsizetype i = 0; i < committed.size(); ++i) {
      // A surrogate pair is judged as one character. For "a" followed by a pair, i is 0, then 1,
      // where the pair is tested as one two-unit string; i is then moved to 2, and the loop ends
      // at 3.
      const qsizetype length = committed.at(i).isHighSurrogate() ? 2 : 1;
      // One refused character refuses the whole commit string, so none of it is inserted.
      if (!passes(committed.mid(i, length))) return true;
      i += length - 1;
    }
  }
  return false;
}

void TFormRegist::EditEnter(QLineEdit* edit) { editor::SetFocusLook(edit, true); }

void TFormRegist::EditExit(QLineEdit* edit) { editor::SetFocusLook(edit, false); }

bool TFormRegist::txt_accountKeyPress(const QString& character) {
  return Korvane::CheckPattern(character.toStdString(), "LoginName");
}

bool TFormRegist::txt_mobileKeyPress(const QString& character) {
  // Only one ASCII digit passes. A two-unit string such as a surrogate pair is refused, and so is
  // a full-width digit.
  return character.size() == 1 && character.at(0) >= QLatin1Char('0') && character.at(0) <= QLatin1Char('9');
}

// ---- Seat city -------------------------------------------------------------------------

void TFormRegist::btn_seat_chooseClick() {
  // The picker is modal and lives on the stack. It starts from the current text and hidden value,
  // and a cancel leaves the seat unchanged.
  TFormArea picker;
  picker.onlyOneCity = true;
  picker.txt_area->setText(txt_seat->text());
  picker.txt_area->setHiddenValue(txt_seat->hiddenValue());
  if (picker.exec() != mrOk) return;
  txt_seat->setText(picker.txt_area->text());
  txt_seat->setHiddenValue(picker.txt_area->hiddenValue());
}

void TFormRegist::btn_seat_delClick() {
  txt_seat->clear();
  // Both parts are cleared, because registration sends the hidden value, not the shown text.
  txt_seat->setHiddenValue(QString());
}

// ---- Verification code -----------------------------------------------------------------

void TFormRegist::AdvGlowButton3Click() {
  // This test is untrimmed: a number of blanks only passes here and is sent as typed.
  if (txt_mobile->text().isEmpty()) {
    FormMsg->showInfo(kError, QStringLiteral("手机号码不能为空!"), kConfirm);
    txt_mobile->setFocus();
    return;
  }
  const Korvane::TMYResult result =
      CallWhileWaiting([mobile = Utf8(txt_mobile)] { return Korvane::RequestCaptcha(mobile); });
  if (result.success) {
    FormMsg->showConfirm(kNotice, QStringLiteral("验证码已发送至您手机,请注意查收!\r\n\r\n"
                                                 "如果长时间未收到请检查短信拦截设置!\r\n"
                                                 "或者请联系客服协助解决!"));
  } else if (result.code == "621") {
    login::ShowActivationNeeded(result);
  } else {
    login::ShowCallFailure(result, login::TNetworkText::N1, login::ServiceReport(result));
  }
}

// ---- Registration ----------------------------------------------------------------------

bool TFormRegist::checkEntry(bool failed, const QString& caption, const QString& text, QLineEdit* focus) {
  // Returns true when the check passes. Otherwise it shows the box and moves the focus, so the ||
  // chain in entriesPass stops at the first failing entry.
  if (!failed) return true;
  FormMsg->showInfo(caption, text, kConfirm);
  focus->setFocus();
  return false;
}

bool TFormRegist::entriesPass() {
  const std::string account = Utf8(txt_account);
  const std::string password = Utf8(txt_password);
  const std::string company = Utf8(txt_company);
  const std::string mobile = Utf8(txt_mobile);
  // Only the first failing check is reported: with an empty account and a short password, only the
  // account message appears. The password length comes from platform::Cp936Length on the trimmed
  // text, not from the QString's size. The repeat compares untrimmed texts and focuses the first
  // password box. An account that matches the "Phone" pattern must equal the mobile number, both
  // trimmed; other accounts are not compared with it.
  if (!checkEntry(Trimmed(txt_account).empty(), kError, QStringLiteral("登录帐号不能为空!"), txt_account) ||
      !checkEntry(platform::Cp936Length(Trimmed(txt_password)) < 6, kError,
                  QStringLiteral("登录密码不能为空且长度至少6位!"), txt_password) ||
      !checkEntry(txt_password->text() != txt_repassword->text(), kError, QStringLiteral("两次密码输入不一致!"),
                  txt_password) ||
      !checkEntry(Trimmed(txt_company).empty(), kError, QStringLiteral("公司名称不能为空!"), txt_company) ||
      !checkEntry(Trimmed(txt_seat).empty(), kError, QStringLiteral("所在地不能为空!"), txt_seat) ||
      !checkEntry(Trimmed(txt_mobile).empty(), kError, QStringLiteral("手机号码不能为空!"), txt_mobile) ||
      !checkEntry(Trimmed(txt_verify).empty(), kError, QStringLiteral("验证码不能为空!"), txt_verify) ||
      !checkEntry(Korvane::CheckPattern(account, "Phone") && Trimmed(txt_account) != Trimmed(txt_mobile), kError,
                  QStringLiteral("登录帐号不能与手机号码不一致!"), txt_account) ||
      !checkEntry(Korvane::CheckPattern(company, "IllegalChar"), kNotice,
                  QStringLiteral("公司名称不能包含以下字符:\r\n\r\n"
                                 "~!#&%^&*()=+|\\[]{};':\",?/<>"),
                  txt_company))
    return false;
  // A password that matches the "Password" pattern only warns: confirming goes on, and cancelling
  // returns to the password box.
  if (Korvane::CheckPattern(password, "Password") &&
      FormMsg->showConfirm(kNotice, QStringLiteral("密码过于简单,存在安全隐患!\r\n"
                                                   "建议不要使用以下形式的密码:\r\n"
                                                   "123456,888888,aabbcc,全数字或字母\r\n\r\n"
                                                   "点击确认直接注册\r\n点击取消立即修改")) == mrCancel) {
    txt_password->setFocus();
    return false;
  }
  // The mobile number's pattern is checked last, after any password warning.
  return checkEntry(!Korvane::CheckPattern(mobile, "Phone"), kNotice, QStringLiteral("手机号码无效!"), txt_mobile);
}

void TFormRegist::AdvGlowButton1Click() {
  if (!entriesPass()) return;
  // All values are copied into the lambda before the call; the seat is sent as its hidden value,
  // not its shown text.
  const Korvane::TMYResult result = CallWhileWaiting(
      [account = Utf8(txt_account), password = Utf8(txt_password), company = Utf8(txt_company),
       mobile = Utf8(txt_mobile), code = Utf8(txt_verify), seat = txt_seat->hiddenValue().toStdString()] {
        return Korvane::RegisterUser(account, password, company, mobile, code, seat);
      });
  if (!result.success) {
    showRegistrationFailure(result);
    return;
  }
  FormMsg->showInfo(kNotice, QStringLiteral("用户注册成功!"), kConfirm);
  // mrOk is what the login window tests before taking txt_account's text.
  done(mrOk);
}

void TFormRegist::showRegistrationFailure(const Korvane::TMYResult& result) {
  if (result.code == "621") {
    login::ShowActivationNeeded(result);
    return;
  }
  // Unlike the other callers, this appends result.detail to the report for codes that
  // ShowCallFailure does not list.
  login::ShowCallFailure(result, login::TNetworkText::N2,
                         login::ServiceReport(result) + QString::fromStdString(result.detail));
}

// Closes with mrCancel, so the login window leaves its account box as it was.
void TFormRegist::AdvGlowButton2Click() { done(mrCancel); }
