/*
 * Builds four columns of check boxes from the Korvane vehicle-type catalogue, one column per type
 * group. Each box is captioned from the catalogue and named by its type code. Checking a box
 * unchecks the rest of its group, so each group holds at most one choice. showCarType checks the
 * boxes for a four-item code text and runs the window modally; getCarType then reads names and
 * codes back from the checked boxes. The headers of groups 1 and 2 carry a red asterisk.
 */
#include "windows/editor/TFormCarType.h"

#include <QKeyEvent>
#include <QPalette>
#include <QStringList>

#include <span>
#include <string>

#include "Korvane/VehicleTypes.h"
#include "shell/Colours.h"
#include "shell/Fonts.h"

namespace {

// Group 4 puts its first 21 boxes in the left column and the rest in the right one.
constexpr int kLeftColumnBoxes = 21;
// Box rows are 16 pixels apart from top 16. For example, box i = 22 of group 4 goes to the right
// column, row 1, top 32.
constexpr int kBoxTop = 16;
constexpr int kBoxStep = 16;
constexpr int kBoxLeft = 16;
constexpr int kRightColumnLeft = 128;

// Places on the window: the frame's compact title bar above, the buttons below.
constexpr int kHeaderTop = 29;
constexpr int kHeaderHeight = 33;
// Group panels begin right under their headers, at 29 + 33 = 62.
constexpr int kGroupTop = kHeaderTop + kHeaderHeight;
constexpr int kGroupHeight = 352;
constexpr int kGroupsLeft = 3;
constexpr int kNarrowWidth = 121;
// Group 4 is twice as wide as the others so that it can hold two columns.
constexpr int kWideWidth = 241;
constexpr int kButtonTop = 415;

const QColor kHeaderColour(190, 201, 178);
const QColor kGroupColour(236, 240, 231);

// Without autoFillBackground the palette's Window colour would not be painted.
void Colour(QWidget* widget, const QColor& colour) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
}

}  // namespace

TFormCarType::TFormCarType(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FormCarType"));
  setWindowTitle(QStringLiteral("车型录入"));
  resize(610, 491);
  setPosition(TPosition::poMainFormCenter);
  Colour(Panel_main, kWindowColour);

  // The groups stand side by side at lefts 3, 124, 245 and 366; group 4 ends at 607, inside the
  // 610-wide window.
  int left = kGroupsLeft;
  buildGroup(1, left, kNarrowWidth, Korvane::TypeGroupHeader(1), true);
  left += kNarrowWidth;
  buildGroup(2, left, kNarrowWidth, Korvane::TypeGroupHeader(2), true);
  left += kNarrowWidth;
  buildGroup(3, left, kNarrowWidth, Korvane::TypeGroupHeader(3), false);
  left += kNarrowWidth;
  buildGroup(4, left, kWideWidth, Korvane::TypeGroupHeader(4), false);
  // buildGroup names the group panels RzPanel5 to RzPanel8, so these lookups find those panels.
  RzPanel5 = findChild<QWidget*>(QStringLiteral("RzPanel5"));
  RzPanel6 = findChild<QWidget*>(QStringLiteral("RzPanel6"));
  RzPanel7 = findChild<QWidget*>(QStringLiteral("RzPanel7"));
  RzPanel8 = findChild<QWidget*>(QStringLiteral("RzPanel8"));

  btn_OK = new TGlowButton(QStringLiteral("确定"), this);
  btn_OK->setObjectName(QStringLiteral("btn_OK"));
  btn_OK->setGeometry(194, kButtonTop, 75, 25);
  btn_cancel = new TGlowButton(QStringLiteral("放弃"), this);
  btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
  btn_cancel->setGeometry(338, kButtonTop, 75, 25);
  // autoDefault off keeps a focused button from becoming the default button.
  btn_OK->setAutoDefault(false);
  btn_cancel->setAutoDefault(false);
  connect(btn_OK, &QPushButton::clicked, this, &TFormCarType::btn_OKClick);
  connect(btn_cancel, &QPushButton::clicked, this, &TFormCarType::btn_cancelClick);

  // FormCreate runs once all children exist.
  FormCreate();
}

void TFormCarType::FormCreate() {
  TFormBase::FormCreate();
  compactTitleBar();
  hideMinButton();
}

// A header over the group and the group panel below it, holding one box per catalogue entry.
void TFormCarType::buildGroup(int group, int left, int width, std::string_view header, bool required) {
  auto* title = new QLabel(this);
  // The header gets the name RzPanel<group> and its panel RzPanel<group + 4>.
  title->setObjectName(QStringLiteral("RzPanel%1").arg(group));
  title->setFont(SimSunFont(14, true));
  title->setAlignment(Qt::AlignCenter);
  title->setTextFormat(Qt::RichText);
  const QString caption = QString::fromUtf8(header.data(), static_cast<qsizetype>(header.size()));
  // The header uses rich text so that the asterisk can be drawn red.
  title->setText(required ? caption + QStringLiteral("<font color=\"#FF0000\">*</font>") : caption);
  title->setFrameShape(QFrame::Box);
  Colour(title, kHeaderColour);
  title->setGeometry(left, kHeaderTop, width, kHeaderHeight);

  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("RzPanel%1").arg(group + 4));
  panel->setFrameShape(QFrame::Box);
  // The border is scoped by object name, so the check boxes inside do not get it.
  panel->setStyleSheet(QStringLiteral("QFrame#RzPanel%1 { border: 1px solid #B4BEA8; }").arg(group + 4));
  Colour(panel, kGroupColour);
  panel->setGeometry(left, kGroupTop, width, kGroupHeight);

  const std::span<const Korvane::TTypeEntry> entries = Korvane::TypeGroup(group);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto* box = new QCheckBox(
        QString::fromUtf8(entries[i].caption.data(), static_cast<qsizetype>(entries[i].caption.size())), panel);
    box->setObjectName(QString::fromLatin1(entries[i].code.data(), static_cast<qsizetype>(entries[i].code.size())));
    box->setFont(SimSunFont(12));
    // Only group 4 splits into two columns: box 21 and later go right, with rows counted again
    // from 0. Group 4 boxes are 112 wide; the others take the panel width less 16.
    const bool rightColumn = group == 4 && i >= kLeftColumnBoxes;
    const int row = static_cast<int>(rightColumn ? i - kLeftColumnBoxes : i);
    const int boxLeft = rightColumn ? kRightColumnLeft : kBoxLeft;
    box->setGeometry(boxLeft, kBoxTop + row * kBoxStep, (group == 4 ? 112 : width - kBoxLeft), 16);
    // boxes_ keeps catalogue order, which is also the display order.
    boxes_[group - 1].push_back(box);
    // toggled also fires for setChecked calls made in code, so checks done in showCarType go
    // through the group rule too.
    connect(box, &QCheckBox::toggled, this, [this, group, box] {
      switch (group) {
        case 1: CM1Click(box); break;
        case 2: CM2Click(box); break;
        case 3: CM3Click(box); break;
        default: CM4Click(box); break;
      }
    });
  }
}

void TFormCarType::CM1Click(QCheckBox* box) { applyGroupRule(1, box); }
void TFormCarType::CM2Click(QCheckBox* box) { applyGroupRule(2, box); }
void TFormCarType::CM3Click(QCheckBox* box) { applyGroupRule(3, box); }
void TFormCarType::CM4Click(QCheckBox* box) { applyGroupRule(4, box); }

void TFormCarType::applyGroupRule(int group, QCheckBox* box) {
  // Unchecking does nothing. The setChecked(false) calls fire toggled again, but they return at
  // once here, so there is no chain of calls.
  if (!box->isChecked()) return;
  for (QCheckBox* other : boxes_[group - 1])
    if (other->objectName() != box->objectName()) other->setChecked(false);
}

int TFormCarType::showCarType(const TCarType& carType) {
  // Only a text with exactly four items is applied: for example, "a,,c," gives four items. Any
  // other text checks nothing, and the boxes keep their states.
  const QStringList items = carType.codes.split(QLatin1Char(','));
  if (items.size() == kGroups) {
    for (int group = 1; group <= kGroups; ++group) {
      const QString& code = items[group - 1];
      if (code.isEmpty()) continue;
      for (QCheckBox* box : boxes_[group - 1])
        if (box->objectName() == code) box->setChecked(true);
    }
  }
  // exec returns the code handed to done: mrOk from 确定, mrCancel from 放弃 and Esc.
  return exec();
}

QCheckBox* TFormCarType::checkedBox(int group) const {
  // The first checked box in display order; nullptr when the group has none.
  for (QCheckBox* box : boxes_[group - 1])
    if (box->isChecked()) return box;
  return nullptr;
}

TCarType TFormCarType::getCarType() const {
  TCarType type;
  for (int group = 1; group <= kGroups; ++group) {
    const QCheckBox* box = checkedBox(group);
    const QString caption = box ? box->text() : QString();
    const QString code = box ? box->objectName() : QString();
    // codes gets a "," before every group after the first, so it always has four items. names gets
    // one only when both sides are non-empty. For example, captions "A", none and "C" give names
    // "A,C" and codes "a,,c,".
    if (group > 1) {
      if (!type.names.isEmpty() && !caption.isEmpty()) type.names += QLatin1Char(',');
      type.codes += QLatin1Char(',');
    }
    type.names += caption;
    type.codes += code;
  }
  return type;
}

QString TFormCarType::findCaption(int group, const QString& code) const {
  // A group outside 1 to 4 gives empty, before boxes_ is indexed.
  if (group < 1 || group > kGroups) return {};
  for (const QCheckBox* box : boxes_[group - 1])
    if (box->objectName() == code) return box->text();
  return {};
}

QString TFormCarType::getCaption(const QString& code) const {
  if (code.isEmpty()) return {};
  // Groups are searched in order, and the first caption found wins.
  for (int group = 1; group <= kGroups; ++group) {
    const QString caption = findCaption(group, code);
    if (!caption.isEmpty()) return caption;
  }
  return {};
}

// A static call: it reads the catalogue directly, without any window.
std::string_view TFormCarType::CatalogueCaption(std::string_view code) { return Korvane::TypeCaption(code); }

void TFormCarType::btn_OKClick() { done(mrOk); }

void TFormCarType::btn_cancelClick() { done(mrCancel); }

void TFormCarType::keyPressEvent(QKeyEvent* event) {
  // Esc cancels the window, and the event is accepted so that it goes no further; other keys go to
  // the base class.
  if (event->key() == Qt::Key_Escape) {
    btn_cancelClick();
    event->accept();
    return;
  }
  TFormBase::keyPressEvent(event);
}
