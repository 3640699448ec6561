/*
 * Builds the frameless frame that client windows derive from, and runs it. The constructor creates
 * the hidden picture holders, the border strips, Panel_main and the title bar, and alignPanels
 * places them by hand, then again after every resize. Mouse events of the title bar parts pass
 * through eventFilter, which swaps the button pictures, minimises the application, closes the
 * window or drags it. Every way of closing (the close button, the window system, reject) ends in
 * done, which asks FormCloseQuery, runs FormClose and ends the message loop when the main window
 * closes. Each show moves the window by position_, and a show the program asked for runs FormShow.
 */
#include "shell/TFormBase.h"

#include <QCloseEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "shell/Accessibility.h"
#include "shell/Fonts.h"
#include "shell/Panels.h"
#include "shell/Pictures.h"
#include "shell/TApplication.h"

// The frame's pictures are resources of a static library: they are registered explicitly.
static void RegisterFramePictures() { Q_INIT_RESOURCE(vandrel); }

namespace {

// Width of the left, right and bottom strips; alignPanels counts a hidden strip as 0 when it sizes
// Panel_main.
constexpr int kBorderWidth = 7;
// Both buttons sit 8 pixels below the title bar's top until compactTitleBar lifts them 2 more.
constexpr int kButtonTop = 8;
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 24;
// Room kept right of the title text for the two buttons.
constexpr int kTitleRightMargin = 60;

// The title bar and the border strips differ only in their blue component; Panel_main shows
// kMainColour wherever no content covers it.
const QColor kTitleColour(0xE3, 0x52, 0x10);
const QColor kBorderColour(0xE3, 0x52, 0x1F);
const QColor kMainColour(0x97, 0xA3, 0x8D);

// Scaled contents let the pixmap stretch to whatever size the label is given later, such as the
// smaller buttons of compactTitleBar.
QLabel* NewPicture(QWidget* parent, const char* name, const char* resource) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(QString::fromLatin1(name));
  picture->setPixmap(LoadPicture(QString::fromLatin1(resource)));
  picture->setScaledContents(true);
  return picture;
}

// A double-click counts as a press, so a quick second click still presses a button or starts a
// drag.
bool IsPress(const QEvent* event) {
  return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
}

// The four events the title icon swallows; Enter and Leave are not among them.
bool IsMouseEvent(const QEvent* event) {
  return IsPress(event) || event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove;
}

// The top-left corner that centres a window of `size` in `area`.
QPoint CentredIn(const QRect& area, const QSize& size) {
  // Integer halves round toward zero: a 289×145 window in a 1920×1080 area at 0,0 lands at
  // 815,467. A window larger than the area gets a negative offset and overhangs both sides.
  return {area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2};
}

// The work area (without the taskbar) of the screen under the mouse, where the user started
// the client; of `fallback` when the mouse is on none.
QRect WorkAreaUnderTheMouse(const QScreen* fallback) {
  // screenAt gives nullptr when the cursor lies on no screen, and then the fallback's work area is
  // used.
  const QScreen* underTheMouse = QGuiApplication::screenAt(QCursor::pos());
  return (underTheMouse != nullptr ? underTheMouse : fallback)->availableGeometry();
}

}  // namespace

// Qt::Window keeps the dialog a top-level window even when it has a parent, and the panels take
// the place of the removed system frame. The order matters: buildTitleBar copies the normal
// pictures from the holders that buildPictures makes, and alignPanels needs every panel to exist.
TFormBase::TFormBase(QWidget* parent) : QDialog(parent, Qt::Window | Qt::FramelessWindowHint) {
  // The function-local static runs the resource registration once, for the first window built,
  // however many windows follow.
  static const bool registered = (RegisterFramePictures(), true);
  (void)registered;
  QFont font(QStringLiteral("MS Sans Serif"));
  font.setPixelSize(11);
  setFont(font);
  resize(441, 622);
  buildPictures();
  buildBorders();
  buildTitleBar();
  // Places the panels at once instead of waiting for a resize event.
  alignPanels();
}

void TFormBase::buildPictures() {
  Img_normal = NewPicture(this, "Img_normal", ":/frame/min_normal.jpg");
  Img_move = NewPicture(this, "Img_move", ":/frame/min_move.jpg");
  Img_down = NewPicture(this, "Img_down", ":/frame/min_down.jpg");
  Imgc_normal = NewPicture(this, "Imgc_normal", ":/frame/close_normal.jpg");
  Imgc_move = NewPicture(this, "Imgc_move", ":/frame/close_move.jpg");
  Imgc_down = NewPicture(this, "Imgc_down", ":/frame/close_down.jpg");
  // The holders only store pixmaps for the buttons to copy; they stay hidden, at button size.
  for (QLabel* holder : {Img_normal, Img_move, Img_down, Imgc_normal, Imgc_move, Imgc_down}) {
    holder->resize(kButtonWidth, kButtonHeight);
    holder->hide();
  }
}

void TFormBase::buildBorders() {
  // The strips are children of the window, not of Panel_main, so hiding one leaves the others in
  // place.
  Panel_left = NewPanel(this, "Panel_left", kBorderColour);
  Panel_right = NewPanel(this, "Panel_right", kBorderColour);
  Panel_bottom = NewPanel(this, "Panel_bottom", kBorderColour);
  Panel_main = NewPanel(this, "Panel_main", kMainColour);
}

void TFormBase::buildTitleBar() {
  Panel_top = NewPanel(this, "Panel_top", kTitleColour);

  // Label_title starts 0 wide at x 31, right of the title icon, and alignPanels widens it. Its
  // height is one line of its font.
  Label_title = new QLabel(Panel_top);
  Label_title->setObjectName(QStringLiteral("Label_title"));
  Label_title->setFont(SimSunFont(14, true));
  QPalette palette = Label_title->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  Label_title->setPalette(palette);
  Label_title->setGeometry(31, 14, 0, QFontMetrics(Label_title->font()).height());

  Img_title = NewPicture(Panel_top, "Img_title", ":/frame/title_icon.png");
  // The icon takes the pixmap's device-independent size, so a high-density picture is not drawn at
  // double size.
  Img_title->setGeometry(QRect(QPoint(8, 13), Img_title->pixmap().deviceIndependentSize().toSize()));

  Img_min = new QLabel(Panel_top);
  Img_min->setObjectName(QStringLiteral("Img_min"));
  // Each button shows a copy of a holder's pixmap; the hover and press handlers swap in the other
  // holders' pixmaps the same way.
  Img_min->setPixmap(Img_normal->pixmap());
  Img_close = new QLabel(Panel_top);
  Img_close->setObjectName(QStringLiteral("Img_close"));
  Img_close->setPixmap(Imgc_normal->pixmap());
  accessibility::PresentAsButton(Img_min, QStringLiteral("最小化"));
  accessibility::PresentAsButton(Img_close, QStringLiteral("关闭"));
  for (QLabel* button : {Img_min, Img_close}) {
    button->setScaledContents(true);
    // x stays 0 until FormCreate or FormResize moves the button to the right edge. Mouse tracking
    // lets MouseMove reach the filter with no button held, which drives the hover picture.
    button->setGeometry(0, kButtonTop, kButtonWidth, kButtonHeight);
    button->setMouseTracking(true);
  }
  // The window filters these parts itself, so the labels need no subclasses of their own.
  for (QWidget* part : {Panel_top, static_cast<QWidget*>(Label_title), static_cast<QWidget*>(Img_title),
                        static_cast<QWidget*>(Img_min), static_cast<QWidget*>(Img_close)})
    part->installEventFilter(this);
}

// The docked parts as the toolkit docks them: the title bar across the top, the bottom strip
// across the bottom, the side strips between them, Panel_main in what is left.
void TFormBase::alignPanels() {
  // For the designed 441×622 window with every strip shown, the title bar is 0,0 at 441×39. The
  // middle is 622−39−7 = 576 high, the left strip is 0,39 at 7×576, and the right strip starts at
  // x 434. Panel_main is 7,39 at 427×576, and Label_title is 441−31−60 = 350 wide. After
  // hideBorders, Panel_main becomes 0,39 at 441×583.
  const int w = width();
  const int h = height();
  const int bottom = Panel_bottom->isHidden() ? 0 : kBorderWidth;
  const int left = Panel_left->isHidden() ? 0 : kBorderWidth;
  const int right = Panel_right->isHidden() ? 0 : kBorderWidth;
  // Clamped to 0 for a window shorter than its title bar.
  const int middle = std::max(0, h - titleHeight_ - bottom);
  Panel_top->setGeometry(0, 0, w, titleHeight_);
  // The bottom strip is placed whether it is hidden or not; only the left, right and bottom values
  // decide the room left for the other parts.
  Panel_bottom->setGeometry(0, h - kBorderWidth, w, kBorderWidth);
  Panel_left->setGeometry(0, titleHeight_, kBorderWidth, middle);
  Panel_right->setGeometry(w - kBorderWidth, titleHeight_, kBorderWidth, middle);
  Panel_main->setGeometry(left, titleHeight_, std::max(0, w - left - right), middle);
  Label_title->resize(std::max(0, w - Label_title->x() - kTitleRightMargin), Label_title->height());
}

// Reads width() and windowTitle() at the moment it runs, so it must follow the derived
// constructor's caption and size. A caption set later does not reach Label_title. In a 441-wide
// window the close button goes to x 411 and minimise to 386.
void TFormBase::FormCreate() {
  const int w = width();
  Img_close->move(w - 30, Img_close->y());
  Img_min->move(w - 55, Img_min->y());
  Label_title->setText(windowTitle());
  alignPanels();
}

// Keeps both buttons a fixed distance from the right edge: in a 289-wide window, close goes to x
// 264 and minimise to 246.
void TFormBase::FormResize() {
  const int w = width();
  Img_close->move(w - 25, Img_close->y());
  Img_min->move(w - 43, Img_min->y());
}

// Shifts from the current positions, so each call moves and shrinks the parts again. The title bar
// drops from 39 to 29, the text and icon rise 5, and the close button takes the minimise button's
// new y.
void TFormBase::compactTitleBar() {
  Img_min->resize(17, 18);
  Img_close->resize(17, 18);
  Img_min->move(Img_min->x() + 9, Img_min->y() - 2);
  Img_close->move(Img_close->x() + 3, Img_min->y());
  Label_title->move(Label_title->x(), Label_title->y() - 5);
  titleHeight_ -= 10;
  Img_title->move(Img_title->x(), Img_title->y() - 5);
  alignPanels();
}

void TFormBase::hideMinButton() { Img_min->hide(); }

void TFormBase::hideBorders() {
  Panel_left->hide();
  Panel_bottom->hide();
  Panel_right->hide();
  alignPanels();
}

// Reuses the single QVBoxLayout of Panel_main, creating it with no margins or spacing on first
// use. Several panels placed this way stack top to bottom and share the height. Reparenting hides
// a widget, hence the show.
void TFormBase::placeContent(QWidget* panel) {
  auto* layout = qobject_cast<QVBoxLayout*>(Panel_main->layout());
  if (layout == nullptr) {
    layout = new QVBoxLayout(Panel_main);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  panel->setParent(Panel_main);
  layout->addWidget(panel);
  panel->show();
}

void TFormBase::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Places the panels first, then moves the buttons for the new width.
  alignPanels();
  FormResize();
}

void TFormBase::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs on every show, spontaneous ones included, so a centred window is centred again when the
  // window system shows it.
  applyPosition();
  // A spontaneous show, one sent by the window system, stops here. The accessible names and
  // FormShow run only for shows the program asked for.
  if (event->spontaneous()) return;
  // Assistive technology names the window by the title a sighted user reads in the title bar,
  // which some windows set apart from the caption the taskbar shows.
  if (!Label_title->text().isEmpty()) setAccessibleName(Label_title->text());
  accessibility::NameEditsByTheirLabels(this);
  // The queued call runs after the current event, once the window is on screen; for a modal
  // window, exec's own event loop delivers it.
  if (postShowHandler_) {
    QMetaObject::invokeMethod(
        this, [this] { FormShow(); }, Qt::QueuedConnection);
  } else {
    FormShow();
  }
}

void TFormBase::applyPosition() {
  // Uses the window's own screen, or the primary one; with neither, the window stays where it is.
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  switch (position_) {
    case TPosition::poDesigned: return;
    // The full screen geometry, taskbar included, unlike the work area used by poDesktopCenter.
    case TPosition::poScreenCenter: move(CentredIn(screen->geometry(), size())); return;
    case TPosition::poDesktopCenter:
      // One screen's centre: the whole desktop's is on the seam of two screens side by side.
      move(CentredIn(WorkAreaUnderTheMouse(QGuiApplication::primaryScreen()), size()));
      return;
    case TPosition::poMainFormCenter: {
      const TApplication* application = TApplication::Instance();
      const QWidget* main = application ? application->mainForm() : nullptr;
      // The main window's frame geometry, with its frame included. When this window is the main
      // window, or there is no main window, the screen is used instead.
      const QRect area = main != nullptr && main != this ? main->frameGeometry() : screen->geometry();
      move(CentredIn(area, size()));
      return;
    }
  }
}

// ---- Closing ---------------------------------------------------------------------------

void TFormBase::done(int result) {
  // A call made while a close is under way goes straight to QDialog::done, without asking
  // FormCloseQuery or running FormClose a second time.
  if (closing_) {
    QDialog::done(result);
    return;
  }
  // A false answer leaves the window open and the result unchanged.
  if (!FormCloseQuery()) return;
  closing_ = true;
  // The guard clears closing_ however done is left, exceptions included, so a later close asks the
  // handlers again.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{closing_};
  FormClose();
  // Hides the window, stores the result and ends a running exec before the message loop may be
  // ended.
  QDialog::done(result);
  TApplication* application = TApplication::Instance();
  // Closing the main window ends the message loop.
  if (application != nullptr && application->mainForm() == this) application->Terminate();
}

// Any call of reject ends the window with Cancel through the same handlers as every other close.
void TFormBase::reject() { done(mrCancel); }

void TFormBase::closeEvent(QCloseEvent* event) {
  if (closing_) {  // the toolkit's own close step inside done()
    event->accept();
    return;
  }
  // The window system's close and close() both go through done with Cancel. The event is accepted
  // only if the window really got hidden, so a refusing FormCloseQuery keeps it open.
  done(mrCancel);
  event->setAccepted(isHidden());
}

void TFormBase::keyPressEvent(QKeyEvent* event) {
  // Esc closes nothing unless a window gives it a button of its own.
  if (event->matches(QKeySequence::Cancel)) {
    // Accepting here keeps Esc away from QDialog::keyPressEvent, which would call reject.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Queued so the close runs after the current mouse event is finished with the button label, then
// through closeEvent and done like any other close.
void TFormBase::Img_closeClick() {
  QMetaObject::invokeMethod(
      this, [this] { close(); }, Qt::QueuedConnection);
}

// ---- Title bar and buttons ---------------------------------------------------------------

bool TFormBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Img_min) return minButtonEvent(event);
  if (watched == Img_close) return closeButtonEvent(event);
  if (watched == Panel_top || watched == Label_title) return titleBarEvent(event);
  // The title icon takes its mouse events, so that they do not reach the title bar.
  if (watched == Img_title) return IsMouseEvent(event);
  return QDialog::eventFilter(watched, event);
}

// A press on the bar or its text starts a move. Moves and the release are taken only during a drag
// the window performs itself.
bool TFormBase::titleBarEvent(QEvent* event) {
  if (IsPress(event)) {
    Panel_topMouseDown(static_cast<QMouseEvent*>(event));
    return true;
  }
  if (event->type() == QEvent::MouseMove && dragging_) {
    dragTo(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease && dragging_) {
    dragging_ = false;
    return true;
  }
  return false;
}

void TFormBase::Panel_topMouseDown(QMouseEvent* event) {
  // A maximised window stays where it is.
  if (isMaximized()) return;
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  // The window system's own move loop drags the window until the button is released.
  QWindow* window = windowHandle();
  if (window != nullptr && window->startSystemMove()) return;
  // Without one (no window manager, offscreen) the window follows the pointer itself.
  dragging_ = true;
  // The pointer's offset from the window's corner. Pressed at 300,200 with the window at 250,180,
  // the offset is 50,20, so a pointer move to 400,260 puts the window at 350,240.
  dragOffset_ = event->globalPosition().toPoint() - pos();
}

void TFormBase::dragTo(const QPoint& globalPosition) { move(globalPosition - dragOffset_); }

bool TFormBase::minButtonEvent(QEvent* event) {
  if (IsPress(event)) {
    Img_minMouseDown();
    return true;
  }
  switch (event->type()) {
    case QEvent::Enter:
    // Enter and MouseMove both show the hover picture, but only MouseMove is consumed. Leave
    // restores the normal picture and is passed on as well.
    case QEvent::MouseMove: Img_minMouseMove(); return event->type() == QEvent::MouseMove;
    case QEvent::Leave: Img_minMouseLeave(); return false;
    // The release carries out the button's action and is consumed.
    case QEvent::MouseButtonRelease: Img_minMouseUp(); return true;
    default: return false;
  }
}

bool TFormBase::closeButtonEvent(QEvent* event) {
  if (IsPress(event)) {
    Img_closeMouseDown();
    return true;
  }
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove: Img_closeMouseMove(); return event->type() == QEvent::MouseMove;
    case QEvent::Leave: Img_closeMouseLeave(); return false;
    case QEvent::MouseButtonRelease: Img_closeMouseUp(); return true;
    default: return false;
  }
}

void TFormBase::Img_minMouseDown() { Img_min->setPixmap(Img_down->pixmap()); }
void TFormBase::Img_minMouseMove() { Img_min->setPixmap(Img_move->pixmap()); }
void TFormBase::Img_minMouseLeave() { Img_min->setPixmap(Img_normal->pixmap()); }

void TFormBase::Img_minMouseUp() {
  Img_min->setPixmap(Img_normal->pixmap());
  // With an application object, all its windows minimise together; without one, only this window
  // does.
  if (TApplication* application = TApplication::Instance())
    application->Minimize();
  else
    showMinimized();
}

void TFormBase::Img_closeMouseDown() { Img_close->setPixmap(Imgc_down->pixmap()); }
void TFormBase::Img_closeMouseMove() { Img_close->setPixmap(Imgc_move->pixmap()); }
void TFormBase::Img_closeMouseLeave() { Img_close->setPixmap(Imgc_normal->pixmap()); }
// The close comes on release, through the queued close of Img_closeClick.
void TFormBase::Img_closeMouseUp() { Img_closeClick(); }
