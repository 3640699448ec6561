// The vehicle editor: adds a vehicle to the fleet (mode 1), edits one (mode 2) or shows one
// (mode 3). It checks every field before the service is called, saves through the service, and
// after a save updates the fleet list, the fleet grid and the fleet window's status bar itself,
// then closes. It also locates the vehicle at once, changes its locating mobile and picks its
// destinations and types. Not modal: every opening is a window of its own, released when it
// closes.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QString>

#include "Korvane/FleetList.h"
#include "Korvane/TMYResult.h"
#include "shell/TFormBase.h"
#include "shell/TGlowButton.h"
#include "windows/editor/THiddenEdit.h"

class TPlatePad;
class TNumberPad;

class TFormInput : public TFormBase {
  Q_OBJECT

 public:
  static constexpr int kNew = 1;
  static constexpr int kEdit = 2;
  static constexpr int kView = 3;

  explicit TFormInput(QWidget* parent = nullptr);

  // Titles the window, applies the mode, loads the record (none in mode 1) and shows the
  // window without making it modal.
  void openCar(const QString& title, int mode, Korvane::CarPtr car);

  // The fixed lengths and tonnages of the two menus, in their order.
  static QStringList lengthItems();
  static QStringList tonnageItems();

  // A plate of exactly 8 bytes: a province abbreviation, a Latin letter, five letters or digits.
  static bool checkPlate(const QString& plate);
  // Four type codes of which the first two (axles, cargo body) are given.
  static bool checkModel(const QString& codes);

  int inputMode = kNew;
  Korvane::CarPtr currentCar;  // the fleet list's record of the vehicle; none in mode 1
  QLineEdit* keyTarget = nullptr;

  // ---- Controls -----------------------------------------------------------------------
  QWidget* Panel1;
  QLineEdit* txt_mobile;
  TGlowButton* btn_mobile;
  THiddenEdit* txt_code;
  QLabel* lb_local;
  THiddenEdit* txt_local;
  QLineEdit* txt_local_status;  // never shown
  QLineEdit* txt_driver;
  QRadioButton* rb_m;
  QRadioButton* rb_f;
  QLineEdit* txt_driverCode;
  THiddenEdit* txt_flow;
  TGlowButton* btn_flow_choose;
  TGlowButton* btn_flow_del;
  THiddenEdit* txt_model;
  TGlowButton* btn_model;
  QLineEdit* txt_length;
  QLabel* lb_length;
  TGlowButton* btn_length;
  QLineEdit* txt_width;
  QLineEdit* txt_height;
  QLineEdit* txt_tonnage;
  QLabel* lb_tonnage;
  TGlowButton* btn_tonnage;
  QLineEdit* txt_volume;
  QPlainTextEdit* txt_memo;
  QCheckBox* chb_open;
  TGlowButton* btn_check;
  TGlowButton* btn_save;
  TGlowButton* btn_cancel;
  TPlatePad* pan_code;
  TNumberPad* pan_num;
  QMenu* pm_length;
  QMenu* pm_tonnage;

 public slots:
  void btn_saveClick();
  void btn_checkClick();
  void btn_cancelClick();
  void btn_mobileClick();
  void btn_flow_chooseClick();
  void btn_flow_delClick();
  void btn_modelClick();
  void btn_lengthClick();
  void btn_tonnageClick();

 protected:
  void FormCreate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  // The pickers, modal and made for the one use; 1 when they close with OK. Tests replace them.
  virtual int pickAreas(THiddenEdit* names);
  virtual int pickTypes(THiddenEdit* captions);
  virtual int changeMobile(QString& number);

 private:
  // Layout.
  void buildContent();
  void buildFirstRows();
  void buildTypeRows();
  void buildBottomRow();
  void buildMenus();
  void buildPads();
  QLineEdit* addBox(QLineEdit* box, const char* name, const QString& label, int left, int top, int width);

  // Opening.
  void setMode(int mode);
  void loadCar(const Korvane::TCar& car);
  QString typeCaptions(const Korvane::TCar& car) const;
  QString areaCodes(const QString& names) const;

  // Input.
  bool mobileKeyAccepted(const QKeyEvent& event) const;
  void txt_codeEnter();
  void txt_widthEnter(QLineEdit* box);
  void hidePads();
  void openMenuNearPointer(QMenu* menu);

  // Checks, in order; false after the first failure was shown.
  bool checkInput();
  bool refuse(bool failed, const QString& message, QWidget* focus);

  // Saving.
  Korvane::CarPtr carFromInput() const;
  void savedCar(const Korvane::CarPtr& car);
  void showSaveFailure(const Korvane::TMYResult& result);
  void locatedCar(const Korvane::TMYResult& result);
};
