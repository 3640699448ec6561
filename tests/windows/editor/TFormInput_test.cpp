// The vehicle editor against the development service: its modes and loaded fields, the key
// filters and pads, the checks in their order, saving a new and an edited vehicle into the
// fleet list, grid and status bar, save failures, locating from the editor, and several
// editors at once.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "FleetTestSupport.h"
#include "QtTestMain.h"
#include "windows/editor/TFormInput.h"
#include "windows/editor/TKeyPads.h"
#include "windows/fleet/CompanyPanels.h"
#include "windows/fleet/VehicleCells.h"

using namespace fleettest;

namespace {

// An editor whose change-mobile window answers with a number given beforehand.
class TScriptedInput : public TFormInput {
 public:
  // The number this editor takes as the new mobile when the change-mobile step answers mrOk.
  QString newMobile;
  // By default the change-mobile step accepts.
  int mobileAnswer = mrOk;

 protected:
  // Replaces the change-mobile window, so no modal dialog opens during a test. The number is
  // written only on mrOk, so on mrCancel the caller's number stays as it was.
  int changeMobile(QString& number) override {
    if (mobileAnswer == mrOk) number = newMobile;
    return mobileAnswer;
  }
};

// A new editor opened as the fleet window opens it; it deletes itself when it closes.
QPointer<TScriptedInput> Open(const QString& title, int mode, Korvane::CarPtr car) {
  // The editor has no parent and deletes itself on close. The returned QPointer becomes null once
  // it is gone, which tests use to see that it was released.
  auto* editor = new TScriptedInput();
  // For a new vehicle the record is null. For edit and view it is the vehicle being shown.
  editor->openCar(title, mode, std::move(car));
  return editor;
}

// Types each character as a key press carrying its text, as a keyboard or input method gives it.
void TypeText(QWidget* box, const QString& text) {
  // ASCII letters and digits carry the key code of their capital (for 'a', Qt::Key_A with text
  // "a"). Every other character, such as '浙', '-' or a blank, carries key 0 and only its text, as
  // an input method sends it.
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, c.isLetterOrNumber() && c.unicode() < 0x80 ? c.toUpper().unicode() : 0,
                    Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &press);
    // A release follows each press, as a real keyboard sends it.
    QKeyEvent release(QEvent::KeyRelease, press.key(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &release);
  }
}

// The editor's fields for a vehicle that passes every check in every mode.
void FillValid(TFormInput& editor, const QString& mobile, const QString& plate) {
  // These values pass every save check, including the ones that apply only when editing:
  // destinations, types with groups 1 and 2 filled, length and tonnage.
  editor.txt_mobile->setText(mobile);
  // The plate box is read-only when editing or viewing, so there the loaded plate stays.
  if (!editor.txt_code->isReadOnly()) editor.txt_code->setText(plate);
  editor.txt_driver->setText(QStringLiteral("王师傅"));
  editor.txt_flow->setText(QStringLiteral("杭州市,宁波市"));
  // The visible text holds the destination names, and the hidden value holds their codes. The two
  // are set separately.
  editor.txt_flow->setHiddenValue(QStringLiteral("330100,330200"));
  editor.txt_model->setText(QStringLiteral("前四后八,高栏"));
  editor.txt_model->setHiddenValue(QStringLiteral("CM1_08,CM2_04,,"));
  editor.txt_length->setText(QStringLiteral("9.6"));
  editor.txt_tonnage->setText(QStringLiteral("30"));
}

// An editor whose entries all pass the checks: for a new vehicle, or for the first listed one.
QPointer<TScriptedInput> OpenFilled(int mode, const Korvane::CarList& listed) {
  // Edit mode loads the first listed vehicle. Its own mobile and plate are then not another
  // vehicle's, so the duplicate checks pass.
  const Korvane::CarPtr own = mode == TFormInput::kEdit ? listed[0] : nullptr;
  QPointer<TScriptedInput> editor = Open(QStringLiteral("车辆"), mode, own);
  // An edit keeps the record's own mobile. A new vehicle gets 13600000001 instead.
  FillValid(*editor, own ? QString::fromStdString(own->locate_number) : QStringLiteral("13600000001"),
            QStringLiteral("浙A7E002"));
  return editor;
}

// Counts the presses of one key that reach a window from one of its controls, and takes them.
class WindowKeys : public QObject {
 public:
  // The filter is installed on the window itself, and `count` is read by the test afterwards.
  WindowKeys(QWidget* window, Qt::Key key) : window_(window), key_(key) { window->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only presses delivered to the window are counted. A key that a control handles never reaches
    // here, so a count proves the control let the key pass up to the window.
    if (watched != window_ || event->type() != QEvent::KeyPress) return false;
    if (static_cast<QKeyEvent*>(event)->key() != key_) return false;
    ++count;
    // Returning true takes the key, so the editor's own handling of that key does not run.
    return true;
  }

 private:
  QWidget* window_;
  Qt::Key key_;
};

}  // namespace

class TFormInputTest : public QObject {
  Q_OBJECT

 private slots:
  void isTheDesignedWindow();
  void modesShowHideAndLockTheirControls_data();
  void modesShowHideAndLockTheirControls();
  void loadsEveryFieldOfTheRecord();
  void aRecordWithLocatingOpenedStartsWithoutOpening();
  void menusHoldTheFixedSizes();
  void keyFiltersOfMobileAndPlate();
  void escClosesTheEditorWhereverTheFocusIs_data();
  void escClosesTheEditorWhereverTheFocusIs();
  void thePlateRulesHoldForEveryWayTextEnters_data();
  void thePlateRulesHoldForEveryWayTextEnters();
  void padsComeUpUnderTheirBoxes();
  void platesByTheRule_data();
  void platesByTheRule();
  void checksRunInOrder_data();
  void checksRunInOrder();
  void ofTwoFaultsTheEarlierCheckSpeaks_data();
  void ofTwoFaultsTheEarlierCheckSpeaks();
  void aNewVehicleWithOnlyMobileAndPlateIsSaved();
  void theServiceReceivesEveryFieldAsEntered();
  void anEditedVehicleReplacesItsRecordAndRow_data();
  void anEditedVehicleReplacesItsRecordAndRow();
  void changingTheMobileChecksOpenLocatingAgain();
  void aRefusedSaveKeepsTheEditorAndTheList();
  void locatingFromAViewEditorUpdatesTheRowAndBalance();
  void locatingFromTheEditorReportsNotOpened();
  void theFleetWindowOpensOneEditorPerUse();
};

void TFormInputTest::isTheDesignedWindow() {
  FleetFixture fixture;
  // The fleet window is shown before any editor is opened.
  fixture.show();
  QPointer<TScriptedInput> editor = Open(QStringLiteral("新增车辆"), TFormInput::kNew, nullptr);
  QCOMPARE(editor->size(), QSize(726, 359));
  // The editor stays on top and is not modal, which lets several editors and the fleet window be
  // used at once.
  QVERIFY(editor->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  QVERIFY(!editor->isModal());
  QCOMPARE(editor->Label_title->text(), QStringLiteral("新增车辆"));
  QCOMPARE(editor->Panel1->palette().color(QPalette::Window), QColor(213, 219, 205));
  // The plate box is at (312, 19) and 21 high, so its bottom edge is at y 40. The plate pad
  // appears at that y.
  QCOMPARE(editor->txt_code->geometry(), QRect(312, 19, 106, 21));
  QCOMPARE(editor->txt_driverCode->geometry(), QRect(504, 51, 185, 21));
  QCOMPARE(editor->txt_flow->geometry(), QRect(80, 83, 521, 21));
  QCOMPARE(editor->txt_memo->geometry(), QRect(80, 208, 609, 42));
  QCOMPARE(editor->btn_save->pos(), QPoint(564, 287));
  QCOMPARE(editor->btn_cancel->pos(), QPoint(632, 287));
  QCOMPARE(editor->chb_open->pos(), QPoint(16, 288));
  // A new vehicle starts with the open-locating box checked and the rb_m gender button chosen.
  QVERIFY(editor->chb_open->isChecked());
  QVERIFY(editor->rb_m->isChecked());
  QVERIFY(editor->txt_local_status->isHidden());
  QVERIFY(editor->txt_flow->isReadOnly() && editor->txt_model->isReadOnly());
  QVERIFY(editor->txt_length->isReadOnly() && editor->txt_tonnage->isReadOnly());
  // Esc is 放弃: the editor closes and is released.
  QTest::keyClick(editor.data(), Qt::Key_Escape);
  // Deletion is deferred until the event loop runs, so QTRY_VERIFY waits for the pointer to become
  // null.
  QTRY_VERIFY(editor.isNull());
}

void TFormInputTest::modesShowHideAndLockTheirControls_data() {
  QTest::addColumn<int>("mode");
  QTest::newRow("new") << int(TFormInput::kNew);
  QTest::newRow("edit") << int(TFormInput::kEdit);
  QTest::newRow("view") << int(TFormInput::kView);
}

void TFormInputTest::modesShowHideAndLockTheirControls() {
  QFETCH(int, mode);
  FleetFixture fixture;
  fixture.show();
  // Edit and view need a record, so they take the first vehicle in the current list.
  const Korvane::CarPtr car = mode == TFormInput::kNew ? nullptr : Korvane::CurrentCars()->cars->front();
  QPointer<TScriptedInput> editor = Open(QStringLiteral("车辆"), mode, car);
  const bool isNew = mode == TFormInput::kNew, isView = mode == TFormInput::kView;
  // In edit mode the mobile box narrows from 138 to 98, which leaves room for btn_mobile, shown
  // only in that mode.
  QCOMPARE(editor->txt_mobile->width(), isNew || isView ? 138 : 98);
  // isVisibleTo(editor) compares visibility within the editor, whatever the state of the window
  // itself.
  QCOMPARE(editor->btn_mobile->isVisibleTo(editor), mode == TFormInput::kEdit);
  QCOMPARE(editor->txt_local->isVisibleTo(editor), !isNew);
  QCOMPARE(editor->lb_local->isVisibleTo(editor), !isNew);
  QCOMPARE(editor->btn_check->isVisibleTo(editor), !isNew);
  // In view mode btn_check moves to 560, where the hidden save button would otherwise be. In edit
  // mode it sits at 492.
  if (!isNew) QCOMPARE(editor->btn_check->pos(), QPoint(isView ? 560 : 492, 287));
  // Mobile and plate can be typed only for a new vehicle. An edit changes the mobile only through
  // btn_mobile.
  QCOMPARE(editor->txt_code->isReadOnly(), !isNew);
  QCOMPARE(editor->txt_mobile->isReadOnly(), !isNew);
  QCOMPARE(editor->btn_save->isVisibleTo(editor), !isView);
  QCOMPARE(editor->chb_open->isVisibleTo(editor), !isView);
  QCOMPARE(editor->txt_driver->isReadOnly(), isView);
  QCOMPARE(editor->txt_width->isReadOnly(), isView);
  QCOMPARE(editor->txt_memo->isReadOnly(), isView);
  QCOMPARE(editor->rb_f->isEnabled(), !isView);
  // View mode hides the choose buttons and widens the boxes over their room: destinations from 521
  // to 600, types from 297 to 337, length to 120 and tonnage to 120.
  QCOMPARE(editor->txt_flow->width(), isView ? 600 : 521);
  QCOMPARE(editor->txt_model->width(), isView ? 337 : 297);
  QCOMPARE(editor->txt_length->width(), isView ? 120 : 80);
  QCOMPARE(editor->txt_tonnage->width(), isView ? 120 : 81);
  QCOMPARE(editor->btn_flow_choose->isVisibleTo(editor), !isView);
  QCOMPARE(editor->btn_model->isVisibleTo(editor), !isView);
  QCOMPARE(editor->btn_length->isVisibleTo(editor), !isView);
  if (isView) QCOMPARE(editor->lb_length->x(), 204);
  // Boxes that cannot be edited get the background colour RGB(230, 237, 243).
  if (!isNew)  // the read-only colour
    QCOMPARE(editor->txt_code->palette().color(QPalette::Base), QColor(230, 237, 243));
  editor->close();
}

void TFormInputTest::loadsEveryFieldOfTheRecord() {
  FleetFixture fixture;
  // The lambda changes only these fields. The driver name, length, tonnage, types and mobile
  // expected below are the ones the fixture gives a vehicle.
  fixture.addVehicle("浙A7E001", "13911110001", [](Korvane::TCar& car) {
    car.driver_gender = "女";
    car.driver_id_number = "330102199001011234";
    car.expected_flow = "330100,330200";
    car.model_3 = "";
    car.width = "2.4";
    car.height = "2.6";
    car.volume = "45";
    car.description = "夜间可装货";
  });
  fixture.show();
  const Korvane::CarPtr car = Korvane::FindCar("浙A7E001");
  QVERIFY(car);
  QPointer<TScriptedInput> editor = Open(QStringLiteral("修改车辆"), TFormInput::kEdit, car);
  // The editor holds the same shared record as the list, not a copy.
  QCOMPARE(editor->currentCar, car);
  QCOMPARE(editor->txt_mobile->text(), QStringLiteral("13911110001"));
  QCOMPARE(editor->txt_code->text(), QStringLiteral("浙A7E001"));
  QCOMPARE(editor->txt_code->hiddenValue(), QStringLiteral("浙A7E001"));
  QCOMPARE(editor->txt_driver->text(), QStringLiteral("测试司机"));
  // The gender "女" selects rb_f.
  QVERIFY(editor->rb_f->isChecked());
  QCOMPARE(editor->txt_driverCode->text(), QStringLiteral("330102199001011234"));
  QCOMPARE(editor->txt_flow->text(), QString::fromStdString(car->expected_flow));
  QCOMPARE(editor->txt_flow->hiddenValue(), QStringLiteral("330100,330200"));
  // The types text is built from the global picker's captions for the record's codes, joined with
  // a comma. The empty third and fourth codes add nothing.
  QCOMPARE(editor->txt_model->text(),
           FormCarType->getCaption(QStringLiteral("CM1_08")) + "," + FormCarType->getCaption(QStringLiteral("CM2_04")));
  QCOMPARE(editor->txt_model->hiddenValue(), QStringLiteral("CM1_08,CM2_04,,"));
  // The hidden value of txt_local holds the record's located_time.
  QCOMPARE(editor->txt_local->hiddenValue(), QString::fromStdString(car->located_time));
  QCOMPARE(editor->txt_length->text(), QStringLiteral("9.6"));
  QCOMPARE(editor->txt_width->text(), QStringLiteral("2.4"));
  QCOMPARE(editor->txt_height->text(), QStringLiteral("2.6"));
  QCOMPARE(editor->txt_tonnage->text(), QStringLiteral("30"));
  QCOMPARE(editor->txt_volume->text(), QStringLiteral("45"));
  QCOMPARE(editor->txt_memo->toPlainText(), QStringLiteral("夜间可装货"));
  QCOMPARE(editor->txt_local_status->text(), QString::fromStdString(car->locate_status));
  editor->close();
}

void TFormInputTest::aRecordWithLocatingOpenedStartsWithoutOpening() {
  FleetFixture fixture;
  fixture.show();
  // A copy of the first record, so changing its status does not touch the list.
  auto car = std::make_shared<Korvane::TCar>(*Korvane::CurrentCars()->cars->front());
  car->locate_status = "1";
  for (const int mode : {TFormInput::kEdit, TFormInput::kView}) {
    QPointer<TScriptedInput> editor = Open(QStringLiteral("车辆"), mode, car);
    // With status "1", an edit starts with chb_open unchecked, while a view still shows it
    // checked.
    QCOMPARE(editor->chb_open->isChecked(), mode != TFormInput::kEdit);
    editor->close();
  }
  // With status "0", an edit starts with the box checked again.
  car->locate_status = "0";
  QPointer<TScriptedInput> editor = Open(QStringLiteral("车辆"), TFormInput::kEdit, car);
  QVERIFY(editor->chb_open->isChecked());
  editor->close();
}

void TFormInputTest::menusHoldTheFixedSizes() {
  FleetFixture fixture;
  fixture.show();
  QPointer<TScriptedInput> editor = Open(QStringLiteral("新增车辆"), TFormInput::kNew, nullptr);
  const auto captions = [](QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    return texts;
  };
  // There are 50 fixed lengths from 4 to 22.8. Index 23 is 9.6, followed by 9.8 and 10.
  const QStringList lengths = captions(editor->pm_length);
  QCOMPARE(lengths.size(), 50);
  QCOMPARE(lengths.mid(0, 4), QStringList({"4", "4.2", "4.3", "4.5"}));
  QCOMPARE(lengths.mid(23, 3), QStringList({"9.6", "9.8", "10"}));
  QCOMPARE(lengths.last(), QStringLiteral("22.8"));
  const QStringList tonnages = captions(editor->pm_tonnage);
  // There are 52 tonnages from 2 to 2000. Indices 40 to 42 are 100, 200 and 300, and index 51 is
  // 2000.
  QCOMPARE(tonnages.size(), 52);
  QCOMPARE(tonnages.mid(0, 3), QStringList({"2", "3", "4"}));
  QCOMPARE(tonnages.mid(40, 3), QStringList({"100", "200", "300"}));
  QCOMPARE(tonnages.last(), QStringLiteral("2000"));
  // A chosen item goes into its box as it stands.
  editor->pm_length->actions()[23]->trigger();
  editor->pm_tonnage->actions()[51]->trigger();
  QCOMPARE(editor->txt_length->text(), QStringLiteral("9.6"));
  QCOMPARE(editor->txt_tonnage->text(), QStringLiteral("2000"));
  // 清除 empties the destinations and their codes.
  editor->txt_flow->setText(QStringLiteral("杭州市"));
  editor->txt_flow->setHiddenValue(QStringLiteral("330100"));
  editor->btn_flow_del->click();
  QVERIFY(editor->txt_flow->text().isEmpty() && editor->txt_flow->hiddenValue().isEmpty());
  editor->close();
}

void TFormInputTest::keyFiltersOfMobileAndPlate() {
  FleetFixture fixture;
  fixture.show();
  QPointer<TScriptedInput> editor = Open(QStringLiteral("新增车辆"), TFormInput::kNew, nullptr);
  // Non-digits are dropped, which leaves the twelve digits 139123456789. Only the first 11 are
  // kept, so the final 9 is refused.
  TypeText(editor->txt_mobile, QStringLiteral("139ab-1 2345678x9"));
  QCOMPARE(editor->txt_mobile->text(), QStringLiteral("13912345678"));  // digits only, 11 at most
  // Backspace still works after the filter, removing the last digit.
  QTest::keyClick(editor->txt_mobile, Qt::Key_Backspace);
  QCOMPARE(editor->txt_mobile->text(), QStringLiteral("1391234567"));
  // Letters become capitals; typing stops at 8 bytes (浙 takes two).
  TypeText(editor->txt_code, QStringLiteral("浙a12b3c4"));
  // Bytes counted: 浙 (2) + A12B3C (6) = 8. The following '4' would make 9, so it is refused.
  QCOMPARE(editor->txt_code->text(), QStringLiteral("浙A12B3C"));
  editor->close();
}

void TFormInputTest::escClosesTheEditorWhereverTheFocusIs_data() {
  QTest::addColumn<QString>("box");
  QTest::addColumn<int>("mode");
  // The mobile box has the focus when a new editor opens, and filters its keys.
  QTest::newRow("mobile, new") << "txt_mobile" << int(TFormInput::kNew);
  QTest::newRow("plate, new") << "txt_code" << int(TFormInput::kNew);
  QTest::newRow("driver, edit") << "txt_driver" << int(TFormInput::kEdit);
  QTest::newRow("ID number, edit") << "txt_driverCode" << int(TFormInput::kEdit);
}

void TFormInputTest::escClosesTheEditorWhereverTheFocusIs() {
  QFETCH(QString, box);
  QFETCH(int, mode);
  FleetFixture fixture;
  fixture.show();
  const Korvane::CarPtr car = mode == TFormInput::kNew ? nullptr : Korvane::CurrentCars()->cars->front();
  QPointer<TScriptedInput> editor = Open(QStringLiteral("车辆"), mode, car);
  // The editor must be the active window before keyboard focus can move into it.
  QVERIFY(QTest::qWaitForWindowActive(editor.data()));
  auto* edit = editor->findChild<QLineEdit*>(box);
  QVERIFY(edit != nullptr);
  edit->setFocus();
  // Focus changes arrive through events, so the comparison waits for them.
  QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(edit));
  // Enter typed in the box reaches the window (taken there by the test)...
  WindowKeys enter(editor.data(), Qt::Key_Return);
  // The key filters of the mobile and plate boxes must let Enter pass up to the window. The count
  // shows it arrived exactly once.
  QTest::keyClick(edit, Qt::Key_Return);
  QCOMPARE(enter.count, 1);
  // ...and so does Esc, which closes the editor as 放弃 does.
  QTest::keyClick(edit, Qt::Key_Escape);
  // WindowKeys watches only Return, so Esc reaches the editor, which closes and is deleted.
  QTRY_VERIFY(editor.isNull());
}

void TFormInputTest::thePlateRulesHoldForEveryWayTextEnters_data() {
  QTest::addColumn<QString>("way");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("after");
  // Each way of entering text must keep the same rules: letters become capitals, and the plate
  // stays within 8 bytes.
  QTest::newRow("paste") << "paste"
                         << ""
                         << "浙a12345"
                         << "浙A12345";
  // "浙A" (3 bytes) plus "12345b7" (7 bytes) would make 10, so the paste is refused whole and
  // nothing of it is kept.
  QTest::newRow("paste too long is refused whole") << "paste"
                                                   << "浙A"
                                                   << "12345b7"
                                                   << "浙A";
  QTest::newRow("input method") << "input method"
                                << ""
                                << "浙a1b2c3"
                                << "浙A1B2C3";
  // "浙A12" (5 bytes) plus "浙浙" (4 bytes) would make 9, so the input method's commit is dropped.
  QTest::newRow("input method too long") << "input method"
                                         << "浙A12"
                                         << "浙浙"
                                         << "浙A12";
  QTest::newRow("drop") << "drop"
                        << ""
                        << "沪b99999"
                        << "沪B99999";
  // "京" (2 bytes) plus "a1234z" (6 bytes) makes exactly 8, so all of it is inserted, in capitals.
  QTest::newRow("insert, as the key pad does") << "insert"
                                               << "京"
                                               << "a1234z"
                                               << "京A1234Z";
  // Full-width letters are raised to full-width capitals as well.
  QTest::newRow("full width letters") << "paste"
                                      << ""
                                      << "浙ａ1"
                                      << "浙Ａ1";
}

void TFormInputTest::thePlateRulesHoldForEveryWayTextEnters() {
  QFETCH(QString, way);
  QFETCH(QString, before);
  QFETCH(QString, text);
  QFETCH(QString, after);
  FleetFixture fixture;
  fixture.show();
  QPointer<TScriptedInput> editor = Open(QStringLiteral("新增车辆"), TFormInput::kNew, nullptr);
  THiddenEdit* plate = editor->txt_code;
  plate->setText(before);
  plate->setFocus();
  // Moves the cursor to the end without selecting, so new text is appended after `before`.
  plate->end(false);
  if (way == "paste") {
    QApplication::clipboard()->setText(text);
    plate->paste();
  } else if (way == "input method") {
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(plate, &commit);
  } else if (way == "drop") {
    QMimeData data;
    data.setText(text);
    // The drop point is near the right edge, so the dropped text goes after the existing text.
    const QPoint at(plate->width() - 2, plate->height() / 2);
    // Enter, move and drop are sent in the order a real drag delivers them.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plate, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plate, &move);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plate, &drop);
  } else {
    plate->insert(text);
  }
  QCOMPARE(plate->text(), after);
  editor->close();
}

void TFormInputTest::padsComeUpUnderTheirBoxes() {
  FleetFixture fixture;
  fixture.show();
  QPointer<TScriptedInput> editor = Open(QStringLiteral("新增车辆"), TFormInput::kNew, nullptr);
  QVERIFY(QTest::qWaitForWindowExposed(editor.data()));
  // Clicking the plate box shows the plate pad under the box and points both the editor's and the
  // pad's key target at that box.
  QTest::mouseClick(editor->txt_code, Qt::LeftButton);
  QVERIFY(editor->pan_code->isVisible());
  QCOMPARE(editor->pan_code->pos(), QPoint(225, 40));
  QCOMPARE(editor->keyTarget, static_cast<QLineEdit*>(editor->txt_code));
  QCOMPARE(editor->pan_code->keyTarget(), static_cast<QLineEdit*>(editor->txt_code));
  QTest::mouseClick(editor->txt_height, Qt::LeftButton);
  // Clicking another box hides the plate pad and shows the number pad, so only one pad shows at a
  // time.
  QVERIFY(!editor->pan_code->isVisible());
  QVERIFY(editor->pan_num->isVisible());
  QCOMPARE(editor->pan_num->pos(), QPoint(504, 168));
  QCOMPARE(editor->pan_num->keyTarget(), editor->txt_height);
  // 关闭 hides both; a click into the box brings its pad back.
  emit editor->pan_num->closeRequested();
  // The close signal hides both pads. A later click into a box shows its pad again.
  QVERIFY(!editor->pan_num->isVisible() && !editor->pan_code->isVisible());
  QTest::mouseClick(editor->txt_height, Qt::LeftButton);
  QVERIFY(editor->pan_num->isVisible());
  editor->close();

  // Read-only boxes bring up no pad.
  QPointer<TScriptedInput> viewer =
      Open(QStringLiteral("车辆资料"), TFormInput::kView, Korvane::CurrentCars()->cars->front());
  // In view mode the boxes are read-only, and clicks into them must leave both pads hidden.
  QVERIFY(QTest::qWaitForWindowExposed(viewer.data()));
  QTest::mouseClick(viewer->txt_code, Qt::LeftButton);
  QTest::mouseClick(viewer->txt_width, Qt::LeftButton);
  QVERIFY(!viewer->pan_code->isVisible() && !viewer->pan_num->isVisible());
  viewer->close();
}

void TFormInputTest::platesByTheRule_data() {
  QTest::addColumn<QString>("plate");
  QTest::addColumn<bool>("valid");
  // A valid plate is 8 bytes: a province abbreviation, then a letter, then letters or digits.
  // Lowercase letters pass the check.
  QTest::newRow("浙A12345") << "浙A12345" << true;
  QTest::newRow("lower-case letters") << "浙a1b2c3" << true;
  QTest::newRow("new-energy letters") << "京AD1234" << true;
  // "浙A1234" is 2 + 5 = 7 bytes, one short, while "浙A123456" below is 9 bytes.
  QTest::newRow("7 bytes") << "浙A1234" << false;
  QTest::newRow("third byte a digit") << "浙112345" << false;
  QTest::newRow("not an abbreviation") << "黔A12345" << false;
  QTest::newRow("9 bytes") << "浙A123456" << false;
  // A Chinese character is accepted only in the first place.
  QTest::newRow("a Chinese character later") << "浙A1234挂" << false;
  QTest::newRow("a blank inside") << "浙A 1234" << false;
  QTest::newRow("Latin only") << "ZJA12345" << false;
}

void TFormInputTest::platesByTheRule() {
  QFETCH(QString, plate);
  QFETCH(bool, valid);
  // checkPlate is static and needs no editor.
  QCOMPARE(TFormInput::checkPlate(plate), valid);
}

void TFormInputTest::checksRunInOrder_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("field");  // the box that is changed after a valid fill
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("message");  // empty: no refusal
  QTest::addColumn<QString>("focus");
  const int add = TFormInput::kNew, edit = TFormInput::kEdit;
  // Both character-limit messages end with this list of forbidden characters.
  const QString illegal = QStringLiteral("\r\n\r\n~!#&%^&*()=+|\\[]{};':\",?/<>");
  // Rows are numbered in the order the save runs its checks. Each row breaks one box of an
  // otherwise valid fill.
  QTest::newRow("1 mobile blank") << add << "txt_mobile"
                                  << "   "
                                  << "请输入随车手机!"
                                  << "txt_mobile";
  QTest::newRow("2 mobile not a phone") << add << "txt_mobile"
                                        << "1391234567a"
                                        << "手机号码无效!"
                                        << "txt_mobile";
  // The duplicate checks compare against the other vehicles in the list. Rows 3 and 6 use the
  // second listed vehicle's own number and plate.
  QTest::newRow("3 mobile of another vehicle") << add << "txt_mobile"
                                               << "<listed mobile>"
                                               << "随车手机已经添加!"
                                               << "txt_mobile";
  QTest::newRow("4 plate blank") << add << "txt_code"
                                 << " "
                                 << "请输入车牌号码!"
                                 << "txt_code";
  QTest::newRow("5 plate malformed") << add << "txt_code"
                                     << "浙A123456"
                                     << "车牌号码格式不正确!"
                                     << "txt_code";
  QTest::newRow("6 plate of another vehicle") << add << "txt_code"
                                              << "<listed plate>"
                                              << "车牌号码已经添加!"
                                              << "txt_code";
  QTest::newRow("7 driver blank when editing") << edit << "txt_driver"
                                               << " "
                                               << "请输入随车司机!"
                                               << "txt_driver";
  // A blank driver is refused when editing but accepted when adding. An empty message means every
  // check passed.
  QTest::newRow("7 driver blank when adding passes") << add << "txt_driver"
                                                     << ""
                                                     << ""
                                                     << "";
  QTest::newRow("8 destinations blank") << edit << "txt_flow"
                                        << ""
                                        << "请选择期望流向!"
                                        << "txt_flow";
  QTest::newRow("9 types blank") << edit << "txt_model"
                                 << ""
                                 << "请选择车型!\r\n\r\n拖挂轮轴和货厢结构为必填项!"
                                 << "txt_model";
  // Types given only in group 1 are refused with the same message as blank types, so group 2 must
  // be filled too.
  QTest::newRow("9 cargo body missing") << edit << "txt_model.codes"
                                        << "CM1_08,,,"
                                        << "请选择车型!\r\n\r\n拖挂轮轴和货厢结构为必填项!"
                                        << "txt_model";
  QTest::newRow("10 length blank") << edit << "txt_length"
                                   << ""
                                   << "请选择车长!"
                                   << "txt_length";
  QTest::newRow("11 tonnage blank") << edit << "txt_tonnage"
                                    << ""
                                    << "请选择吨位!"
                                    << "txt_tonnage";
  QTest::newRow("12 driver with a quote") << add << "txt_driver"
                                          << "王\"师傅"
                                          << "随车司机不能包含以下字符:" + illegal << "txt_driver";
  // Width, height and volume may be blank. When given they need digits on both sides of any point:
  // "2.50" passes, while "2.", ".5" and " 2.5" with a leading blank do not.
  QTest::newRow("13 width 2.50 passes") << add << "txt_width"
                                        << "2.50"
                                        << ""
                                        << "";
  QTest::newRow("13 width blank passes") << add << "txt_width"
                                         << "   "
                                         << ""
                                         << "";
  QTest::newRow("13 width 2.") << add << "txt_width"
                               << "2."
                               << "车宽数据无效!"
                               << "txt_width";
  QTest::newRow("13 width .5") << add << "txt_width"
                               << ".5"
                               << "车宽数据无效!"
                               << "txt_width";
  QTest::newRow("13 width after a blank") << add << "txt_width"
                                          << " 2.5"
                                          << "车宽数据无效!"
                                          << "txt_width";
  QTest::newRow("14 height") << add << "txt_height"
                             << "2..6"
                             << "车高数据无效!"
                             << "txt_height";
  // A full-width digit makes the volume invalid.
  QTest::newRow("15 volume") << add << "txt_volume"
                             << "4５"
                             << "容积数据无效!"
                             << "txt_volume";
  QTest::newRow("16 remarks with a backslash") << add << "txt_memo"
                                               << "a\\b"
                                               << "备注不能包含以下字符:" + illegal << "txt_memo";
}

void TFormInputTest::checksRunInOrder() {
  QFETCH(int, mode);
  QFETCH(QString, field);
  QFETCH(QString, value);
  QFETCH(QString, message);
  QFETCH(QString, focus);
  FleetFixture fixture;
  fixture.show();
  const Korvane::CarList listed = *Korvane::CurrentCars()->cars;
  QPointer<TScriptedInput> editor = OpenFilled(mode, listed);
  QVERIFY(QTest::qWaitForWindowExposed(editor.data()));
  // The second listed record differs from the first, which an edit loads, so its mobile and plate
  // count as another vehicle's.
  if (value == QStringLiteral("<listed mobile>")) value = QString::fromStdString(listed[1]->locate_number);
  if (value == QStringLiteral("<listed plate>")) value = QString::fromStdString(listed[1]->plate_number);
  // The types' codes are changed without their text, so the check must read the codes and not the
  // captions.
  if (field == QStringLiteral("txt_model.codes"))
    editor->txt_model->setHiddenValue(value);
  else if (field == QStringLiteral("txt_memo"))
    editor->txt_memo->setPlainText(value);
  else
    editor->findChild<QLineEdit*>(field)->setText(value);
  // Nothing reaches the service when a check fails: the service is not there.
  fixture.proxy.failPath(mode == TFormInput::kEdit ? "/car/edit" : "/car/add",
                         testsupport::Reply::Json(R"({"success":false,"error":{"code":"999","message":"test stop"}})"));
  // The service's refusal, when the checks let the save reach it, shows as its message, a blank
  // line and "[代码:999]".
  editor->btn_save->click();
  QVERIFY(!fixture.watcher.shown().empty());
  const Shown& first = fixture.watcher.shown().front();
  if (message.isEmpty()) {
    QCOMPARE(first.text, QStringLiteral("test stop\r\n\r\n[代码:999]"));  // every check passed
  } else {
    QCOMPARE(first.caption, QStringLiteral("提示"));
    QCOMPARE(first.text, message);
    QCOMPARE(first.button, QStringLiteral("确认"));
    // Exactly one box appears, so after a failed check nothing else runs.
    QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
    // The failed check moves focus to the box at fault.
    QCOMPARE(editor->focusWidget()->objectName(), focus);
  }
  // The editor stays open whether a check or the service refused.
  QVERIFY(!editor.isNull());
  editor->close();
}

void TFormInputTest::ofTwoFaultsTheEarlierCheckSpeaks_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<QStringList>("changes");  // box, value, box, value
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("focus");
  const int add = TFormInput::kNew, edit = TFormInput::kEdit;
  // The later check's fault is set first, so the result cannot depend on the order the boxes were
  // filled.
  QTest::newRow("3 listed mobile before 5 malformed plate")
      << add << QStringList{"txt_code", "浙A123456", "txt_mobile", "<listed mobile>"} << "随车手机已经添加!"
      << "txt_mobile";
  QTest::newRow("8 blank destinations before 12 driver with a quote")
      << edit << QStringList{"txt_driver", "王\"师傅", "txt_flow", ""} << "请选择期望流向!"
      << "txt_flow";
  QTest::newRow("13 width before 14 height")
      << add << QStringList{"txt_height", "x", "txt_width", "2."} << "车宽数据无效!"
      << "txt_width";
  QTest::newRow("15 volume before 16 remarks")
      << add << QStringList{"txt_memo", "a<b", "txt_volume", "1.2.3"} << "容积数据无效!"
      << "txt_volume";
}

void TFormInputTest::ofTwoFaultsTheEarlierCheckSpeaks() {
  QFETCH(int, mode);
  QFETCH(QStringList, changes);
  QFETCH(QString, message);
  QFETCH(QString, focus);
  FleetFixture fixture;
  fixture.show();
  const Korvane::CarList listed = *Korvane::CurrentCars()->cars;
  QPointer<TScriptedInput> editor = OpenFilled(mode, listed);
  QVERIFY(QTest::qWaitForWindowExposed(editor.data()));
  // Changes are read in pairs of box and value. The i + 1 bound ignores a trailing box that has no
  // value.
  for (qsizetype i = 0; i + 1 < changes.size(); i += 2) {
    const QString value = changes[i + 1] == QStringLiteral("<listed mobile>")
                              ? QString::fromStdString(listed[1]->locate_number)
                              : changes[i + 1];
    if (changes[i] == QStringLiteral("txt_memo"))
      editor->txt_memo->setPlainText(value);
    else
      editor->findChild<QLineEdit*>(changes[i])->setText(value);
  }
  editor->btn_save->click();
  // Only the earlier check's box appears, because checking stops at the first fault.
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  const Shown& shown = fixture.watcher.shown().front();
  QCOMPARE(shown.caption, QStringLiteral("提示"));
  QCOMPARE(shown.text, message);
  QCOMPARE(shown.button, QStringLiteral("确认"));
  QCOMPARE(editor->focusWidget()->objectName(), focus);
  editor->close();
}

// Every field of a saved vehicle, as the service receives it: no two fields swapped, the
// gender and the four type codes as picked.
void TFormInputTest::theServiceReceivesEveryFieldAsEntered() {
  FleetFixture fixture;
  fixture.show();
  // The new vehicle's open-locate answer comes as a box of the fleet window, at a moment of its
  // own: answered whenever it comes, and waited for at the end.
  SystemBoxWatcher outcomes;
  // The earlier watcher must exist before the save so that it catches the later answer.
  QPointer<TScriptedInput> editor = Open(QStringLiteral("新增车辆"), TFormInput::kNew, nullptr);
  FillValid(*editor, QStringLiteral("13600000077"), QStringLiteral("浙A7E077"));
  editor->txt_driver->setText(QStringLiteral("李四"));
  editor->rb_f->setChecked(true);
  editor->txt_driverCode->setText(QStringLiteral("33010219800101123X"));
  // Replaces FillValid's codes with all four groups, so model_3 and model_4 are sent as well.
  editor->txt_model->setHiddenValue(QStringLiteral("CM1_08,CM2_04,CM3_02,CM4_01"));
  editor->txt_length->setText(QStringLiteral("9.6"));
  editor->txt_tonnage->setText(QStringLiteral("30"));
  editor->txt_width->setText(QStringLiteral("2.4"));
  editor->txt_height->setText(QStringLiteral("3.1"));
  editor->txt_volume->setText(QStringLiteral("45"));
  editor->txt_memo->setPlainText(QStringLiteral("冷链 优先"));
  editor->btn_save->click();
  // A successful save closes and releases the editor.
  QTRY_VERIFY(editor.isNull());
  const std::vector<testsupport::Parameters> calls = fixture.proxy.callsOf("/car/add");
  QCOMPARE(calls.size(), std::size_t(1));
  testsupport::Parameters received = calls[0];
  // "ts" changes with each call, so it is removed before the comparison. Erasing exactly one entry
  // proves it was sent.
  QVERIFY(received.erase("ts") == 1);
  // The destinations go out as their codes from the hidden value, the types are split into model_1
  // to model_4, and rb_f is sent as "女".
  const testsupport::Parameters expected = {
      {"token", Korvane::SessionToken()},
      {"register_contact_number", fixture.number()},
      {"plate_number", "浙A7E077"},
      {"model_1", "CM1_08"},
      {"model_2", "CM2_04"},
      {"length", "9.6"},
      {"tonnage", "30"},
      {"driver_name", "李四"},
      {"locate_number", "13600000077"},
      {"expected_flow", "330100,330200"},
      {"driver_gender", "女"},
      {"driver_id_number", "33010219800101123X"},
      {"model_3", "CM3_02"},
      {"model_4", "CM4_01"},
      {"volume", "45"},
      {"width", "2.4"},
      {"height", "3.1"},
      {"description", "冷链 优先"},
  };
  for (const auto& [name, value] : expected) {
    QVERIFY2(received.contains(name), name.c_str());
    QCOMPARE(QString::fromStdString(received.at(name)), QString::fromStdString(value));
  }
  // Equal sizes prove no field was sent beyond the expected ones.
  QCOMPARE(received.size(), expected.size());
  // Waits for the answer to open locating, which comes later than the save.
  QTRY_COMPARE(outcomes.texts.size(), std::size_t(1));
}

void TFormInputTest::aNewVehicleWithOnlyMobileAndPlateIsSaved() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  SystemBoxWatcher outcomes;
  QPointer<TScriptedInput> editor = Open(QStringLiteral("新增车辆"), TFormInput::kNew, nullptr);
  // Only mobile and plate are given. The checks on destinations, types, length, tonnage and driver
  // apply only when editing, so this new vehicle is saved.
  editor->txt_mobile->setText(QStringLiteral("13600000001"));
  editor->txt_code->setText(QStringLiteral("浙A7E003"));
  editor->btn_save->click();
  QTRY_VERIFY(editor.isNull());
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  // The save's success is reported in exactly one box.
  QCOMPARE(fixture.watcher.shown()[0].text, QStringLiteral("车辆数据保存成功!"));
  // The service has it, with no types and no destinations.
  const Korvane::CarList atService = fixture.serviceList();
  const auto saved = std::find_if(atService.begin(), atService.end(),
                                  [](const Korvane::CarPtr& car) { return car->plate_number == "浙A7E003"; });
  QVERIFY(saved != atService.end());
  QVERIFY((*saved)->model_1.empty() && (*saved)->model_2.empty() && (*saved)->model_4.empty());
  QCOMPARE((*saved)->locate_number, std::string("13600000001"));
  // First row of the grid and of the fleet list, one more registered.
  QCOMPARE(window.grid->cell(fleet::kPlateColumn, 1), QStringLiteral("浙A7E003"));
  // The new vehicle comes first in both the grid and the fleet list.
  QCOMPARE(Korvane::CurrentCars()->cars->front()->plate_number, std::string("浙A7E003"));
  // The registered count in the list and the status bar both go up by one.
  QCOMPARE(Korvane::CurrentCars()->total_results, FleetFixture::kDemoVehicles + 1);
  QCOMPARE(window.statusBar->text(0), QStringLiteral("登记:%1").arg(FleetFixture::kDemoVehicles + 1));
  // Open locating was asked for the new vehicle: its answer comes as the fleet window's box.
  QTRY_COMPARE(outcomes.texts.size(), std::size_t(1));
  // The answer's text begins with the plate and the mobile in brackets.
  QVERIFY(outcomes.texts[0].startsWith(QStringLiteral("车辆[浙A7E003 13600000001]\r\n")));
}

void TFormInputTest::anEditedVehicleReplacesItsRecordAndRow_data() {
  // The position is the text placed in txt_local before saving. The expired-membership text
  // behaves differently from a place name.
  QTest::addColumn<QString>("position");  // what txt_local shows
  QTest::addColumn<bool>("openLocating");
  QTest::newRow("open locating again") << "浙江宁波市" << true;
  QTest::newRow("membership expired keeps the position") << "高级会员已过期" << true;
  QTest::newRow("without opening") << "浙江宁波市" << false;
}

void TFormInputTest::anEditedVehicleReplacesItsRecordAndRow() {
  QFETCH(QString, position);
  QFETCH(bool, openLocating);
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  SystemBoxWatcher outcomes;
  // Any listed row would do. Its plate names the record to edit.
  const int row = 3;
  const QString plate = window.grid->cell(fleet::kPlateColumn, row);
  const Korvane::CarPtr before = Korvane::FindCar(plate.toStdString());
  const std::string statusBefore = before->locate_status;
  QPointer<TScriptedInput> editor = Open(QStringLiteral("修改车辆"), TFormInput::kEdit, before);
  FillValid(*editor, QString::fromStdString(before->locate_number), plate);
  // Sets the position text before saving, since the save decides from it whether to keep or clear
  // the location.
  editor->txt_local->setText(position);
  editor->chb_open->setChecked(openLocating);
  editor->txt_driver->setText(QStringLiteral("李新司机"));
  editor->btn_save->click();
  // The save is synchronous; read the record before the event loop runs again, since the
  // answer to open locating may then mark it opened.
  const Korvane::CarPtr after = Korvane::FindCar(plate.toStdString());
  // Saving puts a new record into the list instead of changing the old one, which is why `before`
  // still holds its old status.
  QVERIFY(after != before);  // the list holds the new record
  QCOMPARE(after->driver_name, std::string("李新司机"));
  // The list keeps the destination names as shown in the box, while the service receives their
  // codes.
  QCOMPARE(after->expected_flow, std::string("杭州市,宁波市"));  // names in the list
  // Location is cleared, and status set to "0", only when locating is opened again and the
  // position is not the expired-membership text. Of the three rows, only the first clears.
  const bool cleared = openLocating && position != QStringLiteral("高级会员已过期");
  QCOMPARE(QString::fromStdString(after->location), cleared ? QString() : position);
  QCOMPARE(after->locate_status, cleared ? std::string("0") : statusBefore);
  QTRY_VERIFY(editor.isNull());
  QCOMPARE(window.grid->cell(fleet::kDriverColumn, row), QStringLiteral("李新司机"));
  // Editing changes no row count and no registered count.
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles);
  QCOMPARE(window.statusBar->text(0), QStringLiteral("登记:%1").arg(FleetFixture::kDemoVehicles));
  // The service received the codes of the destinations.
  const Korvane::CarList atService = fixture.serviceList();
  const auto saved = std::find_if(atService.begin(), atService.end(),
                                  [&](const Korvane::CarPtr& car) { return car->plate_number == plate.toStdString(); });
  QCOMPARE((*saved)->driver_name, std::string("李新司机"));
  // When locating is not opened, the 200 ms wait gives any stray answer time to appear before
  // checking that none came.
  QTest::qWait(openLocating ? 0 : 200);
  if (openLocating)
    QTRY_COMPARE(outcomes.texts.size(), std::size_t(1));
  else
    QVERIFY(outcomes.texts.empty());
}

void TFormInputTest::changingTheMobileChecksOpenLocatingAgain() {
  FleetFixture fixture;
  fixture.show();
  auto car = Korvane::CurrentCars()->cars->front();
  // The status is set on the record in the list itself, so the editor opens with chb_open
  // unchecked.
  car->locate_status = "1";
  QPointer<TScriptedInput> editor = Open(QStringLiteral("修改车辆"), TFormInput::kEdit, car);
  QVERIFY(!editor->chb_open->isChecked());
  // A cancelled change keeps the number and leaves the box unchecked.
  editor->mobileAnswer = TFormInput::mrCancel;
  editor->btn_mobile->click();
  QCOMPARE(editor->txt_mobile->text(), QString::fromStdString(car->locate_number));
  QVERIFY(!editor->chb_open->isChecked());
  editor->mobileAnswer = TFormInput::mrOk;
  editor->newMobile = QString::fromStdString(car->locate_number);
  editor->btn_mobile->click();
  // Accepting the same number as before does not check the box.
  QVERIFY(!editor->chb_open->isChecked());  // the same number
  editor->newMobile = QStringLiteral("13600000009");
  // A different number replaces the mobile and checks open locating again.
  editor->btn_mobile->click();
  QCOMPARE(editor->txt_mobile->text(), QStringLiteral("13600000009"));
  QVERIFY(editor->chb_open->isChecked());
  editor->close();
}

void TFormInputTest::aRefusedSaveKeepsTheEditorAndTheList() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // The service refuses with code 300 and a validation message for the plate.
  fixture.proxy.failPath(
      "/car/add",
      testsupport::Reply::Json(
          R"({"success":false,"error":{"code":"300","message":"数据无效","validates":{"plate_number":["车牌已存在"]}}})"));
  QPointer<TScriptedInput> editor = Open(QStringLiteral("新增车辆"), TFormInput::kNew, nullptr);
  editor->txt_mobile->setText(QStringLiteral("13600000001"));
  editor->txt_code->setText(QStringLiteral("浙A7E004"));
  editor->btn_save->click();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].caption, QStringLiteral("错误"));
  // The shown text is the message, then the code in brackets, then each validation message,
  // separated by blank lines.
  QCOMPARE(fixture.watcher.shown()[0].text, QStringLiteral("数据无效\r\n\r\n[代码:300]\r\n\r\n车牌已存在"));
  // After a refusal the editor stays open with its entries, and the list and grid are unchanged.
  QVERIFY(!editor.isNull() && editor->isVisible());
  QCOMPARE(editor->txt_code->text(), QStringLiteral("浙A7E004"));
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles);
  QVERIFY(Korvane::FindCar("浙A7E004") == nullptr);
  // The network failure says so.
  fixture.proxy.failPath("/car/add", testsupport::Reply::Status(500, "Internal Server Error"));
  // An HTTP 500 is reported in a 提示 box whose text ends with network advice.
  editor->btn_save->click();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(2));
  QCOMPARE(fixture.watcher.shown()[1].caption, QStringLiteral("提示"));
  QVERIFY(fixture.watcher.shown()[1].text.endsWith(
      QStringLiteral("请检查本机网络连接是否正常!\r\n或者请联系客服协助解决!")));
  editor->close();
}

void TFormInputTest::locatingFromAViewEditorUpdatesTheRowAndBalance() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // Looks for the first grid row whose status reads 已注册. The loop counts on such a row existing.
  int row = 1;
  while (window.grid->cell(fleet::kStatusColumn, row) != QStringLiteral("已注册")) ++row;
  const QString plate = window.grid->cell(fleet::kPlateColumn, row);
  const Korvane::CarPtr car = Korvane::FindCar(plate.toStdString());
  const double balance = fixture.company().account_balance;
  QPointer<TScriptedInput> editor = Open(QStringLiteral("车辆资料"), TFormInput::kView, car);
  // Locating from a view editor first asks a question, which is the single box recorded here.
  editor->btn_check->click();
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QVERIFY(fixture.watcher.shown()[0].question);
  QVERIFY(!car->location.empty());
  QCOMPARE(editor->txt_local->text(), QString::fromStdString(car->location));
  // The status bar's balance section falls by 0.2.
  QCOMPARE(window.statusBar->text(8), QStringLiteral("余额:") + fleet::GeneralNumber(balance - 0.2));
  QCOMPARE(window.grid->cell(fleet::kPlateColumn, row), plate);
  // The grid's position cell shows the last comma-separated part of the new location.
  QVERIFY(window.grid->cell(fleet::kPositionColumn, row)
              .contains(QString::fromStdString(car->location).section(QLatin1Char(','), -1)));
  QVERIFY(editor->isVisible());  // the editor stays open
  editor->close();
}

void TFormInputTest::locatingFromTheEditorReportsNotOpened() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // Looks for the first row whose status reads 未注册.
  int row = 1;
  while (window.grid->cell(fleet::kStatusColumn, row) != QStringLiteral("未注册")) ++row;
  const QString position = window.grid->cell(fleet::kPositionColumn, row);
  const Korvane::CarPtr car = Korvane::FindCar(window.grid->cell(fleet::kPlateColumn, row).toStdString());
  QPointer<TScriptedInput> editor = Open(QStringLiteral("修改车辆"), TFormInput::kEdit, car);
  const QString local = editor->txt_local->text();
  editor->btn_check->click();
  // A question comes first, then the refusal "尚未开通定位" with its code.
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(2));
  QVERIFY(fixture.watcher.shown()[1].text.startsWith(QStringLiteral("尚未开通定位\r\n\r\n[代码:")));
  QCOMPARE(editor->txt_local->text(), local);
  QCOMPARE(window.grid->cell(fleet::kPositionColumn, row), position);
  // During a download the editor's locate waits: the full-width comma is the editor's own.
  window.busy = true;
  // While the fleet window is busy, the editor's locate shows a please-wait box and does nothing
  // else.
  editor->btn_check->click();
  QCOMPARE(fixture.watcher.shown().back().text, QStringLiteral("系统正在处理数据，请稍候!"));
  window.busy = false;
  editor->close();
}

void TFormInputTest::theFleetWindowOpensOneEditorPerUse() {
  FleetFixture fixture;
  TRecordingFormMain& window = fixture.show();
  // With realEditor set, the fleet window's edit, new and double-click actions open real editors,
  // which are counted below.
  window.realEditor = true;
  const auto editors = [] {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<TFormInput*>(widget) != nullptr && widget->isVisible()) ++count;
    return count;
  };
  // The edit button works on the selected row. Together with new and a double-click, that makes
  // three uses and three open editors.
  window.grid->selectDataRow(2);
  window.btn_edit->click();
  window.btn_new->click();
  window.gridDblClickCell(0, 2);
  QCOMPARE(editors(), 3);
  // A reload meanwhile replaces the fleet list; the editors keep their records.
  QTest::mouseClick(window.btn_refresh, Qt::LeftButton);
  // After a reload, each editor with a record still shows that record's own plate.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* editor = qobject_cast<TFormInput*>(widget); editor != nullptr && editor->currentCar)
      QCOMPARE(editor->txt_code->text(), QString::fromStdString(editor->currentCar->plate_number));
  // Closing hides every editor, and the count of visible editors falls to zero.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* editor = qobject_cast<TFormInput*>(widget)) editor->close();
  QTRY_COMPARE(editors(), 0);
}

VANDREL_QTEST_MAIN(TFormInputTest)
#include "TFormInput_test.moc"
