// The change-mobile window: its controls and their order, the four checks of a new number
// against the current one, the fleet list and the confirmation, the focus after a refusal,
// and the results of the ways to close it.
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "BoxAnswers.h"
#include "Korvane/FleetList.h"
#include "QtTestMain.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "windows/editor/TFormMobile.h"

namespace {

using Korvane::CarPtr;
using Korvane::TCar;
using Korvane::TCars;

// Runs `step` inside the window's modal loop, as soon as it is on screen and active.
void WhenShown(TFormMobile& window, std::function<void()> step) {
  // A zero timeout fires only once an event loop runs, so the step starts inside exec() rather
  // than here. Tying it to &window drops the call if the window is gone first. `step` is copied
  // because this function returns before the timer fires. QTRY_VERIFY keeps processing events
  // until the window is visible and active, or until its timeout; if it fails, it returns from the
  // lambda without running the step.
  QTimer::singleShot(0, &window, [&window, step] {
    QTRY_VERIFY(window.isVisible());
    QTRY_VERIFY(window.isActiveWindow());
    step();
  });
}

// A fleet list of vehicles given as "plate=locate number".
std::shared_ptr<TCars> Fleet(const QStringList& vehicles) {
  // The list must exist before the loop pushes into it, so an empty input still gives an existing
  // but empty list.
  auto cars = std::make_shared<TCars>();
  cars->cars.emplace();
  for (const QString& vehicle : vehicles) {
    auto car = std::make_shared<TCar>();
    // section(…, 0, 0) keeps the text before the first '=', and section(…, 1) keeps everything
    // after it. So "浙A00003=" gives plate "浙A00003" and an empty locate number.
    car->plate_number = vehicle.section(QLatin1Char('='), 0, 0).toStdString();
    car->locate_number = vehicle.section(QLatin1Char('='), 1).toStdString();
    cars->cars->push_back(car);
  }
  // The count is set to the number of entries given, so it matches the list that was built.
  cars->total_results = static_cast<int>(vehicles.size());
  return cars;
}

// The red marks of the window, left to right and top to bottom.
QList<QLabel*> Marks(const TFormMobile& window) {
  QList<QLabel*> marks;
  // The search covers every descendant of Panel1, not just direct children. Only labels whose
  // whole text is "*" count as marks.
  for (QLabel* label : window.Panel1->findChildren<QLabel*>())
    if (label->text() == QStringLiteral("*")) marks << label;
  return marks;
}

// Returns the first label under Panel1 whose text matches exactly, or nullptr if none does, so
// callers must check for null.
QLabel* LabelWithText(const TFormMobile& window, const QString& text) {
  for (QLabel* label : window.Panel1->findChildren<QLabel*>())
    if (label->text() == text) return label;
  return nullptr;
}

}  // namespace

class TFormMobileTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void cleanup();
  void windowIsACompactFrameOverTheLoginWindow();
  void boxesButtonsLabelsAndMarksHaveTheirPlaces();
  void theNewNumberBoxHasTheFocusAndTabFollowsTheOrder();
  void boxesTakeWhatIsTyped();
  void checksOfTheNewNumber_data();
  void checksOfTheNewNumber();
  void resultsOfTheWaysToClose_data();
  void resultsOfTheWaysToClose();

 private:
  // A single message window is shared by every test function; it is published through the global
  // FormMsg.
  TFormMsg* box_ = nullptr;
};

void TFormMobileTest::initTestCase() {
  // It is created before any test runs, so every window under test finds FormMsg set.
  box_ = new TFormMsg;
  FormMsg = box_;
}

void TFormMobileTest::cleanupTestCase() {
  // The global is cleared before the delete, so it never points at a freed window.
  FormMsg = nullptr;
  delete box_;
}

// Runs after every test function and every data row. Without it, one row's fleet list would carry
// over into "no fleet list yet".
void TFormMobileTest::cleanup() { Korvane::SetCurrentCars(nullptr); }

// ---- Layout ----------------------------------------------------------------------------

void TFormMobileTest::windowIsACompactFrameOverTheLoginWindow() {
  TFormMobile window;
  QCOMPARE(window.windowTitle(), QStringLiteral("修改随车手机号"));
  QCOMPARE(window.Label_title->text(), QStringLiteral("修改随车手机号"));
  QCOMPARE(window.size(), QSize(340, 224));
  QCOMPARE(window.Panel_top->height(), 29);
  QVERIFY(window.Img_min->isHidden());
  QVERIFY(!window.Panel_bottom->isHidden());
  // The window opens centred over the main form, not at a fixed screen position.
  QCOMPARE(window.position(), TFormBase::TPosition::poMainFormCenter);
  QCOMPARE(window.Panel1->parentWidget(), window.Panel_main);
  QCOMPARE(window.Panel1->palette().color(QPalette::Window), QColor(213, 219, 205));
}

void TFormMobileTest::boxesButtonsLabelsAndMarksHaveTheirPlaces() {
  TFormMobile window;
  // These three arrays run in parallel: index i gives a box, its label text and its top edge.
  const QLineEdit* boxes[] = {window.txt_mobile, window.txt_newmobile, window.txt_re_newmobile};
  const char* labels[] = {"原随车手机:", "新随车手机:", "确认新随车手机:"};
  const int tops[] = {35, 67, 99};
  const QList<QLabel*> marks = Marks(window);
  QCOMPARE(marks.size(), 3);
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(boxes[i]->geometry().topLeft(), QPoint(136, tops[i]));
    QCOMPARE(boxes[i]->width(), 153);
    // Each label stands left of its box on its line, each mark right of it.
    const QLabel* label = LabelWithText(window, QString::fromUtf8(labels[i]));
    QVERIFY2(label != nullptr, labels[i]);
    QVERIFY(label->geometry().right() < 136);
    // The band is the box's 21-pixel row left of x = 136. The label only has to overlap it, not
    // sit exactly in it.
    QVERIFY(label->geometry().intersects(QRect(0, tops[i], 136, 21)));
    const QLabel* mark = marks[i];
    // 136 + 153 = 289 is the right edge of each box, so a mark may not overlap its box.
    QVERIFY(mark->x() >= 136 + 153);
    // The band runs from 289 to the window's right edge: 289 + 51 = 340, the window width.
    QVERIFY(mark->geometry().intersects(QRect(289, tops[i], 51, 21)));
    QCOMPARE(mark->palette().color(QPalette::WindowText), QColor(Qt::red));
    QVERIFY(mark->font().bold());
  }
  QVERIFY(window.txt_mobile->isReadOnly());
  QVERIFY(window.txt_mobile->styleSheet().contains(QStringLiteral("#ffffe1")));
  QCOMPARE(window.txt_newmobile->maxLength(), 11);
  QCOMPARE(window.txt_re_newmobile->maxLength(), 11);
  QCOMPARE(window.btn_save->text(), QStringLiteral("确定"));
  QCOMPARE(window.btn_save->geometry().topLeft(), QPoint(93, 143));
  QCOMPARE(window.btn_save->width(), 63);
  QCOMPARE(window.btn_cancel->text(), QStringLiteral("取消"));
  QCOMPARE(window.btn_cancel->geometry().topLeft(), QPoint(189, 143));
  QCOMPARE(window.btn_cancel->width(), 63);
}

void TFormMobileTest::theNewNumberBoxHasTheFocusAndTabFollowsTheOrder() {
  TFormMobile window;
  QList<QWidget*> seen;
  WhenShown(window, [&] {
    seen << QApplication::focusWidget();
    // The first entry plus five Tabs gives six entries. The last one checks that focus wraps back
    // to the new number box, after passing the read-only current-number box.
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      seen << QApplication::focusWidget();
    }
    // Closing from inside the step ends exec(), so the test can compare what was collected.
    window.btn_cancelClick();
  });
  window.exec();
  const QList<QWidget*> order = {window.txt_newmobile, window.txt_re_newmobile, window.btn_save,
                                 window.btn_cancel,    window.txt_mobile,       window.txt_newmobile};
  QCOMPARE(seen, order);
}

void TFormMobileTest::boxesTakeWhatIsTyped() {
  TFormMobile window;
  window.txt_mobile->setText(QStringLiteral("13800000001"));
  WhenShown(window, [&] {
    // No key filter, at most 11 characters; the current number cannot be typed over.
    QTest::keyClicks(window.txt_newmobile, QStringLiteral("abc1380000000999"));
    // Typing into the read-only box leaves its text as set before showing.
    QTest::keyClicks(window.txt_mobile, QStringLiteral("9"));
    window.btn_cancelClick();
  });
  window.exec();
  QCOMPARE(window.txt_newmobile->text(), QStringLiteral("abc13800000"));
  QCOMPARE(window.txt_mobile->text(), QStringLiteral("13800000001"));
}

// ---- Checks ----------------------------------------------------------------------------

void TFormMobileTest::checksOfTheNewNumber_data() {
  QTest::addColumn<QStringList>("fleet");  // "plate=locate number"; empty: no fleet list
  QTest::addColumn<QString>("current");
  QTest::addColumn<QString>("newNumber");
  QTest::addColumn<QString>("confirmation");
  QTest::addColumn<QString>("caption");  // empty: no message, the window closes with OK
  QTest::addColumn<QString>("message");
  // Reading the rows together gives the order of the checks. "Same as the current number" comes
  // before the fleet-list check: the first row's number is also listed, yet it gets the "same"
  // error. The list check comes before the empty check, as the row with an unnumbered vehicle
  // shows. The confirmation check comes last.
  const QStringList fleet = {"浙A00001=13800000001", "浙A00002=13900000002"};
  QTest::newRow("the current number") << fleet << "13800000001"
                                      << "13800000001"
                                      << "13800000001"
                                      << "错误"
                                      << "新随车手机与原随车手机相同!";
  QTest::newRow("the number of another listed vehicle") << fleet << "13800000001"
                                                        << "13900000002"
                                                        << "13900000002"
                                                        << "提示"
                                                        << "随车手机已经添加";
  // The editor changed the number of 浙A00001 and then wants its stored number back: the
  // vehicle itself is listed with that number.
  QTest::newRow("back to the vehicle's own stored number") << fleet << "13700000007"
                                                           << "13800000001"
                                                           << "13800000001"
                                                           << "提示"
                                                           << "随车手机已经添加";
  QTest::newRow("empty") << fleet << "13800000001"
                         << ""
                         << ""
                         << "错误"
                         << "新随车手机不能为空!";
  // The empty new number equals the empty locate number of 浙A00003. So the list check answers
  // first, with "随车手机已经添加" rather than "不能为空".
  QTest::newRow("empty while a listed vehicle has no number")
      << QStringList{"浙A00001=13800000001", "浙A00003="} << "13800000001"
      << ""
      << ""
      << "提示"
      << "随车手机已经添加";
  QTest::newRow("confirmation differs") << fleet << "13800000001"
                                        << "13600000006"
                                        << "13600000009"
                                        << "错误"
                                        << "两次手机号码输入不一致!";
  // A trailing blank is not trimmed: "1360000000" and "1360000000 " count as different.
  QTest::newRow("confirmation with a blank") << fleet << "13800000001"
                                             << "1360000000"
                                             << "1360000000 "
                                             << "错误"
                                             << "两次手机号码输入不一致!";
  QTest::newRow("confirmation empty") << fleet << "13800000001"
                                      << "13600000006"
                                      << ""
                                      << "错误"
                                      << "两次手机号码输入不一致!";
  QTest::newRow("a new number") << fleet << "13800000001"
                                << "13600000006"
                                << "13600000006"
                                << ""
                                << "";
  QTest::newRow("letters are accepted here") << fleet << "13800000001"
                                             << "abc"
                                             << "abc"
                                             << ""
                                             << "";
  QTest::newRow("no fleet list yet") << QStringList() << "13800000001"
                                     << "13600000006"
                                     << "13600000006"
                                     << ""
                                     << "";
  // "1390000000" starts 13900000002 but is accepted, so the list check compares whole numbers.
  QTest::newRow("a prefix of a listed number") << fleet << "13800000001"
                                               << "1390000000"
                                               << "1390000000"
                                               << ""
                                               << "";
}

void TFormMobileTest::checksOfTheNewNumber() {
  QFETCH(QStringList, fleet);
  QFETCH(QString, current);
  QFETCH(QString, newNumber);
  QFETCH(QString, confirmation);
  QFETCH(QString, caption);
  QFETCH(QString, message);
  // With no fleet rows the current list stays null, as cleanup() left it. The list check is then
  // skipped, as "no fleet list yet" expects.
  if (!fleet.isEmpty()) Korvane::SetCurrentCars(Fleet(fleet));
  // Collects each message box shown while it lives, recording its caption, text and button.
  BoxAnswers answers;
  TFormMobile window;
  window.txt_mobile->setText(current);
  bool openAfterSave = false;
  QWidget* focusAfterSave = nullptr;
  WhenShown(window, [&] {
    window.txt_newmobile->setText(newNumber);
    window.txt_re_newmobile->setText(confirmation);
    // Clicking the button takes the focus to it; a refusal puts it back into the box.
    QTest::mouseClick(window.btn_save, Qt::LeftButton);
    // The state is read straight after the click. On a refusal the window is still open, so it is
    // closed with cancel to end exec().
    openAfterSave = window.isVisible();
    focusAfterSave = window.focusWidget();
    if (openAfterSave) window.btn_cancelClick();
  });
  // A successful save ends the loop with mrOk. The cancel after a refusal ends it with mrCancel.
  const int result = window.exec();
  if (caption.isEmpty()) {
    QCOMPARE(answers.boxes().size(), 0);
    QCOMPARE(result, int(TFormBase::mrOk));
    QVERIFY(!openAfterSave);
    // Saving leaves the typed number in place, so the caller can still read it after exec().
    QCOMPARE(window.txt_newmobile->text(), newNumber);
    return;
  }
  QCOMPARE(answers.boxes().size(), 1);
  QCOMPARE(answers.boxes()[0].caption, caption);
  QCOMPARE(answers.boxes()[0].text, message);
  QCOMPARE(answers.boxes()[0].button, QStringLiteral("确认"));
  QVERIFY(openAfterSave);
  // Focus goes back to the new number box on every refusal, including a confirmation mismatch, not
  // to the confirmation box.
  QCOMPARE(focusAfterSave, window.txt_newmobile);
  QCOMPARE(result, int(TFormBase::mrCancel));
}

// ---- Closing ---------------------------------------------------------------------------

void TFormMobileTest::resultsOfTheWaysToClose_data() {
  QTest::addColumn<QString>("way");
  QTest::addColumn<int>("result");
  // 确定 is expected to return 1, and the other three ways return 2.
  QTest::newRow("确定") << "btn_save" << 1;
  QTest::newRow("取消") << "btn_cancel" << 2;
  QTest::newRow("title-bar close button") << "Img_close" << 2;
  QTest::newRow("Esc in the new number box") << "Esc" << 2;
}

void TFormMobileTest::resultsOfTheWaysToClose() {
  QFETCH(QString, way);
  QFETCH(int, result);
  BoxAnswers answers;
  TFormMobile window;
  window.txt_mobile->setText(QStringLiteral("13800000001"));
  WhenShown(window, [&] {
    // The number is typed with key events, so the box has had keyboard input before Esc is sent to
    // it.
    QTest::keyClicks(window.txt_newmobile, QStringLiteral("13600000006"));
    window.txt_re_newmobile->setText(QStringLiteral("13600000006"));
    if (way == QStringLiteral("Esc"))
      QTest::keyClick(window.txt_newmobile, Qt::Key_Escape);
    else
      QTest::mouseClick(window.findChild<QWidget*>(way), Qt::LeftButton, {}, QPoint(5, 5));
  });
  // Whichever way the window closes, it ends hidden, shows no message box, and keeps the typed
  // number.
  QCOMPARE(window.exec(), result);
  QVERIFY(!window.isVisible());
  QCOMPARE(answers.boxes().size(), 0);
  QCOMPARE(window.txt_newmobile->text(), QStringLiteral("13600000006"));
}

VANDREL_QTEST_MAIN(TFormMobileTest)
#include "TFormMobile_test.moc"
