// The fleet window's portal pages against the development service: the vehicle pages in web
// view windows (membership, address, one window per use, no context menu, release on close, a
// page that cannot load) and the pages that go to the default browser, whose opener records
// the addresses here instead of starting a browser.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QRegularExpression>
#include <QWebEnginePage>

#include <string>

#include "FleetTestSupport.h"
#include "QtTestMain.h"
#include "shell/BrowserOpener.h"
#include "shell/TApplication.h"
#include "windows/fleet/TFormView.h"
#include "windows/fleet/VehicleCells.h"

using namespace fleettest;

namespace {

// Timeout in milliseconds for every wait on the web engine in this file: page loads, script
// answers and page text. 60'000 is one minute, so a stuck engine fails the check instead of
// hanging the run.
constexpr int kPageLoad = 60'000;

// Keeps only top-level widgets that qobject_cast can turn into TFormView, so menus, message boxes
// and the fleet window are skipped. Hidden views are included as well, which lets cleanup delete
// every view a test left behind.
QList<TFormView*> WebViews() {
  QList<TFormView*> views;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* view = qobject_cast<TFormView*>(widget)) views << view;
  return views;
}

// The web view windows that came up since `before`.
QList<TFormView*> NewWebViews(const QList<TFormView*>& before) {
  // Callers take this snapshot right before a command and diff straight after it, with no waiting,
  // so each test relies on the command creating its window before it returns.
  QList<TFormView*> views;
  for (TFormView* view : WebViews())
    if (!before.contains(view)) views << view;
  return views;
}

// Counts both routes by which a context menu could appear: a visible top-level QMenu, or any popup
// Qt holds as active.
bool MenuShowing() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (qobject_cast<QMenu*>(widget) && widget->isVisible()) return true;
  return QApplication::activePopupWidget() != nullptr;
}

// Selects the grid row of the vehicle with this plate number; false when it is not listed.
bool SelectVehicle(TFormMain& window, const QString& plate) {
  // Data rows run from 1 to dataRows() inclusive, and selectedRow() reads 0 when nothing is
  // selected. The loop stops at the first match, so if a plate appeared twice only its first row
  // would be selected.
  for (int row = 1; row <= window.grid->dataRows(); ++row) {
    if (window.grid->cell(fleet::kPlateColumn, row) == plate) {
      window.grid->selectDataRow(row);
      return true;
    }
  }
  return false;
}

// Runs a script in the page and waits for its result.
QVariant RunScript(QWebEngineView* browser, const QString& script) {
  // runJavaScript answers through the callback later, so the locals are captured by reference and
  // qWaitFor spins the event loop until done is set. On timeout an invalid QVariant comes back,
  // which makes the caller's comparison fail.
  QVariant result;
  bool done = false;
  browser->page()->runJavaScript(script, [&](const QVariant& value) {
    result = value;
    done = true;
  });
  if (!QTest::qWaitFor([&] { return done; }, kPageLoad)) return QVariant();
  return result;
}

QString PageText(QWebEngineView* browser) {
  QString text;
  bool done = false;
  // Same wait as RunScript, for the page's plain text; an empty string on timeout makes every
  // contains() check on it fail.
  browser->page()->toPlainText([&](const QString& value) {
    text = value;
    done = true;
  });
  if (!QTest::qWaitFor([&] { return done; }, kPageLoad)) return QString();
  return text;
}

// Runs a command of the fleet window: a menu item by its name, or the button "证件核查".
void RunCommand(TFormMain& window, const QString& command) {
  // The two button names are clicked with the mouse as widgets. Any other name is looked up as a
  // child QAction by its object name, such as "N17", and triggered.
  if (command == QStringLiteral("btn_check"))
    QTest::mouseClick(window.btn_check, Qt::LeftButton);
  else if (command == QStringLiteral("i_my"))
    QTest::mouseClick(window.i_my, Qt::LeftButton);
  else
    window.findChild<QAction*>(command)->trigger();
}

}  // namespace

// Every test slot builds its own FleetFixture, so service data and the fleet window are fresh each
// time, while init and cleanup reset the opener hook and remove leftover web views between slots.
class FleetPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void vehiclePagesNeedAValidMembership_data();
  void vehiclePagesNeedAValidMembership();
  void vehiclePagesNeedADataRow();
  void vehiclePageOpensAWebViewWithTheSignedInAddress_data();
  void vehiclePageOpensAWebViewWithTheSignedInAddress();
  void historyTrackShowsThePositionsThatLocatingRecorded();
  void twoDocumentChecksLeaveTwoWindows();
  void rightClickInAWebViewShowsNoContextMenu();
  void closedWebViewIsReleased();
  void pageThatCannotLoadShowsTheEnginesErrorPage();
  void browserPagesGoToTheDefaultBrowser_data();
  void browserPagesGoToTheDefaultBrowser();
  // Last: the application's message loop ends only once.
  void viewsStillOpenAreReleasedWhenTheClientEnds();

 private:
  // Signs in, adds 浙A12345 and shows the fleet window with the portal on the service.
  TRecordingFormMain& showFleet(FleetFixture& fixture, bool membershipValid = true);

  // Created hidden in initTestCase; its geometry is what the web views' position is checked
  // against.
  QWidget* mainForm_ = nullptr;
  // Addresses handed to the browser opener during the current test, in call order; emptied in
  // init.
  QStringList opened_;
};

void FleetPagesTest::initTestCase() {
  // The login window, hidden, is the application's main window: web views are centred on it.
  TApplication::Instance()->CreateForm(mainForm_);
  // These numbers feed the centring check: a 1061 × 674 view lands at x = 200 + 139 / 2 = 269 and
  // y = 150 + 126 / 2 = 213.
  mainForm_->setGeometry(200, 150, 1200, 800);
}

void FleetPagesTest::init() {
  opened_.clear();
  // Replacing the opener means portal pages meant for the default browser end up as strings in
  // opened_, where tests compare them with exact lists.
  SetBrowserOpener([this](const std::string& address) { opened_ << QString::fromStdString(address); });
}

void FleetPagesTest::cleanup() {
  // The hook is cleared before the views are deleted, so no test's recorder outlives it; deleting
  // hidden views too means the next test's snapshot starts empty.
  SetBrowserOpener({});
  qDeleteAll(WebViews());
}

TRecordingFormMain& FleetPagesTest::showFleet(FleetFixture& fixture, bool membershipValid) {
  // The empty callback leaves the car's fields as addVehicle sets them.
  fixture.addVehicle("浙A12345", "13900001111", [](Korvane::TCar&) {});
  Korvane::SetPortalBaseUrl(fixture.service.baseUrl());
  // Set before show(), so the window is shown with this membership state in place.
  fixture.company().membership_valid = membershipValid;
  return fixture.show();
}

void FleetPagesTest::vehiclePagesNeedAValidMembership_data() {
  // One row per way of reaching a vehicle page: a menu item or the button.
  QTest::addColumn<QString>("command");
  QTest::newRow("历史轨迹") << "N6";
  QTest::newRow("证件核查 item") << "N13";
  QTest::newRow("证件核查 button") << "btn_check";
}

void FleetPagesTest::vehiclePagesNeedAValidMembership() {
  QFETCH(QString, command);
  FleetFixture fixture;
  TFormMain& window = showFleet(fixture, false);
  QVERIFY(SelectVehicle(window, QStringLiteral("浙A12345")));
  QString button;
  // The caption is read inside whileShown, while the box is up, and compared only after the box is
  // gone.
  fixture.watcher.whileShown = [&](const Shown&) { button = fixture.box.btn_ok->caption(); };
  const QList<TFormView*> before = WebViews();
  RunCommand(window, command);
  QTRY_COMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].caption, QStringLiteral("提醒"));
  QCOMPARE(fixture.watcher.shown()[0].text, Shows("现在使用新版客户端\r\n普通会员全面开放增值服务!"));
  QVERIFY(!fixture.watcher.shown()[0].question);
  QCOMPARE(button, QStringLiteral("体验新版"));
  QVERIFY(NewWebViews(before).isEmpty());
  // What was opened is the portal's start page, by the reminder's button.
  QCOMPARE(opened_, QStringList{QString::fromStdString(Korvane::PortalUrl("", ""))});
}

void FleetPagesTest::vehiclePagesNeedADataRow() {
  FleetFixture fixture;
  // Membership is invalid here and still no reminder appears, so the check for a selected row runs
  // before the membership check.
  TFormMain& window = showFleet(fixture, false);
  window.grid->clearSelection();
  QCOMPARE(window.grid->selectedRow(), 0);
  const QList<TFormView*> before = WebViews();
  window.N6->trigger();
  window.N13->trigger();
  QTest::mouseClick(window.btn_check, Qt::LeftButton);
  QVERIFY(NewWebViews(before).isEmpty());
  QVERIFY(fixture.watcher.shown().empty());
  QVERIFY(opened_.isEmpty());
}

void FleetPagesTest::vehiclePageOpensAWebViewWithTheSignedInAddress_data() {
  // Each row pairs a command with the title its view must carry and the page name expected in
  // url_for.
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("page");
  QTest::newRow("历史轨迹") << "N6"
                            << "车辆历史轨迹"
                            << "cars_orbit_view";
  QTest::newRow("证件核查 item") << "N13"
                                 << "司机证件核查"
                                 << "services_verify";
  QTest::newRow("证件核查 button") << "btn_check"
                                   << "司机证件核查"
                                   << "services_verify";
}

void FleetPagesTest::vehiclePageOpensAWebViewWithTheSignedInAddress() {
  QFETCH(QString, command);
  QFETCH(QString, title);
  QFETCH(QString, page);
  FleetFixture fixture;
  TFormMain& window = showFleet(fixture);
  // The busy flag does not hold these commands back.
  window.busy = true;
  QVERIFY(SelectVehicle(window, QStringLiteral("浙A12345")));
  const QList<TFormView*> before = WebViews();
  RunCommand(window, command);
  const QList<TFormView*> views = NewWebViews(before);
  QCOMPARE(views.size(), 1);
  TFormView* view = views[0];
  QSignalSpy loaded(view->WebBrowser1, &QWebEngineView::loadFinished);

  // Built from the service base, the session token and the page name; the plate ends the address
  // as percent-encoded UTF-8, with its ASCII part A12345 left as it is.
  const QString expected = QString::fromStdString(fixture.service.baseUrl()) +
                           QStringLiteral("/user/login_by_api?token=") +
                           QString::fromStdString(Korvane::SessionToken()) + QStringLiteral("&url_for=") + page +
                           QStringLiteral("&client_for_windows=1&plate_number=%E6%B5%99A12345");
  // toEncoded compares the address in its wire form, so a change in how the plate is encoded fails
  // this check.
  QCOMPARE(QString::fromLatin1(view->WebBrowser1->url().toEncoded()), expected);
  QCOMPARE(view->Label_title->text(), title);

  // The frame: compact title bar, no minimise button, 1061 × 674, centred over the main window,
  // not modal; the browser fills the content panel.
  QVERIFY(view->isVisible());
  QVERIFY(!view->isModal());
  QCOMPARE(view->size(), QSize(1061, 674));
  QCOMPARE(view->Panel_top->height(), 29);
  QVERIFY(view->Img_min->isHidden());
  // Integer division: (1200 − 1061) / 2 = 69 and (800 − 674) / 2 = 63, giving (269, 213).
  QCOMPARE(view->pos(), QPoint(200 + (1200 - 1061) / 2, 150 + (800 - 674) / 2));
  QCOMPARE(view->Panel1->parentWidget(), view->Panel_main);
  QCOMPARE(view->WebBrowser1->size(), view->Panel_main->size());

  // The service's page for the vehicle is what it shows.
  QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kPageLoad);
  // The first argument of the first loadFinished is the engine's ok flag.
  QCOMPARE(loaded[0][0].toBool(), true);
  // The page title must be the view's title followed by a fixed suffix from the service.
  QCOMPARE(view->WebBrowser1->title(), title + QStringLiteral(" - Vandrel"));
  QVERIFY(PageText(view->WebBrowser1).contains(QStringLiteral("浙A12345")));
  QVERIFY(opened_.isEmpty());
  QVERIFY(fixture.watcher.shown().empty());
}

void FleetPagesTest::historyTrackShowsThePositionsThatLocatingRecorded() {
  FleetFixture fixture;
  // If several cars have locate_status "1", the last one in the service list is used.
  std::string plate;
  for (const Korvane::CarPtr& car : fixture.serviceList())
    if (car->locate_status == "1") plate = car->plate_number;
  QVERIFY(!plate.empty());
  std::string location;
  {
    const FleetFixture::Direct direct(fixture);
    // Locating runs once, before the window opens; its detail is the position the track's newest
    // point must end with.
    const Korvane::TMYResult located = Korvane::LocateCar(fixture.number(), plate);
    QVERIFY2(located.success, located.message.c_str());
    location = located.detail;
  }
  TFormMain& window = showFleet(fixture);
  QVERIFY(SelectVehicle(window, QString::fromStdString(plate)));
  const QList<TFormView*> before = WebViews();
  window.N6->trigger();
  const QList<TFormView*> views = NewWebViews(before);
  QCOMPARE(views.size(), 1);
  QSignalSpy loaded(views[0]->WebBrowser1, &QWebEngineView::loadFinished);
  QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kPageLoad);
  const QString text = PageText(views[0]->WebBrowser1);
  QVERIFY2(text.contains(QString::fromStdString(plate)), qPrintable(text));
  // The newest point closes the track: the position the locate answered.
  const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // QStringList::lastIndexOf with a regular expression needs the whole line to match, so only
  // lines made of digits, a tab and the rest count as track points; the last such line is the
  // newest one.
  const int last = lines.lastIndexOf(QRegularExpression(QStringLiteral("\\d+\\t.*")));
  QVERIFY2(last >= 0, qPrintable(text));
  QVERIFY2(lines[last].endsWith(QString::fromStdString(location)), qPrintable(lines[last]));
}

// The same page is opened twice, by the menu item and then by the button; each use makes a new
// window, and the first one must still be among the two afterwards.
void FleetPagesTest::twoDocumentChecksLeaveTwoWindows() {
  FleetFixture fixture;
  TFormMain& window = showFleet(fixture);
  QVERIFY(SelectVehicle(window, QStringLiteral("浙A12345")));
  const QList<TFormView*> before = WebViews();
  window.N13->trigger();
  const QList<TFormView*> first = NewWebViews(before);
  QCOMPARE(first.size(), 1);
  QTest::mouseClick(window.btn_check, Qt::LeftButton);
  const QList<TFormView*> both = NewWebViews(before);
  QCOMPARE(both.size(), 2);
  for (TFormView* view : both) {
    QVERIFY(view->isVisible());
    QCOMPARE(view->Label_title->text(), QStringLiteral("司机证件核查"));
  }
  QVERIFY(both.contains(first[0]));
}

void FleetPagesTest::rightClickInAWebViewShowsNoContextMenu() {
  FleetFixture fixture;
  TFormMain& window = showFleet(fixture);
  QVERIFY(SelectVehicle(window, QStringLiteral("浙A12345")));
  const QList<TFormView*> before = WebViews();
  window.N6->trigger();
  TFormView* view = NewWebViews(before).value(0);
  QVERIFY(view != nullptr);
  QSignalSpy loaded(view->WebBrowser1, &QWebEngineView::loadFinished);
  QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kPageLoad);
  QVERIFY(QTest::qWaitForWindowExposed(view));
  // The page notes every button press and menu request that reaches it.
  QCOMPARE(RunScript(view->WebBrowser1,
                     QStringLiteral("window.seen = [];"
                                    "document.addEventListener('mousedown', e => seen.push('down' + e.button));"
                                    "document.addEventListener('contextmenu', e => seen.push('menu'));"
                                    "seen.length")),
           QVariant(0));

  // The browser's input goes to its focus proxy, a widget inside the browser.
  QWidget* input = view->WebBrowser1->focusProxy();
  QVERIFY(input != nullptr);
  QVERIFY(view->WebBrowser1->isAncestorOf(input));
  // Records mouse presses, releases, double clicks and menu requests without consuming them, since
  // it returns false, so the events still travel on to the page.
  struct Counter : QObject {
    QList<QEvent::Type> seen;
    bool eventFilter(QObject*, QEvent* event) override {
      const QEvent::Type type = event->type();
      if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
          type == QEvent::MouseButtonDblClick || type == QEvent::ContextMenu)
        seen << type;
      return false;
    }
  } counter;
  input->installEventFilter(&counter);
  // Filters installed later run first among a widget's filters, so an empty list means the events
  // were stopped before any per-object filter on these two widgets saw them.
  view->WebBrowser1->installEventFilter(&counter);

  const QPoint at(200, 200);
  // Right press, release and double click, then an explicit menu request sent to both the proxy
  // and the browser: none of them may reach the filters.
  QTest::mousePress(input, Qt::RightButton, {}, at);
  QTest::mouseRelease(input, Qt::RightButton, {}, at);
  QTest::mouseDClick(input, Qt::RightButton, {}, at);
  for (QWidget* target : {input, static_cast<QWidget*>(view->WebBrowser1)}) {
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QCoreApplication::sendEvent(target, &request);
  }
  QVERIFY2(counter.seen.isEmpty(), "a right button or menu request reached the browser");

  // A left click goes through; once the page has seen it, it has seen everything sent before.
  QTest::mouseClick(input, Qt::LeftButton, {}, at);
  // mouseClick sends a press then a release, and both get through, so the blocking applies to the
  // right button only.
  QCOMPARE(counter.seen, (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
  // The page handles input in another process, so this waits until "down0" is recorded. Input
  // arrives in order, so any right-button event sent earlier would already be in seen, and the
  // exact comparison below rules it out.
  QTRY_VERIFY_WITH_TIMEOUT(
      RunScript(view->WebBrowser1, QStringLiteral("seen.join(',')")).toString().contains(QStringLiteral("down0")),
      kPageLoad);
  QCOMPARE(RunScript(view->WebBrowser1, QStringLiteral("seen.join(',')")).toString(), QStringLiteral("down0"));
  QVERIFY(!MenuShowing());
}

void FleetPagesTest::closedWebViewIsReleased() {
  FleetFixture fixture;
  TFormMain& window = showFleet(fixture);
  QVERIFY(SelectVehicle(window, QStringLiteral("浙A12345")));
  const QList<TFormView*> before = WebViews();
  window.N6->trigger();
  window.N13->trigger();
  const QList<TFormView*> views = NewWebViews(before);
  QCOMPARE(views.size(), 2);
  // QPointer becomes null once its object is destroyed, which shows the window and its page were
  // really freed rather than just hidden.
  QPointer<TFormView> closed(views[0]);
  QPointer<QWebEnginePage> page(views[0]->WebBrowser1->page());
  QPointer<TFormView> kept(views[1]);
  QTest::mouseClick(closed->Img_close, Qt::LeftButton);
  // QTRY_VERIFY allows for the deletion happening later in the event loop instead of during the
  // click.
  QTRY_VERIFY(closed.isNull());
  QVERIFY(page.isNull());
  // The other window stays open.
  QVERIFY(!kept.isNull());
  QVERIFY(kept->isVisible());
  QVERIFY(window.isVisible());
}

void FleetPagesTest::pageThatCannotLoadShowsTheEnginesErrorPage() {
  FleetFixture fixture;
  TFormMain& window = showFleet(fixture);
  // A port with nothing listening makes the connection fail, so loadFinished reports false and the
  // engine shows its own error text, while no message box comes up.
  Korvane::SetPortalBaseUrl("http://127.0.0.1:" + std::to_string(testsupport::UnusedPort()));
  QVERIFY(SelectVehicle(window, QStringLiteral("浙A12345")));
  const QList<TFormView*> before = WebViews();
  window.N13->trigger();
  TFormView* view = NewWebViews(before).value(0);
  QVERIFY(view != nullptr);
  QSignalSpy loaded(view->WebBrowser1, &QWebEngineView::loadFinished);
  QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, kPageLoad);
  QCOMPARE(loaded[0][0].toBool(), false);
  QTRY_VERIFY_WITH_TIMEOUT(PageText(view->WebBrowser1).contains(QStringLiteral("ERR_CONNECTION_REFUSED")), kPageLoad);
  QVERIFY(view->isVisible());
  QVERIFY(fixture.watcher.shown().empty());
  // The client carries on: the next command opens the next page.
  Korvane::SetPortalBaseUrl(fixture.service.baseUrl());
  window.N6->trigger();
  // The failed view is excluded along with the earlier snapshot, so the diff returns only the
  // window the second command opened.
  TFormView* next = NewWebViews(before + QList<TFormView*>{view}).value(0);
  QVERIFY(next != nullptr);
  QSignalSpy nextLoaded(next->WebBrowser1, &QWebEngineView::loadFinished);
  QTRY_COMPARE_WITH_TIMEOUT(nextLoaded.size(), 1, kPageLoad);
  QCOMPARE(nextLoaded[0][0].toBool(), true);
}

void FleetPagesTest::browserPagesGoToTheDefaultBrowser_data() {
  // An empty page, the last row, means the bare login address with no url_for at all.
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("page");
  QTest::newRow("修改信息") << "N17"
                            << "user_info_edit";
  QTest::newRow("修改密码") << "N9"
                            << "password_change";
  QTest::newRow("消费记录") << "N11"
                            << "account_consume_logs";
  QTest::newRow("账户充值") << "N12"
                            << "account_pay";
  QTest::newRow("购买套餐") << "N21"
                            << "account_buy_packages";
  QTest::newRow("积分兑换") << "N20"
                            << "account_rebates";
  QTest::newRow("找车运货 (hidden)") << "N1111"
                                     << "cars_filter";
  QTest::newRow("网上车库") << "N8"
                            << "cars_filter_public";
  QTest::newRow("货运保险 (hidden)") << "N23"
                                     << "new_insurance";
  QTest::newRow("优惠活动") << "N14"
                            << "portal_activity";
  QTest::newRow("联系客服") << "N15"
                            << "contact_us";
  QTest::newRow("体验新版 tab") << "i_my"
                                << "";
}

void FleetPagesTest::browserPagesGoToTheDefaultBrowser() {
  QFETCH(QString, command);
  QFETCH(QString, page);
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // No vehicle and no membership is needed.
  window.grid->clearSelection();
  // Set after show() and with no row selected, to show that these commands need neither.
  fixture.company().membership_valid = false;
  const QWidgetList before = QApplication::topLevelWidgets();
  RunCommand(window, command);
  // portal.test is the base the fixture starts with, since showFleet is not used here.
  const QString portal =
      QStringLiteral("http://portal.test/user/login_by_api?token=") + QString::fromStdString(Korvane::SessionToken());
  QCOMPARE(opened_, QStringList{page.isEmpty() ? portal : portal + QStringLiteral("&url_for=") + page});
  // No window of the client comes up for it.
  for (QWidget* widget : QApplication::topLevelWidgets())
    QVERIFY2(before.contains(widget) || !widget->isVisible(), qPrintable(widget->objectName()));
  QVERIFY(fixture.watcher.shown().empty());
}

void FleetPagesTest::viewsStillOpenAreReleasedWhenTheClientEnds() {
  FleetFixture fixture;
  TFormMain& window = showFleet(fixture);
  QVERIFY(SelectVehicle(window, QStringLiteral("浙A12345")));
  const QList<TFormView*> before = WebViews();
  window.N6->trigger();
  window.N13->trigger();
  const QList<TFormView*> views = NewWebViews(before);
  QCOMPARE(views.size(), 2);
  const QPointer<TFormView> first(views[0]);
  const QPointer<TFormView> second(views[1]);
  // The client's message loop ends, as it does when the fleet window closes.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCOMPARE(QCoreApplication::exec(), 0);
  QVERIFY(first.isNull());
  QVERIFY(second.isNull());
}

VANDREL_QTEST_MAIN(FleetPagesTest)
#include "FleetPages_test.moc"
