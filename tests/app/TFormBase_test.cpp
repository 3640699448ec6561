// The frameless frame: its parts, the button placements at creation, after a resize and in the
// three looks, the picture swaps, moving by the title bar (a maximised window stays put),
// minimising and restoring the whole client, and closing.
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "QtTestMain.h"
#include "TestForm.h"

namespace {

// Compares pixel data, not pixmap objects, so a label that shows a copy of a holder's picture
// still counts as the same picture.
bool SamePicture(const QLabel* shown, const QLabel* holder) {
  return shown->pixmap().toImage() == holder->pixmap().toImage();
}

// Grabs the whole form and reads the pixel at the part's centre, mapped into form coordinates. If
// a child covers that centre, the child's colour is what gets reported.
QColor PaintedColour(QWidget& form, QWidget* part) {
  const QImage image = form.grab().toImage();
  return image.pixelColor(part->mapTo(&form, part->rect().center()));
}

}  // namespace

class TFormBaseTest : public QObject {
  Q_OBJECT

 private slots:
  void partsHaveTheirPlacesAndColours();
  void titleLabelIsBoldWhiteSimSunWithTheCaption();
  void buttonsArePlacedFromTheRightEdge_data();
  void buttonsArePlacedFromTheRightEdge();
  void compactTitleBarLowersTheBarAndShrinksTheButtons();
  void hideMinButtonLeavesNothingAtTheMinimisePlace();
  void hideBordersLetsPanelMainReachTheEdges();
  void buttonPicturesFollowTheMouse();
  void draggingTheTitleMovesTheWindow_data();
  void draggingTheTitleMovesTheWindow();
  void draggingTheTitleOfAMaximisedWindowMovesNothing_data();
  void draggingTheTitleOfAMaximisedWindowMovesNothing();
  void minimiseButtonMinimisesEveryWindow();
  void minimisedWindowsComeBackTogether_data();
  void minimisedWindowsComeBackTogether();
  void closeButtonClosesAfterTheCurrentEvent_data();
  void closeButtonClosesAfterTheCurrentEvent();
  void closeQueryCanKeepTheWindowOpen();
  void modalWindowClosedByTheFrameGivesCancel();
  void escapeClosesNothing();
};

// The default test form is 441×622. The title bar is 39 high, the side panels are 7 wide and
// 622-39-7 = 576 high, the right panel starts at 441-7 = 434, and the main panel is 441-2*7 = 427
// wide.
void TFormBaseTest::partsHaveTheirPlacesAndColours() {
  TTestForm form;
  struct Part {
    QWidget* widget;
    QRect geometry;
    QColor colour;
  };
  // The three border panels share one colour, which differs from the title bar's only in its blue
  // component.
  const Part parts[] = {
      {form.Panel_top, {0, 0, 441, 39}, QColor(0xE3, 0x52, 0x10)},
      {form.Panel_left, {0, 39, 7, 576}, QColor(0xE3, 0x52, 0x1F)},
      {form.Panel_right, {434, 39, 7, 576}, QColor(0xE3, 0x52, 0x1F)},
      {form.Panel_bottom, {0, 615, 441, 7}, QColor(0xE3, 0x52, 0x1F)},
      {form.Panel_main, {7, 39, 427, 576}, QColor(0x97, 0xA3, 0x8D)},
  };
  for (const Part& part : parts) {
    QCOMPARE(part.widget->geometry(), part.geometry);
    QCOMPARE(PaintedColour(form, part.widget), part.colour);
  }
  QCOMPARE(form.Img_title->geometry(), QRect(8, 13, 16, 16));
  QCOMPARE(form.Label_title->pos(), QPoint(31, 14));
  // The six holders are hidden stores of the button pictures, three states each for minimise and
  // close, and each picture is 23×24.
  for (QLabel* holder :
       {form.Img_normal, form.Img_move, form.Img_down, form.Imgc_normal, form.Imgc_move, form.Imgc_down}) {
    QVERIFY(holder->isHidden());
    QCOMPARE(holder->size(), QSize(23, 24));
    QCOMPARE(holder->pixmap().size(), QSize(23, 24));
  }
  // Six different pictures: no state shows another state's picture.
  const QList<QLabel*> holders = {form.Img_normal,  form.Img_move,  form.Img_down,
                                  form.Imgc_normal, form.Imgc_move, form.Imgc_down};
  // Checks all 15 pairs of the six holders. The failure message names the second label of the
  // failing pair.
  for (int i = 0; i < holders.size(); ++i)
    for (int j = i + 1; j < holders.size(); ++j)
      QVERIFY2(!SamePicture(holders[i], holders[j]), qPrintable(holders[j]->objectName()));
  // At rest the minimise button shows the normal minimise picture and the close button shows the
  // normal close picture.
  QVERIFY(SamePicture(form.Img_min, form.Img_normal));
  QVERIFY(SamePicture(form.Img_close, form.Imgc_normal));
}

void TFormBaseTest::titleLabelIsBoldWhiteSimSunWithTheCaption() {
  TTestForm form;
  QCOMPARE(form.Label_title->text(), QStringLiteral("测试窗口"));
  const QFont font = form.Label_title->font();
  QCOMPARE(font.family(), QStringLiteral("宋体"));
  QCOMPARE(font.pixelSize(), 14);
  QVERIFY(font.bold());
  QCOMPARE(form.Label_title->palette().color(QPalette::WindowText), QColor(Qt::white));
#if defined(_WIN32)
  // On Windows the offscreen platform reads fonts from the toolkit's own lib/fonts folder only,
  // which holds none; the windows platform finds the system's.
  if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
    QSKIP("the offscreen platform on Windows has no fonts to substitute SimSun with");
#endif
  // Which installed family stands in for the requested one depends on the system's fonts and on
  // the substitutions that InstallFontSubstitutions set up.
  QCOMPARE(QFontInfo(font).family(), QStringLiteral("AR PL UMing CN"));
}

// The default design width and the message box's width, each followed by a later resize to a
// different width.
void TFormBaseTest::buttonsArePlacedFromTheRightEdge_data() {
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("resizedWidth");
  QTest::newRow("design width") << 441 << 600;
  QTest::newRow("message box width") << 289 << 1259;
}

// Placement changes once. At creation the close button sits at width-30 and the minimise button at
// width-55; for 441 that is 411 and 386. From the first show on, the offsets are 25 and 43; for
// 441 that is 416 and 398, and after a resize to 600 it is 575 and 557.
void TFormBaseTest::buttonsArePlacedFromTheRightEdge() {
  QFETCH(int, width);
  QFETCH(int, resizedWidth);
  TTestForm form(TTestForm::Look::Full, width, 300);
  // At creation.
  QCOMPARE(form.Img_close->geometry(), QRect(width - 30, 8, 23, 24));
  QCOMPARE(form.Img_min->geometry(), QRect(width - 55, 8, 23, 24));
  // The first size change comes with the first show.
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.Img_close->x(), width - 25);
  QCOMPARE(form.Img_min->x(), width - 43);
  // Every later one keeps the distance from the right edge.
  form.resize(resizedWidth, 400);
  // QTRY is needed because a resize of a shown window is applied through the event loop.
  QTRY_COMPARE(form.Img_close->x(), resizedWidth - 25);
  QCOMPARE(form.Img_min->x(), resizedWidth - 43);
  QCOMPARE(form.Panel_top->width(), resizedWidth);
  QCOMPARE(form.Panel_right->x(), resizedWidth - 7);
  QCOMPARE(form.Panel_bottom->y(), 400 - 7);
}

// The compact bar is 29 high and its buttons shrink to 17×18 at y 6. Before show, the minimise
// button sits 9 pixels right of its full-size place (289-55+9 = 243) and the close button 3 pixels
// right (262). After show both use the full look's right-edge offsets: 246 and 264.
void TFormBaseTest::compactTitleBarLowersTheBarAndShrinksTheButtons() {
  TTestForm form(TTestForm::Look::Compact, 289, 145);
  QCOMPARE(form.Panel_top->height(), 29);
  QCOMPARE(form.Label_title->y(), 9);
  QCOMPARE(form.Img_title->y(), 8);
  QCOMPARE(form.Img_min->geometry(), QRect(289 - 55 + 9, 6, 17, 18));
  QCOMPARE(form.Img_close->geometry(), QRect(289 - 30 + 3, 6, 17, 18));
  // The main panel fills the space between the borders: 289-14 = 275 wide and 145-29-7 = 109 high.
  QCOMPARE(form.Panel_main->geometry(), QRect(7, 29, 275, 145 - 29 - 7));
  QCOMPARE(form.Panel_left->geometry(), QRect(0, 29, 7, 145 - 29 - 7));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(form.Img_close->geometry(), QRect(289 - 25, 6, 17, 18));
  QCOMPARE(form.Img_min->geometry(), QRect(289 - 43, 6, 17, 18));
}

void TFormBaseTest::hideMinButtonLeavesNothingAtTheMinimisePlace() {
  TTestForm form(TTestForm::Look::CompactWithoutMin, 289, 145);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // The point lies 8, 9 into where the minimise button would be after show (246+8, 6+9 = 254, 15).
  // The same offset from the close button's place does hit Img_close.
  const QPoint minimisePlace(289 - 43 + 8, 6 + 9);
  QCOMPARE(form.Panel_top->childAt(minimisePlace), nullptr);
  QCOMPARE(form.Panel_top->childAt(QPoint(289 - 25 + 8, 6 + 9)), form.Img_close);
  // A press there is a press on the bar: it starts a move, it does not minimise.
  QTest::mouseClick(form.Panel_top, Qt::LeftButton, {}, minimisePlace);
  // A press on the bare bar starts a move, so the window stays visible and unminimised.
  QVERIFY(!(form.windowState() & Qt::WindowMinimized));
  QVERIFY(form.isVisible());
}

// With borders hidden, the main panel runs from y 29 across the full width down to the bottom
// edge. It still does so after a resize to 1280×800, where it is 1280×771.
void TFormBaseTest::hideBordersLetsPanelMainReachTheEdges() {
  TTestForm form(TTestForm::Look::Borderless, 1259, 779);
  QVERIFY(form.Panel_left->isHidden());
  QVERIFY(form.Panel_right->isHidden());
  QVERIFY(form.Panel_bottom->isHidden());
  QCOMPARE(form.Panel_main->geometry(), QRect(0, 29, 1259, 779 - 29));
  QVERIFY(!form.Img_min->isHidden());
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.resize(1280, 800);
  QTRY_COMPARE(form.Panel_main->geometry(), QRect(0, 29, 1280, 800 - 29));
}

void TFormBaseTest::buttonPicturesFollowTheMouse() {
  TTestForm form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  struct Button {
    QLabel* button;
    QLabel* normal;
    QLabel* move;
    QLabel* down;
  };
  // Hovering shows the move picture and a press shows the down picture. A Leave event restores the
  // normal picture even though the button is still down, because no release is ever sent.
  for (const Button& b : {Button{form.Img_min, form.Img_normal, form.Img_move, form.Img_down},
                          Button{form.Img_close, form.Imgc_normal, form.Imgc_move, form.Imgc_down}}) {
    QTest::mouseMove(b.button, QPoint(5, 5));
    QTRY_VERIFY(SamePicture(b.button, b.move));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), b.button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(b.button, &press);
    QVERIFY(SamePicture(b.button, b.down));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b.button, &leave);
    QVERIFY(SamePicture(b.button, b.normal));
  }
}

// Each grip point is chosen where childAt is null, so the press lands on the named part itself.
// Dragging the title text or the bare bar moves the window; dragging the title icon does not.
void TFormBaseTest::draggingTheTitleMovesTheWindow_data() {
  QTest::addColumn<QString>("part");
  QTest::addColumn<QPoint>("grip");
  QTest::addColumn<bool>("moves");
  QTest::newRow("title text") << "Label_title" << QPoint(10, 6) << true;
  QTest::newRow("empty title bar") << "Panel_top" << QPoint(20, 34) << true;
  QTest::newRow("title icon") << "Img_title" << QPoint(8, 8) << false;
}

void TFormBaseTest::draggingTheTitleMovesTheWindow() {
  QFETCH(QString, part);
  QFETCH(QPoint, grip);
  QFETCH(bool, moves);
  TTestForm form;
  form.move(100, 80);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  auto* widget = form.findChild<QWidget*>(part);
  QVERIFY(widget != nullptr);
  QCOMPARE(widget->childAt(grip), nullptr);
  const QPoint start = form.pos();
  QTest::mousePress(widget, Qt::LeftButton, {}, grip);
  QTest::mouseMove(widget, grip + QPoint(30, 20));
  QTest::mouseRelease(widget, Qt::LeftButton, {}, grip + QPoint(30, 20));
  // A moving drag shifts the window by exactly the mouse offset, (30, 20).
  QCOMPARE(form.pos(), moves ? start + QPoint(30, 20) : start);
}

void TFormBaseTest::draggingTheTitleOfAMaximisedWindowMovesNothing_data() {
  QTest::addColumn<QString>("part");
  QTest::addColumn<QPoint>("grip");
  QTest::newRow("title text") << "Label_title" << QPoint(10, 6);
  QTest::newRow("empty title bar") << "Panel_top" << QPoint(300, 26);
}

// A maximised window fills the work area. Dragging its title leaves the geometry unchanged and the
// window still maximised.
void TFormBaseTest::draggingTheTitleOfAMaximisedWindowMovesNothing() {
  QFETCH(QString, part);
  QFETCH(QPoint, grip);
  TTestForm form(TTestForm::Look::Borderless, 1259, 779);
  form.showMaximized();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  const QRect workArea = form.screen()->availableGeometry();
  QTRY_COMPARE(form.geometry(), workArea);
  auto* widget = form.findChild<QWidget*>(part);
  QCOMPARE(widget->childAt(grip), nullptr);
  QTest::mousePress(widget, Qt::LeftButton, {}, grip);
  QTest::mouseMove(widget, grip + QPoint(30, 20));
  QTest::mouseRelease(widget, Qt::LeftButton, {}, grip + QPoint(30, 20));
  QCOMPARE(form.geometry(), workArea);
  QVERIFY(form.isMaximized());
}

// The second window has no minimise button of its own, yet one press and release on the first
// window's button minimises both. The picture turns to the down state on press and back to normal
// on release.
void TFormBaseTest::minimiseButtonMinimisesEveryWindow() {
  TTestForm form;
  TTestForm other(TTestForm::Look::CompactWithoutMin, 300, 200);
  form.show();
  other.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QVERIFY(QTest::qWaitForWindowExposed(&other));
  QTest::mousePress(form.Img_min, Qt::LeftButton, {}, QPoint(5, 5));
  QVERIFY(SamePicture(form.Img_min, form.Img_down));
  QTest::mouseRelease(form.Img_min, Qt::LeftButton, {}, QPoint(5, 5));
  QVERIFY(SamePicture(form.Img_min, form.Img_normal));
  QTRY_VERIFY(form.windowState() & Qt::WindowMinimized);
  QTRY_VERIFY(other.windowState() & Qt::WindowMinimized);
}

void TFormBaseTest::minimisedWindowsComeBackTogether_data() {
  QTest::addColumn<QString>("comeBack");
  QTest::newRow("one of them restored from the taskbar") << "restore";
  QTest::newRow("a window shown meanwhile activated") << "activate";
}

// Two windows, one of them maximised, go to the taskbar with the minimise button; one road back
// brings both back, each in its state from before.
void TFormBaseTest::minimisedWindowsComeBackTogether() {
  QFETCH(QString, comeBack);
  TTestForm form;
  TTestForm fleet(TTestForm::Look::Borderless, 1259, 779);
  form.show();
  fleet.showMaximized();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QVERIFY(QTest::qWaitForWindowExposed(&fleet));
  QTest::mouseClick(form.Img_min, Qt::LeftButton, {}, QPoint(5, 5));
  QTRY_VERIFY(form.isMinimized() && fleet.isMinimized());
  // Nothing brings them back on its own.
  QTest::qWait(50);
  QVERIFY(form.isMinimized() && fleet.isMinimized());

  // The box is created in both rows but shown only in the activate row.
  TTestForm box(TTestForm::Look::CompactWithoutMin, 289, 145);
  if (comeBack == QLatin1String("restore")) {
    // This clears the minimised state of one window only; the checks below require the other
    // window to come back as well.
    form.setWindowState(form.windowState() & ~Qt::WindowMinimized);
  } else {
    box.show();
    box.activateWindow();
  }
  QTRY_VERIFY(!form.isMinimized() && !fleet.isMinimized());
  // Each window comes back in its state from before: the first as a normal window, the second
  // still maximised.
  QVERIFY(!form.isMaximized());
  QVERIFY(fleet.isMaximized());
  QVERIFY(form.isVisible() && fleet.isVisible());

  // Once they are back, a window minimised on its own afterwards takes no other along.
  form.showMinimized();
  QTest::qWait(50);
  QVERIFY(!fleet.isMinimized());
}

void TFormBaseTest::closeButtonClosesAfterTheCurrentEvent_data() {
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::newRow("left button") << Qt::LeftButton;
  QTest::newRow("right button") << Qt::RightButton;
}

// The close button acts on release with either mouse button. The window goes in a later event, so
// right after the release it is still visible and closes is 0. After that there is exactly one
// close query and one close.
void TFormBaseTest::closeButtonClosesAfterTheCurrentEvent() {
  QFETCH(Qt::MouseButton, button);
  TTestForm form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QTest::mousePress(form.Img_close, button, {}, QPoint(5, 5));
  QVERIFY(SamePicture(form.Img_close, form.Imgc_down));
  QTest::mouseRelease(form.Img_close, button, {}, QPoint(5, 5));
  // Posted: the release is handled before the window goes.
  QVERIFY(form.isVisible());
  QCOMPARE(form.closes, 0);
  QTRY_VERIFY(!form.isVisible());
  QCOMPARE(form.closeQueries, 1);
  QCOMPARE(form.closes, 1);
}

// When mayClose is false, the query is asked once, the window stays open and no close is counted.
void TFormBaseTest::closeQueryCanKeepTheWindowOpen() {
  TTestForm form;
  form.mayClose = false;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QTest::mouseClick(form.Img_close, Qt::LeftButton, {}, QPoint(5, 5));
  QTRY_COMPARE(form.closeQueries, 1);
  QTest::qWait(50);
  QVERIFY(form.isVisible());
  QCOMPARE(form.closes, 0);
}

// The timer fires inside exec's modal loop. Clicking the frame's close button ends exec with
// mrCancel and counts one close.
void TFormBaseTest::modalWindowClosedByTheFrameGivesCancel() {
  TTestForm form(TTestForm::Look::CompactWithoutMin, 289, 145);
  QTimer::singleShot(0, &form, [&form] { QTest::mouseClick(form.Img_close, Qt::LeftButton, {}, QPoint(5, 5)); });
  QCOMPARE(form.exec(), TFormBase::mrCancel);
  QCOMPARE(form.closes, 1);
}

// Escape leaves the modal window open; 50 ms later it is still visible. Ending it with done(mrOk)
// then gives mrOk and also counts one close.
void TFormBaseTest::escapeClosesNothing() {
  TTestForm form(TTestForm::Look::CompactWithoutMin, 289, 145);
  bool stillShownAfterEscape = false;
  QTimer::singleShot(0, &form, [&] {
    QTest::keyClick(&form, Qt::Key_Escape);
    QTimer::singleShot(50, &form, [&] {
      stillShownAfterEscape = form.isVisible();
      form.done(TFormBase::mrOk);
    });
  });
  QCOMPARE(form.exec(), TFormBase::mrOk);
  QVERIFY(stillShownAfterEscape);
  QCOMPARE(form.closes, 1);
}

VANDREL_QTEST_MAIN(TFormBaseTest)
#include "TFormBase_test.moc"
