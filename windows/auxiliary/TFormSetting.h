// The display-settings dialog "显示设置" of the fleet window's vehicle grid: the font size, and
// whether column widths and row heights follow the texts. It reads and writes the three keys
// of section GRID of the settings file, and nothing else. The fleet window creates one for
// each use and shows it modally; "确定" gives OK (1), "取消", Esc and the frame's close button
// give cancel (2) and write nothing.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include "shell/TFormBase.h"
#include "shell/TGlowButton.h"
#include "windows/auxiliary/TDropDownList.h"

class QKeyEvent;

class TFormSetting : public TFormBase {
  Q_OBJECT

 public:
  explicit TFormSetting(QWidget* parent = nullptr);

  QWidget* Panel1;
  QLabel* Label1;
  TDropDownList* comb_fontsize;
  QCheckBox* chb_autowidth;
  QCheckBox* chb_autoheigth;
  TGlowButton* btn_save;    // 确定
  TGlowButton* btn_cancel;  // 取消

  // Fills the controls from section GRID; a missing key shows its default.
  void loadDisplaySettings();
  // Writes all three keys, changed or not. A key that cannot be written throws the settings
  // file's write error, and the keys after it stay unwritten.
  void saveDisplaySettings();

 public slots:
  // The result is OK before the keys are written: the window closes with OK even when a
  // write fails, and the failure goes on to the application's error report.
  void btn_saveClick();
  void btn_cancelClick();

 protected:
  void FormCreate() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildContent();
  QCheckBox* addCheckBox(const char* name, const QString& caption, int top);
};
