/*
 * Shows the message box on the frameless frame and runs it modally. The constructor lays out
 * Panel1 with the text label and two buttons, puts it into Panel_main and compacts the title bar.
 * showInfo and showConfirm give up while the box is visible. Otherwise they size the box to the
 * text with fitToText, place the buttons, and block in exec until a button or the close button
 * calls done. The OK handler may first carry out the action named by its caption.
 */
#include "shell/Colours.h"
#include "shell/TFormMsg.h"

#include <QPalette>

#include <string_view>

#include "Korvane/AccountCalls.h"
#include "Korvane/CallLayer.h"
#include "shell/BrowserOpener.h"
#include "shell/Fonts.h"
#include "platform/platform.h"

namespace {

const QString kPlainCaption = QStringLiteral("确认");
// Wrapping is estimated in code page 936 bytes, where a Chinese character takes 2 bytes, so about
// 17 of them fill a row.
constexpr int kRowBytes = 35;
constexpr int kRowHeight = 8;
constexpr int kLineHeight = 12;

// The extra height of a text: counted in bytes of code page 936, lines ended by CR.
int ExtraHeight(std::string_view bytes) {
  // The appended CR ends the last line, so a text without CR counts as one line. A lone LF neither
  // ends a line nor counts as a byte. For a 70-byte line, CR LF and a 5-byte line, the first line
  // adds 70/35×8 = 16, the second adds 0, and the two lines add 12, giving 28.
  const std::string text = std::string(bytes) + '\r';
  int lines = 0;
  int extra = 0;
  std::size_t length = 0;
  for (const char c : text) {
    if (c == '\r') {
      ++lines;
      extra += static_cast<int>(length / kRowBytes) * kRowHeight;
      length = 0;
    } else if (c != '\n') {
      ++length;
    }
  }
  return extra + (lines - 1) * kLineHeight;
}

// The label draws line breaks as LF.
QString DisplayText(QString text) {
  // CR LF is replaced first, so it becomes one LF and not two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

TFormMsg::TFormMsg(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FormMsg"));
  setWindowTitle(QStringLiteral("提示"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(289, 145);
  setPosition(TPosition::poScreenCenter);

  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAutoFillBackground(true);
  QPalette palette = Panel1->palette();
  palette.setColor(QPalette::Window, kWindowColour);
  Panel1->setPalette(palette);

  Label1 = new TLinesLabel(Panel1);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFont(SimSunFont(14));
  Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Label1->setWordWrap(true);
  Label1->setTextFormat(Qt::PlainText);
  // The label's 41, the window's 149 and the buttons' y of 68 are the one-line sizes to which
  // fitToText adds the extra height.
  Label1->setGeometry(16, 33, 249, 41);
  // A text line is higher than the 12 pixels the box grows by for it; a blank line between
  // paragraphs takes no more than those 12, so that texts of several paragraphs stay clear of
  // the buttons.
  Label1->setEmptyLineHeight(kLineHeight);

  btn_ok = new TGlowButton(kPlainCaption, Panel1);
  btn_ok->setObjectName(QStringLiteral("btn_ok"));
  btn_ok->setGeometry(80, 68, 49, 23);
  btn_ok->setDefault(true);
  btn_cancel = new TGlowButton(QStringLiteral("取消"), Panel1);
  btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
  btn_cancel->setGeometry(152, 68, 49, 21);
  btn_cancel->setAutoDefault(false);
  connect(btn_ok, &QPushButton::clicked, this, &TFormMsg::btn_okClick);
  connect(btn_cancel, &QPushButton::clicked, this, &TFormMsg::btn_cancelClick);

  // Runs last, once Panel1 and the buttons exist, as the frame expects.
  FormCreate();
}

void TFormMsg::FormCreate() {
  TFormBase::FormCreate();
  placeContent(Panel1);
  compactTitleBar();
  hideMinButton();
}

void TFormMsg::fitToText(const QString& text) {
  const int extra = ExtraHeight(platform::Utf8ToCp936(text.toStdString()));
  // With the 28 of a two-line text, the label grows to 69, the window to 177, and both buttons
  // move to y 96.
  Label1->resize(Label1->width(), extra + 41);
  resize(width(), extra + 149);
  btn_ok->move(btn_ok->x(), extra + 68);
  btn_cancel->move(btn_cancel->x(), extra + 68);
}

void TFormMsg::showMessage(const QString& caption, const QString& text) {
  fitToText(text);
  // text_ keeps the text as given, CRs included; the label receives the LF form.
  text_ = text;
  Label_title->setText(caption);
  Label1->setText(DisplayText(text));
}

int TFormMsg::showInfo(const QString& caption, const QString& text, const QString& buttonCaption) {
  // While a box is on screen the new message is dropped and 0 is returned, so no second exec
  // starts on the same window.
  if (isVisible()) return mrNone;
  showMessage(caption, text);
  // The single button is centred at x 112.
  btn_ok->move(112, btn_ok->y());
  const bool action = buttonCaption != kPlainCaption;
  if (action) {
    btn_ok->setAutoSize(true);
    btn_ok->setCaption(buttonCaption);
  }
  btn_cancel->hide();
  const int result = exec();
  // Restores the plain 49-pixel button, so the next box starts from the designed button.
  if (action) {
    btn_ok->setAutoSize(false);
    btn_ok->setCaption(kPlainCaption);
    btn_ok->resize(49, btn_ok->height());
  }
  return result;
}

int TFormMsg::showConfirm(const QString& caption, const QString& text) {
  if (isVisible()) return mrNone;
  showMessage(caption, text);
  btn_ok->move(80, btn_ok->y());
  btn_cancel->move(152, btn_cancel->y());
  btn_cancel->show();
  return exec();
}

void TFormMsg::btn_okClick() {
  // An action that cannot be carried out (no browser, no repair command) is let go.
  const QString caption = btn_ok->caption();
  // The caption set by showInfo decides the action. A plain "确认" matches none of them, and the box
  // just closes with 1.
  if (caption == QStringLiteral("体验新版"))
    OpenInBrowser(Korvane::PortalUrl("", ""));
  else if (caption == QStringLiteral("立即领取"))
    OpenInBrowser(Korvane::PortalUrl("account_rebates", ""));
  else if (caption == QStringLiteral("尝试修复"))
    Korvane::RepairNetwork();
  done(mrOk);
}

void TFormMsg::btn_cancelClick() { done(mrCancel); }
