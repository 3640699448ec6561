/*
 * Builds three labelled rows on one panel: the read-only current number, then the new number
 * twice. Two buttons sit below, and the window closes with OK only when the new number passes four
 * checks. The constructor calls FormCreate after buildContent, so the frame is placed around the
 * finished panel. Each box's focus events come through this window's filter for their look, and
 * FormShow puts the focus into the first new-number box.
 */
#include "windows/editor/TFormMobile.h"

#include <QKeyEvent>
#include <QLabel>

#include "Korvane/FleetList.h"
#include "shell/Colours.h"
#include "shell/Forms.h"
#include "shell/Panels.h"
#include "shell/TFormMsg.h"
#include "windows/editor/EditLook.h"

namespace {

// The system's tooltip background colour of the read-only box.
const QColor kInfoColour(0xFF, 0xFF, 0xE1);
const QString kNotice = QStringLiteral("提示");
const QString kError = QStringLiteral("错误");
const QString kConfirm = QStringLiteral("确认");

// IsTaken: any vehicle of the fleet list has this locate number.
constexpr int kAnyVehicleHasTheNumber = 3;

constexpr int kEditLeft = 136;
constexpr int kEditWidth = 153;
constexpr int kEditHeight = 21;
// Labels end a little left of their box; marks stand a little right of it.
constexpr int kLabelLeft = 8;
constexpr int kLabelRight = 132;
constexpr int kMarkLeft = kEditLeft + kEditWidth + 4;
// Labels and marks sit on the text line of their edit box.
constexpr int kTextOffset = 4;

}  // namespace

TFormMobile::TFormMobile(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FormMobile"));
  setWindowTitle(QStringLiteral("修改随车手机号"));
  resize(340, 224);
  setPosition(TPosition::poMainFormCenter);
  buildContent();
  FormCreate();
}

void TFormMobile::buildContent() {
  Panel1 = NewPanel(this, "Panel1", kWindowColour);
  txt_mobile = addRow(35, QStringLiteral("原随车手机:"), "txt_mobile");
  txt_newmobile = addRow(67, QStringLiteral("新随车手机:"), "txt_newmobile");
  txt_re_newmobile = addRow(99, QStringLiteral("确认新随车手机:"), "txt_re_newmobile");
  txt_mobile->setReadOnly(true);
  editor::StyleEditBox(txt_mobile, kInfoColour);
  txt_newmobile->setMaxLength(11);
  txt_re_newmobile->setMaxLength(11);
  buildButtons();

  // The tab chain starts at the first new-number box and reaches the read-only box last.
  const QList<QWidget*> order = {txt_newmobile, txt_re_newmobile, btn_save, btn_cancel, txt_mobile};
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

QLineEdit* TFormMobile::addRow(int top, const QString& label, const char* name) {
  QLabel* caption = NewLabel(Panel1, label, kLabelLeft, top + kTextOffset);
  caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The label gets a fixed width of 132 − 8 = 124 and is right-aligned. Every caption therefore
  // ends just left of the box at 136, whatever its length.
  caption->setGeometry(kLabelLeft, top + kTextOffset, kLabelRight - kLabelLeft, caption->height());
  NewRequiredMark(Panel1, kMarkLeft, top + kTextOffset);
  auto* edit = new QLineEdit(Panel1);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setGeometry(kEditLeft, top, kEditWidth, kEditHeight);
  editor::StyleEditBox(edit);
  // Sends this box's focus events through eventFilter below for its focus look.
  edit->installEventFilter(this);
  return edit;
}

void TFormMobile::buildButtons() {
  btn_save = NewButton(Panel1, "btn_save", QStringLiteral("确定"), QRect(93, 143, 63, 21));
  btn_cancel = NewButton(Panel1, "btn_cancel", QStringLiteral("取消"), QRect(189, 143, 63, 21));
  connect(btn_save, &QPushButton::clicked, this, &TFormMobile::btn_saveClick);
  connect(btn_cancel, &QPushButton::clicked, this, &TFormMobile::btn_cancelClick);
}

void TFormMobile::FormCreate() {
  TFormBase::FormCreate();
  placeContent(Panel1);
  compactTitleBar();
  hideMinButton();
}

void TFormMobile::FormShow() { txt_newmobile->setFocus(); }

bool TFormMobile::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txt_mobile || watched == txt_newmobile || watched == txt_re_newmobile) {
    if (event->type() == QEvent::FocusIn) editor::SetFocusLook(static_cast<QLineEdit*>(watched), true);
    if (event->type() == QEvent::FocusOut) editor::SetFocusLook(static_cast<QLineEdit*>(watched), false);
  }
  // After the look is set, the event still goes on to the base class's filter, and that answer is
  // returned.
  return TFormBase::eventFilter(watched, event);
}

void TFormMobile::keyPressEvent(QKeyEvent* event) {
  // Esc cancels like the 取消 button and is accepted, so the base class does not handle it.
  if (event->key() == Qt::Key_Escape) {
    btn_cancelClick();
    event->accept();
    return;
  }
  TFormBase::keyPressEvent(event);
}

// ---- Checks ----------------------------------------------------------------------------

bool TFormMobile::checkEntry(bool failed, const QString& caption, const QString& text) {
  // A passing check shows nothing. A failing one shows its text under `caption` and returns false,
  // which stops the chain.
  if (!failed) return true;
  FormMsg->showInfo(caption, text, kConfirm);
  txt_newmobile->setFocus();
  return false;
}

void TFormMobile::btn_saveClick() {
  const QString mobile = txt_newmobile->text();
  // The checks stop at the first failure, in this order: same as the current number, already held
  // by a vehicle of the fleet list, empty, and different from the repeated entry. So an unchanged
  // number never reaches the fleet list test, and emptiness is checked only after that test.
  if (!checkEntry(mobile == txt_mobile->text(), kError, QStringLiteral("新随车手机与原随车手机相同!")) ||
      !checkEntry(Korvane::IsTaken(kAnyVehicleHasTheNumber, std::string(), mobile.toStdString()), kNotice,
                  QStringLiteral("随车手机已经添加")) ||
      !checkEntry(mobile.isEmpty(), kError, QStringLiteral("新随车手机不能为空!")) ||
      !checkEntry(mobile != txt_re_newmobile->text(), kError, QStringLiteral("两次手机号码输入不一致!")))
    return;
  done(mrOk);
}

void TFormMobile::btn_cancelClick() { done(mrCancel); }
