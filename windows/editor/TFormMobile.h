// The change-mobile window "修改随车手机号": the vehicle editor replaces a vehicle's locating
// mobile through it. The editor puts the current number into txt_mobile and shows the window
// modally; the new number is asked for twice and checked against the fleet list (no service
// is called). OK (1) leaves the new number in txt_newmobile; "取消", Esc and the frame's close
// button give cancel (2). The editor creates a window for each change and releases it after.
#pragma once

#include <QLineEdit>
#include <QString>
#include <QWidget>

#include "shell/TFormBase.h"
#include "shell/TGlowButton.h"

class QEvent;
class QKeyEvent;

class TFormMobile : public TFormBase {
  Q_OBJECT

 public:
  explicit TFormMobile(QWidget* parent = nullptr);

  QWidget* Panel1;
  QLineEdit* txt_mobile;        // the current number, read-only
  QLineEdit* txt_newmobile;     // the new number
  QLineEdit* txt_re_newmobile;  // the new number once more
  TGlowButton* btn_save;        // 确定
  TGlowButton* btn_cancel;      // 取消

 public slots:
  // The checks in their order; the first failure shows its message and puts the focus into
  // txt_newmobile; when all pass the window closes with OK.
  void btn_saveClick();
  void btn_cancelClick();

 protected:
  void FormCreate() override;
  void FormShow() override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildContent();
  QLineEdit* addRow(int top, const QString& label, const char* name);
  void buildButtons();
  bool checkEntry(bool failed, const QString& caption, const QString& text);
};
