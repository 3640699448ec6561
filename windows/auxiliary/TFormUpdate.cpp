/*
 * Builds the update-offer window at fixed places: the offered version in orange, the running
 * version, read-only release notes, the restart notice and two buttons. showOffer fills in the
 * version and notes, makes the window modal for the whole client and centres it over a widget
 * before showing it. Each button ends it through done() with mrOk or mrCancel, which the caller
 * gets from finished().
 */
#include "windows/auxiliary/TFormUpdate.h"

#include <QPalette>

#include "shell/Colours.h"
#include "shell/Fonts.h"
#include "shell/Panels.h"
#include "shell/Version.h"
#include "windows/auxiliary/UpdateScreen.h"

namespace {

const QColor kVersionColour(0xE3, 0x52, 0x1F);

QLabel* NewTextLabel(QWidget* parent, const char* name, const QFont& font, const QRect& place) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(font);
  // Plain text, so a version or notes text from the server is never read as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(place);
  return label;
}

}  // namespace

TFormUpdate::TFormUpdate(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FormUpdate"));
  setWindowTitle(QStringLiteral("软件更新"));
  // Over the client's other windows, the maximised fleet window among them, as a message box.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(360, 318);
  buildContent();
  FormCreate();
}

void TFormUpdate::buildContent() {
  Panel1 = NewPanel(this, "Panel1", kWindowColour);
  lb_version = NewTextLabel(Panel1, "lb_version", SimSunFont(16, true), QRect(16, 12, 320, 20));
  QPalette palette = lb_version->palette();
  palette.setColor(QPalette::WindowText, kVersionColour);
  lb_version->setPalette(palette);
  lb_current = NewTextLabel(Panel1, "lb_current", SimSunFont(14), QRect(16, 36, 320, 18));
  // The running version is fixed at construction; only the offered one changes per offer.
  lb_current->setText(QStringLiteral("当前版本 v") + QString::fromUtf8(kVersionText));

  txt_notes = new QPlainTextEdit(Panel1);
  txt_notes->setObjectName(QStringLiteral("txt_notes"));
  txt_notes->setAccessibleName(QStringLiteral("更新内容"));
  txt_notes->setFont(SimSunFont(14));
  txt_notes->setReadOnly(true);
  // The notes take no focus, so the focus that showOffer gives btn_ok stays on the buttons.
  txt_notes->setFocusPolicy(Qt::NoFocus);
  txt_notes->setGeometry(16, 60, 320, 140);

  lb_question = new TLinesLabel(Panel1);
  lb_question->setObjectName(QStringLiteral("lb_question"));
  lb_question->setFont(SimSunFont(14));
  lb_question->setTextFormat(Qt::PlainText);
  lb_question->setWordWrap(true);
  lb_question->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  lb_question->setGeometry(16, 206, 320, 40);
  lb_question->setText(QStringLiteral("点击确认立即下载并安装新版本\n安装完成后程序将自动重新启动"));

  btn_ok = NewButton(Panel1, "btn_ok", QStringLiteral("确认"), QRect(104, 252, 63, 23));
  btn_ok->setDefault(true);
  btn_cancel = NewButton(Panel1, "btn_cancel", QStringLiteral("取消"), QRect(190, 252, 63, 23));
  connect(btn_ok, &QPushButton::clicked, this, &TFormUpdate::btn_okClick);
  connect(btn_cancel, &QPushButton::clicked, this, &TFormUpdate::btn_cancelClick);
}

void TFormUpdate::FormCreate() {
  TFormBase::FormCreate();
  placeContent(Panel1);
  compactTitleBar();
  hideMinButton();
}

void TFormUpdate::showOffer(const TUpdateInfo& info, const QWidget* over) {
  lb_version->setText(QStringLiteral("发现新版本 v") + QString::fromStdString(info.version));
  QString notes = QString::fromStdString(info.notes);
  // Windows line ends become single line feeds before the text reaches the editor.
  notes.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  txt_notes->setPlainText(notes);
  // Set before show(), because Qt applies a window's modality when the window is shown.
  setWindowModality(Qt::ApplicationModal);
  move(CentredOver(over, size()));
  show();
  raise();
  activateWindow();
  // Focus goes to btn_ok only after the window is active.
  btn_ok->setFocus();
}

void TFormUpdate::btn_okClick() { done(mrOk); }

void TFormUpdate::btn_cancelClick() { done(mrCancel); }
