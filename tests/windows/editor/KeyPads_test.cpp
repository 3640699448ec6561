// The key pads of the vehicle editor (the plate key pad and the number pad) and the plate
// keyboard window: where the keys stand, what a key types into its box, 退格 removing whole
// characters, 清除/清空, 关闭, the hover colours, and that keys never take the focus.
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "QtTestMain.h"
#include "windows/editor/TFormKey.h"
#include "windows/editor/TKey.h"
#include "windows/editor/TKeyPads.h"

namespace {

// The background colour expected for both pads and for the keyboard window's key area (Panel1);
// padsHaveTheirSizesAndColours and keyboardWindowIsACompactFrameOnTop compare against it.
const QColor kPadColour(213, 219, 205);

// The three places keys type from: "plate" (the editor's plate key pad), "number" (the
// editor's number pad) and "keyboard" (the plate keyboard window).
class KeyPlace {
 public:
  // Any kind other than "keyboard" or "plate" builds a number pad, so "number" works only because
  // it falls through. The host is not shown here: layout, typing and closing tests work on hidden
  // widgets, and only showWithFocusInTheBox shows it.
  explicit KeyPlace(const QString& kind) {
    host.setWindowTitle(QStringLiteral("editor"));
    host.resize(640, 320);
    box = new QLineEdit(&host);
    box->setObjectName(QStringLiteral("box"));
    box->setGeometry(10, 10, 150, 21);
    // The keyboard path returns before a pad is made, so exactly one of pad and keyboard is set.
    // key() and PlaceOf rely on this, using pad == nullptr to pick the keyboard.
    if (kind == QStringLiteral("keyboard")) {
      keyboard = std::make_unique<TFormKey>();
      keyboard->move(700, 0);
      // Binds the keyboard to the box and shows it; keyboardWindowIsACompactFrameOnTop checks that
      // keyEdit() then returns this box.
      keyboard->showForm(box);
      return;
    }
    if (kind == QStringLiteral("plate"))
      pad = new TPlatePad(&host);
    else
      pad = new TNumberPad(&host);
    pad->move(10, 40);
    // Without a target the pad's keys have no box to type into; aDeletedBoxIsNotTypedInto expects
    // this target to read nullptr once the box is gone.
    pad->setKeyTarget(box);
  }

  TKey* key(const QString& caption) const {
    TKey* found = pad != nullptr ? pad->key(caption) : keyboard->key(caption);
    // A missing caption aborts the whole run at once, rather than handing a null key to a click
    // that would crash later.
    if (found == nullptr) qFatal("no key %s", qPrintable(caption));
    return found;
  }

  // Clicks the keys one after the other, as a user presses them with the mouse.
  void click(const QStringList& captions) const {
    // QTest::mouseClick sends a press and a release at the key's centre, so each caption types
    // once.
    for (const QString& caption : captions) QTest::mouseClick(key(caption), Qt::LeftButton);
  }

  // Shows the host with the box in the focus, as the editor or the fleet window is when a
  // pad or the keyboard is used.
  bool showWithFocusInTheBox() {
    host.show();
    host.activateWindow();
    // Returns false if the host does not become active within QTest's timeout; callers wrap the
    // call in QVERIFY.
    if (!QTest::qWaitForWindowActive(&host)) return false;
    box->setFocus();
    // The keyboard was already shown in the constructor; it is shown again here once the host is
    // active and the box holds the focus.
    if (keyboard) keyboard->showForm(box);
    // Waits for whichever window holds the keys: the separate keyboard window, or the host that
    // contains the pad.
    return QTest::qWaitForWindowExposed(keyboard ? static_cast<QWidget*>(keyboard.get()) : &host);
  }

  QWidget host;
  // Raw pointer to a child of host; aDeletedBoxIsNotTypedInto deletes it and sets it to nullptr.
  QLineEdit* box = nullptr;
  TKeyPad* pad = nullptr;
  // A top-level window with no parent, so this unique_ptr alone owns it. It is declared after
  // host, so it is destroyed before host.
  std::unique_ptr<TFormKey> keyboard;
};

// The key's place in the coordinates of the pad or of the keyboard's key area.
QRect PlaceOf(const KeyPlace& place, const QString& caption) {
  TKey* key = place.key(caption);
  // The keyboard's keys are measured in Panel1, its key area, not in the frame; a pad's keys in
  // the pad itself. mapTo is used because plate-pad province keys sit inside Panel2, not directly
  // in the pad.
  QWidget* area = place.pad != nullptr ? static_cast<QWidget*>(place.pad) : place.keyboard->Panel1;
  // Example: the plate pad's 京 sits at (3, 7) in Panel2, and Panel2 is at (8, 1), so this gives
  // (11, 8, 24 × 24).
  return QRect(key->mapTo(area, QPoint(0, 0)), key->size());
}

QString Captions(const QList<TKey*>& keys) {
  QString captions;
  // Appends a space after every caption and trims the last one off; an empty list yields an empty
  // string.
  for (const TKey* key : keys) captions += key->caption() + QLatin1Char(' ');
  return captions.trimmed();
}

}  // namespace

// Each slot with a _data companion runs once per row added there, and each run builds a fresh
// KeyPlace.
class KeyPadsTest : public QObject {
  Q_OBJECT

 private slots:
  void keysStandAtTheirPlaces_data();
  void keysStandAtTheirPlaces();
  void layoutsHoldTheirKeysInTableOrder();
  void padsHaveTheirSizesAndColours();
  void keyboardWindowIsACompactFrameOnTop();
  void keysAppend_data();
  void keysAppend();
  void backspaceRemovesTheLastWholeCharacter_data();
  void backspaceRemovesTheLastWholeCharacter();
  void clearEmptiesTheBox_data();
  void clearEmptiesTheBox();
  void closeOfAPadAsksTheEditorToHideThePads_data();
  void closeOfAPadAsksTheEditorToHideThePads();
  void closeHidesTheKeyboardUntilItIsShownAgain();
  void aDoubleClickTypesTwice_data();
  void aDoubleClickTypesTwice();
  void aReleaseOutsideTheKeyTypesNothing_data();
  void aReleaseOutsideTheKeyTypesNothing();
  void keysTakeNoFocus_data();
  void keysTakeNoFocus();
  void keysLightUpUnderThePointer_data();
  void keysLightUpUnderThePointer();
  void aDeletedBoxIsNotTypedInto_data();
  void aDeletedBoxIsNotTypedInto();
};

// ---- Layout ----------------------------------------------------------------------------

void KeyPadsTest::keysStandAtTheirPlaces_data() {
  QTest::addColumn<QString>("place");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QRect>("rect");
  // The plate pad's province block lies in Panel2 (left 8, top 1) from left 3, top 7 of it;
  // the keyboard's starts at left 8, top 8 of its key area. The rest is the same in both.
  QTest::newRow("plate 京") << "plate"
                            << "京" << QRect(11, 8, 24, 24);
  QTest::newRow("plate 晋") << "plate"
                            << "晋" << QRect(156, 8, 24, 24);
  QTest::newRow("plate 浙") << "plate"
                            << "浙" << QRect(127, 37, 24, 24);
  QTest::newRow("plate 新") << "plate"
                            << "新" << QRect(11, 153, 24, 24);
  QTest::newRow("keyboard 京") << "keyboard"
                               << "京" << QRect(8, 8, 24, 24);
  QTest::newRow("keyboard 晋") << "keyboard"
                               << "晋" << QRect(153, 8, 24, 24);
  QTest::newRow("keyboard 浙") << "keyboard"
                               << "浙" << QRect(124, 37, 24, 24);
  QTest::newRow("keyboard 新") << "keyboard"
                               << "新" << QRect(8, 153, 24, 24);
  // From column A on, the plate pad and the keyboard share the same coordinates, so one loop adds
  // rows named like "plate A" and "keyboard A" for both.
  for (const char* place : {"plate", "keyboard"}) {
    // Returns the new row so the caller can stream the expected rectangle onto it after place and
    // caption.
    const auto row = [place](const char* caption) -> QTestData& {
      return QTest::addRow("%s %s", place, caption) << QString::fromLatin1(place) << QString::fromUtf8(caption);
    };
    row("A") << QRect(208, 8, 24, 24);
    row("G") << QRect(382, 8, 24, 24);
    row("I") << QRect(237, 37, 24, 24);
    row("O") << QRect(208, 66, 24, 24);
    // The fourth row holds only V to Z, so Z is at column 4: 208 + 4 × 29 = 324, top 8 + 3 × 29 =
    // 95. 退格 takes the next place at 353.
    row("Z") << QRect(324, 95, 24, 24);
    row("1") << QRect(208, 124, 24, 24);
    row("0") << QRect(324, 153, 24, 24);
    // The wide keys span two columns, 24 + 5 + 24 = 53 pixels, and close the last three rows.
    row("退格") << QRect(353, 95, 53, 24);
    row("清除") << QRect(353, 124, 53, 24);
    row("关闭") << QRect(353, 153, 53, 24);
  }
  // The number pad uses the same 29-pixel step: 5 is at column 1, row 1, so (10 + 29, 7 + 29) =
  // (39, 36).
  QTest::newRow("number 1") << "number"
                            << "1" << QRect(10, 7, 24, 24);
  QTest::newRow("number 3") << "number"
                            << "3" << QRect(68, 7, 24, 24);
  QTest::newRow("number 5") << "number"
                            << "5" << QRect(39, 36, 24, 24);
  QTest::newRow("number 9") << "number"
                            << "9" << QRect(68, 65, 24, 24);
  // 0 spans two columns (53 pixels), so . takes the third column at 68.
  QTest::newRow("number 0") << "number"
                            << "0" << QRect(10, 94, 53, 24);
  QTest::newRow("number .") << "number"
                            << "." << QRect(68, 94, 24, 24);
  // The right column's keys are 29 tall and 41 apart: tops 7, 48, 89.
  QTest::newRow("number 退格") << "number"
                               << "退格" << QRect(98, 7, 53, 29);
  QTest::newRow("number 清空") << "number"
                               << "清空" << QRect(98, 48, 53, 29);
  QTest::newRow("number 关闭") << "number"
                               << "关闭" << QRect(98, 89, 53, 29);
}

void KeyPadsTest::keysStandAtTheirPlaces() {
  QFETCH(QString, place);
  QFETCH(QString, caption);
  QFETCH(QRect, rect);
  // The place is never shown, so the test checks the layout geometry of an unshown window.
  KeyPlace keys(place);
  QCOMPARE(PlaceOf(keys, caption), rect);
}

void KeyPadsTest::layoutsHoldTheirKeysInTableOrder() {
  const QString plate = QStringLiteral(
      "京 津 沪 渝 冀 晋 辽 吉 黑 苏 浙 皖 闽 赣 鲁 豫 鄂 湘 粤 琼 川 贵 云 陕 甘 青 藏 桂 蒙 宁 新 "
      "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z 1 2 3 4 5 6 7 8 9 0 退格 清除 关闭");
  // keys() is expected to return keys in table order: provinces, then letters, then digits, then
  // the three command keys.
  QCOMPARE(Captions(TPlatePad().keys()), plate);
  QCOMPARE(Captions(TFormKey().keys()), plate);
  QCOMPARE(Captions(TNumberPad().keys()), QStringLiteral("1 2 3 4 5 6 7 8 9 0 . 退格 清空 关闭"));
  // Font and resting colour are checked on the plate pad's keys only.
  const TPlatePad pad;
  for (const TKey* key : pad.keys()) {
    QCOMPARE(key->font().family(), QStringLiteral("宋体"));
    QCOMPARE(key->font().pixelSize(), 13);
    QVERIFY(key->font().bold());
    QCOMPARE(key->colour(), TKey::kRestColour);
  }
}

void KeyPadsTest::padsHaveTheirSizesAndColours() {
  TPlatePad plate;
  QCOMPARE(plate.objectName(), QStringLiteral("pan_code"));
  QCOMPARE(plate.size(), QSize(416, 184));
  QCOMPARE(plate.palette().color(QPalette::Window), kPadColour);
  // Province keys must live in Panel2, and that is why PlaceOf maps through it.
  QCOMPARE(plate.Panel2->geometry(), QRect(8, 1, 185, 185));
  QCOMPARE(plate.key(QStringLiteral("京"))->parentWidget(), plate.Panel2);
  TNumberPad number;
  QCOMPARE(number.objectName(), QStringLiteral("pan_num"));
  QCOMPARE(number.size(), QSize(160, 128));
  QCOMPARE(number.palette().color(QPalette::Window), kPadColour);
  QCOMPARE(TKey::kRestColour, QColor(199, 211, 223));
  QCOMPARE(TKey::kHoverColour, QColor(150, 154, 233));
}

void KeyPadsTest::keyboardWindowIsACompactFrameOnTop() {
  TFormKey keyboard;
  QCOMPARE(keyboard.windowTitle(), QStringLiteral("车牌录入"));
  QCOMPARE(keyboard.Label_title->text(), QStringLiteral("车牌录入"));
  QCOMPARE(keyboard.Panel_top->height(), 29);
  QVERIFY(keyboard.Img_min->isHidden());
  // A window flag checked before the keyboard is ever shown.
  QVERIFY(keyboard.windowFlags() & Qt::WindowStaysOnTopHint);
  QCOMPARE(keyboard.Panel1->palette().color(QPalette::Window), kPadColour);
  QLineEdit box;
  keyboard.showForm(&box);
  QVERIFY(keyboard.isVisible());
  // Non-modal, so the window that owns the box stays usable while the keyboard is up.
  QVERIFY(!keyboard.isModal());
  QCOMPARE(keyboard.keyEdit(), &box);
  QCOMPARE(keyboard.Panel1->size(), QSize(412, 187));
  // The fleet search shows it at 428 x 220: every key still lies inside the frame.
  keyboard.resize(428, 220);
  const QRect inside = keyboard.Panel_main->rect();
  for (const TKey* key : keyboard.keys())
    QVERIFY2(inside.contains(QRect(key->mapTo(keyboard.Panel_main, QPoint(0, 0)), key->size())),
             qPrintable(key->caption()));
}

// ---- Typing ----------------------------------------------------------------------------

void KeyPadsTest::keysAppend_data() {
  QTest::addColumn<QString>("place");
  QTest::addColumn<QString>("before");
  // A caret of -1 means the whole text is selected, not a caret position.
  QTest::addColumn<int>("caret");  // -1: the whole text selected
  QTest::addColumn<QStringList>("captions");
  QTest::addColumn<QString>("after");
  QTest::addColumn<int>("caretAfter");
  const QStringList plate = {"浙", "A", "1", "2", "3", "4", "5"};
  // The editor's pads put the caret at the end with nothing selected.
  QTest::newRow("plate pad types a plate") << "plate"
                                           << "" << 0 << plate << "浙A12345" << 7;
  QTest::newRow("plate pad takes a ninth byte") << "plate"
                                                << "浙A12345" << 7 << QStringList{"6"} << "浙A123456" << 8;
  // A selection is not replaced: C is added after "AB" and the selection is dropped.
  QTest::newRow("plate pad appends after a selected text") << "plate"
                                                           << "AB" << -1 << QStringList{"C"} << "ABC" << 3;
  // The caret at 0 is ignored; 浙 goes to the end and the caret moves there.
  QTest::newRow("plate pad appends with the caret at the start") << "plate"
                                                                 << "AB" << 0 << QStringList{"浙"} << "AB浙" << 3;
  // The number pad does not check for a second point; "2.5." is accepted as typed.
  QTest::newRow("number pad takes several points") << "number"
                                                   << "" << 0 << QStringList{"2", ".", "5", "."} << "2.5." << 4;
  QTest::newRow("number pad 0") << "number"
                                << "1" << 1 << QStringList{"0", "."} << "10." << 3;
  // The keyboard window leaves the caret where it was.
  QTest::newRow("keyboard types a plate") << "keyboard"
                                          << "" << 0 << plate << "浙A12345" << 0;
  // C is appended to "AB", but the caret stays at 1, where it was set before the click.
  QTest::newRow("keyboard keeps the caret") << "keyboard"
                                            << "AB" << 1 << QStringList{"C"} << "ABC" << 1;
}

void KeyPadsTest::keysAppend() {
  QFETCH(QString, place);
  QFETCH(QString, before);
  QFETCH(int, caret);
  QFETCH(QStringList, captions);
  QFETCH(QString, after);
  QFETCH(int, caretAfter);
  KeyPlace keys(place);
  keys.box->setText(before);
  if (caret < 0)
    keys.box->selectAll();
  else
    keys.box->setCursorPosition(caret);
  keys.click(captions);
  QCOMPARE(keys.box->text(), after);
  QCOMPARE(keys.box->cursorPosition(), caretAfter);
  // Every row expects no selection after typing, including the row that started with everything
  // selected.
  QCOMPARE(keys.box->selectedText(), QString());
}

void KeyPadsTest::backspaceRemovesTheLastWholeCharacter_data() {
  QTest::addColumn<QString>("place");
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  QTest::addColumn<QString>("selected");
  // The editor's pads select the whole remaining text; the keyboard window selects nothing.
  QTest::newRow("plate pad, empty box") << "plate"
                                        << ""
                                        << ""
                                        << "";
  QTest::newRow("plate pad, a province alone") << "plate"
                                               << "浙"
                                               << ""
                                               << "";
  QTest::newRow("plate pad, a province last") << "plate"
                                              << "浙A浙"
                                              << "浙A"
                                              << "浙A";
  QTest::newRow("plate pad, a digit last") << "plate"
                                           << "浙A12345"
                                           << "浙A1234"
                                           << "浙A1234";
  // 😀 is one character stored as two UTF-16 units (a surrogate pair), and both must go with a
  // single press.
  QTest::newRow("plate pad, a character outside the BMP") << "plate"
                                                          << "A😀"
                                                          << "A"
                                                          << "A";
  QTest::newRow("number pad") << "number"
                              << "2.5"
                              << "2."
                              << "2.";
  QTest::newRow("number pad, empty box") << "number"
                                         << ""
                                         << ""
                                         << "";
  QTest::newRow("keyboard, a province last") << "keyboard"
                                             << "A浙"
                                             << "A"
                                             << "";
  // The same surrogate-pair case for the keyboard, which leaves no selection afterwards.
  QTest::newRow("keyboard, a character outside the BMP") << "keyboard"
                                                         << "浙😀"
                                                         << "浙"
                                                         << "";
  QTest::newRow("keyboard, empty box") << "keyboard"
                                       << ""
                                       << ""
                                       << "";
}

void KeyPadsTest::backspaceRemovesTheLastWholeCharacter() {
  QFETCH(QString, place);
  QFETCH(QString, before);
  QFETCH(QString, after);
  QFETCH(QString, selected);
  KeyPlace keys(place);
  keys.box->setText(before);
  // The spy is created after setText, so only changes made by 退格 are counted.
  QSignalSpy changes(keys.box, &QLineEdit::textChanged);
  keys.click({QStringLiteral("退格")});
  QCOMPARE(keys.box->text(), after);
  QCOMPARE(keys.box->selectedText(), selected);
  // An empty box is left alone.
  QCOMPARE(changes.count(), before.isEmpty() ? 0 : 1);
}

void KeyPadsTest::clearEmptiesTheBox_data() {
  QTest::addColumn<QString>("place");
  QTest::addColumn<QString>("caption");
  QTest::newRow("plate pad 清除") << "plate"
                                  << "清除";
  QTest::newRow("number pad 清空") << "number"
                                   << "清空";
  QTest::newRow("keyboard 清除") << "keyboard"
                                 << "清除";
}

void KeyPadsTest::clearEmptiesTheBox() {
  QFETCH(QString, place);
  QFETCH(QString, caption);
  KeyPlace keys(place);
  keys.box->setText(QStringLiteral("浙A12345"));
  keys.click({caption});
  QCOMPARE(keys.box->text(), QString());
}

// ---- Closing ---------------------------------------------------------------------------

void KeyPadsTest::closeOfAPadAsksTheEditorToHideThePads_data() {
  QTest::addColumn<QString>("place");
  QTest::newRow("plate pad") << "plate";
  QTest::newRow("number pad") << "number";
}

void KeyPadsTest::closeOfAPadAsksTheEditorToHideThePads() {
  QFETCH(QString, place);
  KeyPlace keys(place);
  keys.box->setText(QStringLiteral("12"));
  // closeRequested is spied on the pad itself; the pad only asks, and hiding it is left to the
  // editor.
  QSignalSpy closing(keys.pad, &TKeyPad::closeRequested);
  keys.click({QStringLiteral("关闭")});
  QCOMPARE(closing.count(), 1);
  // 关闭 does not touch the box's text.
  QCOMPARE(keys.box->text(), QStringLiteral("12"));
  // Only 关闭 asks for it.
  keys.click({QStringLiteral("1"), QStringLiteral("退格")});
  QCOMPARE(closing.count(), 1);
}

void KeyPadsTest::closeHidesTheKeyboardUntilItIsShownAgain() {
  KeyPlace keys(QStringLiteral("keyboard"));
  QVERIFY(keys.keyboard->isVisible());
  keys.click({QStringLiteral("关闭")});
  // QTRY_VERIFY polls because the hide is not required to be complete the moment the click
  // returns.
  QTRY_VERIFY(keys.keyboard->isHidden());
  // Hiding keeps the old binding; only showForm replaces it.
  QCOMPARE(keys.keyboard->keyEdit(), keys.box);
  QLineEdit other;
  keys.keyboard->showForm(&other);
  QVERIFY(keys.keyboard->isVisible());
  keys.click({QStringLiteral("苏")});
  // After rebinding, typing reaches the new box and nothing reaches the old one, which was never
  // given text.
  QCOMPARE(other.text(), QStringLiteral("苏"));
  QCOMPARE(keys.box->text(), QString());
}

void KeyPadsTest::aDoubleClickTypesTwice_data() {
  QTest::addColumn<QString>("place");
  QTest::newRow("plate pad") << "plate";
  QTest::newRow("number pad") << "number";
  QTest::newRow("keyboard") << "keyboard";
}

// A quick second click on the same key arrives as a double click; it types like any click.
void KeyPadsTest::aDoubleClickTypesTwice() {
  QFETCH(QString, place);
  KeyPlace keys(place);
  TKey* key = keys.key(QStringLiteral("1"));
  const QPoint at(12, 12);
  // Press, release, double-click, release is the sequence Qt delivers for two quick clicks.
  // Sending it directly lets the double-click event be tested without relying on timing.
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
    // Release events carry no held button; the press and the double-click carry the left button as
    // held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, key->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(key, &event);
  }
  // "11" means the double-click event types like a second press.
  QCOMPARE(keys.box->text(), QStringLiteral("11"));
}

void KeyPadsTest::aReleaseOutsideTheKeyTypesNothing_data() {
  QTest::addColumn<QString>("place");
  QTest::addColumn<QString>("caption");
  QTest::newRow("plate pad") << "plate"
                             << "浙";
  QTest::newRow("plate pad 清除") << "plate"
                                  << "清除";
  QTest::newRow("number pad") << "number"
                              << "7";
  QTest::newRow("keyboard") << "keyboard"
                            << "A";
}

void KeyPadsTest::aReleaseOutsideTheKeyTypesNothing() {
  QFETCH(QString, place);
  QFETCH(QString, caption);
  KeyPlace keys(place);
  keys.box->setText(QStringLiteral("1"));
  TKey* key = keys.key(caption);
  QTest::mousePress(key, Qt::LeftButton, {}, QPoint(5, 5));
  // The release lands 10 pixels past the key's right edge, so the press is abandoned and the box
  // keeps its "1". The 清除 row checks that clearing follows the same rule.
  QTest::mouseRelease(key, Qt::LeftButton, {}, QPoint(key->width() + 10, 5));
  QCOMPARE(keys.box->text(), QStringLiteral("1"));
}

// ---- Focus and colours -----------------------------------------------------------------

void KeyPadsTest::keysTakeNoFocus_data() {
  QTest::addColumn<QString>("place");
  QTest::newRow("plate pad") << "plate";
  QTest::newRow("number pad") << "number";
  QTest::newRow("keyboard") << "keyboard";
}

void KeyPadsTest::keysTakeNoFocus() {
  QFETCH(QString, place);
  KeyPlace keys(place);
  QVERIFY(keys.showWithFocusInTheBox());
  if (keys.keyboard) {
    // A window manager offers the activation to a window that is clicked; the keyboard
    // window turns it down and the host stays active.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("requestActivate")));
    keys.keyboard->activateWindow();
    // Gives the activation request time to settle before the clicks are checked.
    QTest::qWait(50);
  }
  for (const QString& caption : {QStringLiteral("1"), QStringLiteral("退格")}) {
    TKey* key = keys.key(caption);
    QTest::mouseClick(key, Qt::LeftButton);
    // After each click, the host must still be the active window and the box must still hold the
    // focus.
    QCOMPARE(QApplication::activeWindow(), &keys.host);
    QCOMPARE(QApplication::focusWidget(), keys.box);
  }
}

void KeyPadsTest::keysLightUpUnderThePointer_data() {
  QTest::addColumn<QString>("place");
  QTest::addColumn<QColor>("whilePressed");
  QTest::addColumn<QColor>("afterRelease");
  // The editor's pads go back to rest while a button is held and light up again when it
  // goes up; the keyboard window changes colour only as the pointer comes and goes.
  QTest::newRow("plate pad") << "plate" << TKey::kRestColour << TKey::kHoverColour;
  QTest::newRow("number pad") << "number" << TKey::kRestColour << TKey::kHoverColour;
  QTest::newRow("keyboard") << "keyboard" << TKey::kHoverColour << TKey::kHoverColour;
}

void KeyPadsTest::keysLightUpUnderThePointer() {
  QFETCH(QString, place);
  QFETCH(QColor, whilePressed);
  QFETCH(QColor, afterRelease);
  KeyPlace keys(place);
  QVERIFY(keys.showWithFocusInTheBox());
  TKey* one = keys.key(QStringLiteral("1"));
  TKey* two = keys.key(QStringLiteral("2"));
  QWidget* window = one->window();
  // The pointer is moved over the key's centre in window coordinates, so enter events reach the
  // key as they would from a real pointer.
  QTest::mouseMove(window, one->mapTo(window, QPoint(12, 12)));
  // QTRY_COMPARE waits, because the hover change can follow the move event rather than happen
  // inside it.
  QTRY_COMPARE(one->colour(), TKey::kHoverColour);
  QCOMPARE(two->colour(), TKey::kRestColour);
  QTest::mousePress(one, Qt::LeftButton, {}, QPoint(12, 12));
  // The pads drop to the resting colour while the button is held; the keyboard keeps the hover
  // colour.
  QCOMPARE(one->colour(), whilePressed);
  QTest::mouseRelease(one, Qt::LeftButton, {}, QPoint(12, 12));
  QCOMPARE(one->colour(), afterRelease);
  QTest::mouseMove(window, two->mapTo(window, QPoint(12, 12)));
  QTRY_COMPARE(two->colour(), TKey::kHoverColour);
  // Moving onto another key lights it up and returns the first to rest.
  QCOMPARE(one->colour(), TKey::kRestColour);
}

void KeyPadsTest::aDeletedBoxIsNotTypedInto_data() {
  QTest::addColumn<QString>("place");
  QTest::newRow("plate pad") << "plate";
  QTest::newRow("number pad") << "number";
  QTest::newRow("keyboard") << "keyboard";
}

void KeyPadsTest::aDeletedBoxIsNotTypedInto() {
  QFETCH(QString, place);
  KeyPlace keys(place);
  // The box is deleted while the pad or keyboard still points at it; setting it to nullptr stops
  // later code from using the dangling pointer.
  delete keys.box;
  keys.box = nullptr;
  // Typing, erasing and closing with no box must not touch the deleted widget, and afterwards the
  // target must read nullptr.
  keys.click({QStringLiteral("1"), QStringLiteral("退格"), QStringLiteral("关闭")});
  if (keys.pad != nullptr)
    QCOMPARE(keys.pad->keyTarget(), nullptr);
  else
    QCOMPARE(keys.keyboard->keyEdit(), nullptr);
}

// KeyPadsTest is declared with Q_OBJECT in this .cpp, so the moc output included after this line
// supplies its meta-object.
VANDREL_QTEST_MAIN(KeyPadsTest)
#include "KeyPads_test.moc"
