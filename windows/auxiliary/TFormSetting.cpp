/*
 * A dialog for the vehicle list's display settings: the font size and whether column widths and
 * row heights adjust themselves. The constructor builds the controls, then FormCreate places them
 * and loads the values from the settings file's grid section. Saving writes the same three keys
 * back and closes the dialog with mrOk; cancel and Esc close it with mrCancel and write nothing.
 */
#include "windows/auxiliary/TFormSetting.h"

#include <QKeyEvent>
#include <QScopeGuard>

#include "shell/Colours.h"
#include "shell/Fonts.h"
#include "shell/Panels.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"

namespace {

// Used when the settings file has no font size.
const QString kDefaultFontSize = QStringLiteral("11");
// The sizes offered in the list. A stored size that is not in the list is still shown and saved
// unchanged by TDropDownList.
const QStringList kFontSizes = {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
                                QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                                QStringLiteral("20"), QStringLiteral("22"), QStringLiteral("24"), QStringLiteral("26"),
                                QStringLiteral("28"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};

// The shared left edge of the label and the check boxes.
constexpr int kControlsLeft = 72;

}  // namespace

TFormSetting::TFormSetting(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FormSetting"));
  setWindowTitle(QStringLiteral("显示设置"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  resize(295, 300);
  setPosition(TPosition::poMainFormCenter);
  // Must come before FormCreate, which places Panel1 and loads the values into these controls.
  buildContent();
  FormCreate();
}

void TFormSetting::buildContent() {
  Panel1 = NewPanel(this, "Panel1", kWindowColour);
  Label1 = NewLabel(Panel1, QStringLiteral("字体大小:"), kControlsLeft, 53);
  Label1->setObjectName(QStringLiteral("Label1"));
  comb_fontsize = new TDropDownList(Panel1);
  comb_fontsize->setObjectName(QStringLiteral("comb_fontsize"));
  comb_fontsize->setFont(SimSunFont(14));
  comb_fontsize->addItems(kFontSizes);
  comb_fontsize->setGeometry(144, 48, 70, 23);
  chb_autowidth = addCheckBox("chb_autowidth", QStringLiteral("车辆列表列宽自动调整"), 96);
  chb_autoheigth = addCheckBox("chb_autoheigth", QStringLiteral("车辆列表行高自动调整"), 128);
  btn_save = NewButton(Panel1, "btn_save", QStringLiteral("确定"), QRect(62, 207, 63, 21));
  btn_cancel = NewButton(Panel1, "btn_cancel", QStringLiteral("取消"), QRect(158, 207, 63, 21));
  connect(btn_save, &QPushButton::clicked, this, &TFormSetting::btn_saveClick);
  connect(btn_cancel, &QPushButton::clicked, this, &TFormSetting::btn_cancelClick);
}

// adjustSize makes the box as wide as its caption.
QCheckBox* TFormSetting::addCheckBox(const char* name, const QString& caption, int top) {
  auto* box = new QCheckBox(caption, Panel1);
  box->setObjectName(QString::fromLatin1(name));
  box->setFont(SimSunFont(14));
  box->move(kControlsLeft, top);
  box->adjustSize();
  return box;
}

void TFormSetting::FormCreate() {
  TFormBase::FormCreate();
  compactTitleBar();
  hideMinButton();
  placeContent(Panel1);
  loadDisplaySettings();
}

void TFormSetting::loadDisplaySettings() {
  const TIniFile ini(SettingsFilePath());
  // Any stored text is accepted, including one that is not in the list.
  comb_fontsize->setText(
      QString::fromStdString(ini.ReadString(kSectionGrid, "fontsize", kDefaultFontSize.toStdString())));
  chb_autowidth->setChecked(ini.ReadBool(kSectionGrid, "autocolwidth", false));
  chb_autoheigth->setChecked(ini.ReadBool(kSectionGrid, "autorowheigth", false));
}

void TFormSetting::saveDisplaySettings() {
  TIniFile ini(SettingsFilePath());
  // text() gives the shown text even when no item is selected, so a size from outside the list is
  // written back as it was read.
  ini.WriteString(kSectionGrid, "fontsize", comb_fontsize->text().toStdString());
  ini.WriteBool(kSectionGrid, "autocolwidth", chb_autowidth->isChecked());
  ini.WriteBool(kSectionGrid, "autorowheigth", chb_autoheigth->isChecked());
}

void TFormSetting::btn_saveClick() {
  // The result is set first. The guard closes the dialog with mrOk whether the save returns or
  // throws.
  setResult(mrOk);
  const auto close = qScopeGuard([this] { done(mrOk); });
  saveDisplaySettings();
}

void TFormSetting::btn_cancelClick() { done(mrCancel); }

// Any other key is handled by TFormBase.
void TFormSetting::keyPressEvent(QKeyEvent* event) {
  // Esc presses "取消".
  if (event->key() == Qt::Key_Escape) {
    btn_cancelClick();
    event->accept();
    return;
  }
  TFormBase::keyPressEvent(event);
}
