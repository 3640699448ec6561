// Every window from the keyboard alone: Tab visits each control a user can act on exactly once,
// in the order the eye reads the window (top to bottom, left to right within a row), and comes
// back to where it started; Shift+Tab walks the same round backwards.
#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

#include "QtTestMain.h"
#include "shell/BrowserOpener.h"
#include "support/SignedInFleet.h"
#include "support/When.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "windows/auxiliary/TFormSetting.h"
#include "windows/auxiliary/TFormSorry.h"
#include "windows/auxiliary/TFormUpdate.h"
#include "windows/auxiliary/UpdateInfo.h"
#include "windows/editor/TFormArea.h"
#include "windows/editor/TFormCarType.h"
#include "windows/editor/TFormInput.h"
#include "windows/editor/TFormKey.h"
#include "windows/editor/TFormMobile.h"
#include "windows/login/TFormLogin.h"
#include "windows/login/TFormRegist.h"

// How the eye reads a window: row by row, or column by column where the controls stand in
// columns under their headings.
enum class Reading { Rows, Columns };
Q_DECLARE_METATYPE(Reading)

namespace {

// Controls whose tops differ by less than this stand on one row.
constexpr int kRowTolerance = 8;

// An exclusive radio button that Tab passes by: a sibling of its group is the checked one, and
// the arrow keys move between them.
bool PassedByTab(const QWidget* control) {
  const auto* radio = qobject_cast<const QRadioButton*>(control);
  if (radio == nullptr || !radio->autoExclusive() || radio->isChecked()) return false;
  for (const QRadioButton* sibling : radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
    if (sibling->isChecked()) return true;
  return false;
}

// The controls of `window` that Tab can reach now.
QList<QWidget*> TabStops(QWidget* window) {
  QList<QWidget*> stops;
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus) &&
        child->focusProxy() == nullptr && child->window() == window && !PassedByTab(child))
      stops << child;
  }
  return stops;
}

QPoint TopLeftIn(const QWidget* window, const QWidget* control) { return control->mapTo(window, QPoint(0, 0)); }

// The ancestor of `control` (or itself) whose parent is `common`.
const QWidget* ChildOf(const QWidget* common, const QWidget* control) {
  while (control->parentWidget() != common) control = control->parentWidget();
  return control;
}

// Whether `next` comes after `previous` when the window is read `reading`: the panels row by
// row, and the controls within one panel by rows or, read by columns, column by column.
bool ReadsAfter(const QWidget* window, const QWidget* previous, const QWidget* next, Reading reading) {
  if (previous->parentWidget() != next->parentWidget()) {
    const QWidget* common = previous->parentWidget();
    while (!common->isAncestorOf(next)) common = common->parentWidget();
    return ReadsAfter(window, ChildOf(common, previous), ChildOf(common, next), Reading::Rows);
  }
  QPoint a = TopLeftIn(window, previous);
  QPoint b = TopLeftIn(window, next);
  if (reading == Reading::Columns) {
    a = a.transposed();
    b = b.transposed();
  }
  if (std::abs(a.y() - b.y()) < kRowTolerance) return b.x() > a.x();
  return b.y() > a.y();
}

QString Describe(const QWidget* window, const QWidget* control) {
  if (control == nullptr) return QStringLiteral("(nothing)");
  const QPoint at = TopLeftIn(window, control);
  return QStringLiteral("%1 %2 at %3,%4")
      .arg(QString::fromLatin1(control->metaObject()->className()), control->objectName())
      .arg(at.x())
      .arg(at.y());
}

// The focus after each press of Tab (with `modifiers`), starting from the focus the window has.
QList<QWidget*> Round(int presses, Qt::KeyboardModifiers modifiers) {
  QList<QWidget*> seen{QApplication::focusWidget()};
  for (int i = 0; i < presses; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
    seen << QApplication::focusWidget();
  }
  return seen;
}

QStringList Names(const QList<QWidget*>& controls) {
  QStringList names;
  for (const QWidget* control : controls) names << (control ? control->objectName() : QString());
  return names;
}

// `round` turned so that it starts at `first`.
QList<QWidget*> StartingAt(QList<QWidget*> round, const QWidget* first) {
  const qsizetype at = round.indexOf(first);
  if (at > 0) round = round.mid(at) + round.first(at);
  return round;
}

// One press of Tab per stop visits every stop once and comes back to the first; Shift+Tab walks
// the same round backwards; the round is `designed`, or where that is empty, in reading order.
void CheckTabRound(QWidget* window, const QStringList& designed, Reading reading) {
  const QList<QWidget*> stops = TabStops(window);
  QVERIFY2(!stops.isEmpty(), "nothing in the window can be reached with Tab");
  QVERIFY2(stops.contains(QApplication::focusWidget()), "the window opens without the focus on a control");
  const int count = int(stops.size());
  QList<QWidget*> forward = Round(count, Qt::NoModifier);
  QCOMPARE(forward.last(), forward.first());
  forward.removeLast();
  for (const QWidget* stop : stops)
    QVERIFY2(forward.count(stop) == 1, qPrintable(Describe(window, stop) + " is not visited once"));

  QList<QWidget*> backward = Round(count, Qt::ShiftModifier);
  backward.removeLast();
  std::reverse(backward.begin() + 1, backward.end());
  QCOMPARE(Names(backward), Names(forward));

  if (!designed.isEmpty()) {
    QCOMPARE(Names(forward), designed);
    return;
  }
  QWidget* first = *std::min_element(stops.begin(), stops.end(),
                                     [&](QWidget* a, QWidget* b) { return ReadsAfter(window, a, b, reading); });
  const QList<QWidget*> round = StartingAt(forward, first);
  for (int i = 1; i < count; ++i)
    QVERIFY2(ReadsAfter(window, round[i - 1], round[i], reading),
             qPrintable(Describe(window, round[i]) + " follows " + Describe(window, round[i - 1])));
}

}  // namespace

using WindowMaker = std::function<std::unique_ptr<QWidget>()>;
Q_DECLARE_METATYPE(WindowMaker)

class TabOrderTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    FormMsg = &box_;
    FormCarType = &types_;
    // The registration window asks the service for its choices when it opens.
    QVERIFY(testsupport::SignInAsDemo(service_));
  }

  void tabFollowsTheLayout_data();
  void tabFollowsTheLayout();
  void fleetWindowTabFollowsTheLayout();
  void picturesThatActAreClickedByKeys();
  void focusFrameOnlyAfterTheKeyboard();

 private:
  testsupport::DevServiceProcess service_;
  TFormMsg box_;
  TFormCarType types_;
};

void TabOrderTest::tabFollowsTheLayout_data() {
  QTest::addColumn<WindowMaker>("make");
  // The designed order where the window's design gives one; otherwise the reading order.
  QTest::addColumn<QStringList>("designed");
  QTest::addColumn<Reading>("reading");
  const QStringList reading;
  QTest::newRow("login") << WindowMaker([] { return std::make_unique<TFormLogin>(); })
                         << QStringList{"txt_code",       "txt_password",   "cb_remember",   "cb_autologin",
                                        "AdvGlowButton1", "AdvGlowButton2", "AdvGlowButton3"}
                         << Reading::Rows;
  // 注册, 获取验证码, 取消, then the seat's 选择 and 清除.
  QTest::newRow("registration") << WindowMaker([] { return std::make_unique<TFormRegist>(); })
                                << QStringList{"txt_account",    "txt_password",   "txt_repassword",  "txt_company",
                                               "txt_seat",       "txt_mobile",     "txt_verify",      "AdvGlowButton1",
                                               "AdvGlowButton3", "AdvGlowButton2", "btn_seat_choose", "btn_seat_del"}
                                << Reading::Rows;
  QTest::newRow("editor") << WindowMaker([] {
    auto editor = std::make_unique<TFormInput>();
    editor->openCar(QStringLiteral("新增车辆"), TFormInput::kNew, nullptr);
    return editor;
  }) << reading << Reading::Rows;
  QTest::newRow("change mobile") << WindowMaker([] {
    return std::make_unique<TFormMobile>();
  }) << QStringList{"txt_newmobile", "txt_re_newmobile", "btn_save", "btn_cancel", "txt_mobile"}
                                 << Reading::Rows;
  QTest::newRow("area picker") << WindowMaker([] { return std::make_unique<TFormArea>(); }) << reading << Reading::Rows;
  // The types stand in columns in their groups' panels, the buttons below them all.
  QTest::newRow("type picker") << WindowMaker([] { return std::make_unique<TFormCarType>(); }) << reading
                               << Reading::Columns;
  QTest::newRow("display settings") << WindowMaker([] { return std::make_unique<TFormSetting>(); }) << reading
                                    << Reading::Rows;
  QTest::newRow("advice") << WindowMaker([] { return std::make_unique<TFormSorry>(); }) << reading << Reading::Rows;
  QTest::newRow("update offer") << WindowMaker([] {
    auto offer = std::make_unique<TFormUpdate>();
    TUpdateInfo info;
    info.version = "5.2.2.0";
    info.notes = "v5.2.2.0\r\n\r\n1.其他常规功能优化及问题修复";
    offer->showOffer(info, nullptr);
    return offer;
  }) << reading << Reading::Rows;
}

void TabOrderTest::tabFollowsTheLayout() {
  QFETCH(WindowMaker, make);
  QFETCH(QStringList, designed);
  QFETCH(Reading, reading);
  std::unique_ptr<QWidget> window = make();
  window->show();
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window.get()));
  CheckTabRound(window.get(), designed, reading);
}

void TabOrderTest::fleetWindowTabFollowsTheLayout() {
  // The registration window replaced the company's session with an access session.
  QVERIFY(testsupport::SignInAsDemo(service_));
  testsupport::ShownFleetWindow shown;
  QVERIFY(QTest::qWaitFor([&] { return !shown.window.busy; }, 20000));
  shown.window.Timer2->stop();  // no advice window over it
  shown.window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&shown.window));
  QCOMPARE(QApplication::focusWidget(), shown.window.grid);
  CheckTabRound(&shown.window, {}, Reading::Rows);
  FormMsg = &box_;
  FormCarType = &types_;
}

void TabOrderTest::picturesThatActAreClickedByKeys() {
  QStringList opened;
  const TBrowserOpener previous =
      SetBrowserOpener([&opened](const std::string& url) { opened << QString::fromStdString(url); });
  TFormSorry advice;
  advice.show();
  advice.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&advice));
  QCOMPARE(QApplication::focusWidget(), advice.Image1);
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(advice.Image1, key);
  QTest::keyClick(advice.Image1, Qt::Key_A);  // other keys do nothing
  SetBrowserOpener(previous);
  QCOMPARE(opened.size(), 3);
}

// The picture that acts shows a focus frame once the keyboard moved the focus in its window,
// not while the window is used with the mouse.
void TabOrderTest::focusFrameOnlyAfterTheKeyboard() {
  TFormSorry advice;
  advice.show();
  advice.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&advice));
  QVERIFY(advice.Image1->hasFocus());
  const QImage opened = advice.Image1->grab().toImage();
  QTest::keyClick(advice.Image1, Qt::Key_Tab);
  QVERIFY(advice.Image1->hasFocus());
  QVERIFY(advice.Image1->grab().toImage() != opened);
}

VANDREL_QTEST_MAIN(TabOrderTest)
#include "TabOrder_test.moc"
