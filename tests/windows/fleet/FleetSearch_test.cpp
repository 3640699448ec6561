// The fleet window's vehicle search through its widgets, against the development service: the
// panel and its hint, the rows a search keeps, the refusal during a download, the box filled
// from the plate keyboard and the two pickers, and the reload, the list tab and the header
// clicks working with the search filter.
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTreeWidget>

#include <set>

#include "FleetTestSupport.h"
#include "QtTestMain.h"
#include "shell/TApplication.h"
#include "windows/editor/TFormArea.h"
#include "windows/editor/TFormKey.h"
#include "windows/editor/TKey.h"
#include "windows/fleet/VehicleCells.h"

using namespace fleettest;

namespace {

// The exact message text expected from the single message box a search raises while the download
// is still running; searchDuringADownloadIsRefused compares it with what the watcher recorded.
const QString kBusy = QStringLiteral("系统正在处理数据,请稍候!");
// Where the hidden main window stands: the plate keyboard is centred over it.
const QRect kMainWindowPlace(200, 150, 1200, 800);

// Indices into cb_search in the order of its items, passed straight to setCurrentIndex and carried
// as ints in the test data; kFlow is 6, the seventh item, which the panel test checks is "期望流向".
enum Field { kAll = 0, kPlate, kInfo, kDriver, kMobile, kPosition, kFlow };

// A vehicle of the search fleet: what the service keeps, and the position an editor's save
// puts into its row.
struct TestVehicle {
  // Each field is handed to the fixture as text, so an empty string leaves that value blank, as
  // the tonnage of 浙B9A999 and the length and tonnage of 沪C906AB are.
  const char* plate;
  const char* mobile;
  const char* driver;
  const char* model1;
  const char* model2;
  const char* length;
  const char* tonnage;
  // Comma-separated area codes; the empty value of 苏E54321 is the one the grid shows as 全国, per
  // the table above.
  const char* flowCodes;
  const char* remark;
  // Not given to addVehicle: the constructor of SearchFleet writes it only after the window has
  // shown, through the same path an editor's save takes.
  const char* location;
};

// Rows as the grid shows them (information, destinations without "市", positions shortened):
//   浙A12345 前四后八,厢式,9.6米,30吨  王建国 13900001111 浙江杭州市西湖区 广州
//   苏E54321 双桥,高栏,6.8米,10吨      赵小平 13012345678 江苏南京市鼓楼区 全国       a123 回头车
//   粤B00001 单桥,平板,9.6米,20吨      李四   13512340000 广东广州市天河区 杭州,广州  湾仔 常跑杭州
//   浙B9A999 后八轮,厢式,4.2米         王小二 13998765432 浙江宁波市鄞州区 上海       杭州 湾
//   沪C906AB 后八轮,自卸               钱三   13700000000 浦东新区         杭州
const TestVehicle kVehicles[] = {
    {"浙A12345", "13900001111", "王建国", "CM1_08", "CM2_04", "9.6", "30", "440100", "", "浙江省,杭州市,西湖区"},
    {"苏E54321", "13012345678", "赵小平", "CM1_13", "CM2_10", "6.8", "10", "", "a123 回头车", "江苏省,南京市,鼓楼区"},
    {"粤B00001", "13512340000", "李四", "CM1_12", "CM2_02", "9.6", "20", "330100,440100", "湾仔 常跑杭州",
     "广东省,广州市,天河区"},
    {"浙B9A999", "13998765432", "王小二", "CM1_10", "CM2_04", "4.2", "", "310000", "杭州 湾", "浙江省,宁波市,鄞州区"},
    {"沪C906AB", "13700000000", "钱三", "CM1_10", "CM2_09", "", "", "330100", "", "上海市,浦东新区"},
};

// Starts at row 1, so row 0 of the grid is never read; only the rows the grid holds at the moment
// are gathered, so under a filter the list holds exactly the rows the search kept.
QStringList Column(const TFormMain& window, int column) {
  QStringList texts;
  for (int row = 1; row < window.grid->rowCount(); ++row) texts << window.grid->cell(column, row);
  return texts;
}

QStringList Plates(const TFormMain& window) { return Column(window, fleet::kPlateColumn); }

// The plates of `order` that are among `kept`, in the order of `order`.
QStringList InOrder(const QStringList& order, const QStringList& kept) {
  QStringList plates;
  for (const QString& plate : order)
    if (kept.contains(plate)) plates << plate;
  return plates;
}

// The event always names LeftButton as the button that changed, and `held` as the buttons still
// down: a press passes LeftButton, a release NoButton. sendEvent delivers it at once, so the
// header has reacted by the time this returns.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

// Aims at the middle of the section; sectionViewportPosition accounts for the header's scroll
// offset. Both events go to the header's viewport, where QHeaderView takes its mouse input.
void ClickHeading(TFormMain& window, int column) {
  QHeaderView* header = window.grid->horizontalHeader();
  const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
  SendMouse(header->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton);
  SendMouse(header->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// Types a text as a user does: Latin letters, digits and signs on the keyboard, Chinese
// characters through the input method.
void Type(QWidget* box, const QString& text) {
  // Each character is sent on its own, so the box sees the same sequence of edits a user's typing
  // would produce.
  for (const QChar c : text) {
    // QTest::keyClick takes a single char, so only ASCII goes that way; anything else is committed
    // whole through a QInputMethodEvent, the way a finished input-method composition arrives.
    if (c.unicode() < 0x80) {
      QTest::keyClick(box, c.toLatin1());
    } else {
      QInputMethodEvent input;
      input.setCommitString(QString(c));
      QCoreApplication::sendEvent(box, &input);
    }
  }
}

// btn_search toggles the panel (a second click hides it, as the panel test shows), so it is
// clicked only while the panel is hidden.
void OpenPanel(TFormMain& window) {
  if (window.pan_Search->isHidden()) QTest::mouseClick(window.btn_search, Qt::LeftButton);
}

// The search as a user runs it: the panel open, the field chosen, a radio button clicked, the
// words typed into the emptied box and "执行搜索" pressed.
void Search(TFormMain& window, int field, bool allWords, const QString& words) {
  OpenPanel(window);
  window.cb_search->setCurrentIndex(field);
  // The click lands at a fixed point near the button's left edge rather than at its centre.
  QTest::mouseClick(allWords ? window.rb_search_and : window.rb_search_or, Qt::LeftButton, {}, QPoint(5, 7));
  // Emptied first, so the new words replace rather than extend the previous search.
  window.txt_search->clear();
  Type(window.txt_search, words);
  QTest::mouseClick(window.AdvGlowButton2, Qt::LeftButton);
}

// Runs `step` inside a modal window's loop as soon as the window shows.
void WhenShown(QWidget& modal, std::function<void()> step) {
  QTimer::singleShot(0, &modal, [&modal, step] {
    QTRY_VERIFY(modal.isVisible());
    step();
  });
}

// Ticks an area as a user does: a press and a release over its check box.
void TickArea(TFormArea& picker, const QString& name) {
  QTreeWidgetItem* node = picker.findNode(name);
  QVERIFY2(node != nullptr, qPrintable(name));
  for (QTreeWidgetItem* parent = node->parent(); parent != nullptr; parent = parent->parent())
    parent->setExpanded(true);
  picker.tree->scrollToItem(node);
  const QPoint at = picker.checkBoxRect(node).center();
  QTest::mousePress(picker.tree->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(picker.tree->viewport(), Qt::LeftButton, {}, at);
}

// The check box is found by an object name equal to the type code; the result is null when no box
// carries that name.
QCheckBox* TypeBox(TFormCarType& picker, const char* code) {
  return picker.findChild<QCheckBox*>(QString::fromLatin1(code));
}

// The five vehicles of kVehicles only, the window shown, and their positions in the rows as
// an editor's save leaves them.
class SearchFleet {
 public:
  // keepVehicles(0) comes before the five vehicles of kVehicles are added;
  // searchKeepsTheMatchingRows relies on the window then showing exactly five rows.
  SearchFleet() {
    fixture.keepVehicles(0);
    for (const TestVehicle& vehicle : kVehicles) {
      // The lambda captures `vehicle` by reference; this is sound only if addVehicle calls it
      // before the loop moves on.
      fixture.addVehicle(vehicle.plate, vehicle.mobile, [&](Korvane::TCar& car) {
        car.driver_name = vehicle.driver;
        car.model_1 = vehicle.model1;
        car.model_2 = vehicle.model2;
        car.length = vehicle.length;
        car.tonnage = vehicle.tonnage;
        car.expected_flow = vehicle.flowCodes;
        car.description = vehicle.remark;
      });
    }
    // show() returns the fixture's own window, so `window` is valid only as long as `fixture`
    // lives.
    window = &fixture.show();
    // The advice window is no part of these tests.
    window->Timer2->stop();
    for (const TestVehicle& vehicle : kVehicles) {
      // The stored car is copied into a new shared object, its location changed, and the copy put
      // back with ReplaceCar. refreshData then rewrites that vehicle's row from the car, the same
      // way an editor's save fills a row.
      auto car = std::make_shared<Korvane::TCar>(*Korvane::FindCar(vehicle.plate));
      car->location = vehicle.location;
      Korvane::ReplaceCar(vehicle.plate, car);
      window->refreshData(QString::fromUtf8(vehicle.plate), car);
    }
  }

  // Declared before `window`, which points into it.
  FleetFixture fixture;
  TRecordingFormMain* window = nullptr;
};

}  // namespace

class FleetSearchTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void cleanupTestCase();

  void panelOpensAndClosesWithItsControlsAnchoredRight();
  void hintForEveryFieldAndChoice_data();
  void hintForEveryFieldAndChoice();
  void searchKeepsTheMatchingRows_data();
  void searchKeepsTheMatchingRows();
  void theKeyboardSelectsARowAfterASearch();
  void changingFieldOrChoiceKeepsTheRows();
  void rowsKeepTheirCurrentOrder();
  void enterReleasedRunsTheSearch();
  void clearingEmptiesTheBoxOnly();
  void rowsChangedAfterASearchAreSearchedByTheirNewTexts();
  void searchDuringADownloadIsRefused_data();
  void searchDuringADownloadIsRefused();
  void plateKeyboardTypesIntoTheBox();
  void leavingTheBoxOrHidingThePanelClosesTheKeyboard();
  void typePickerFillsNamesAndCodes();
  void areaPickerFillsAreaWords_data();
  void areaPickerFillsAreaWords();
  void closedPickerLeavesTheBox();
  void reloadRemovesTheFilter();
  void listTabRemovesTheFilter();
  void headerClicksWhileFilteredAlternate();

 private:
  // Creates the shared fleet on first use; init decides which tests get a fresh one.
  SearchFleet& searchFleet();

  // Filled by CreateForm in initTestCase and never released by this class.
  QWidget* mainForm_ = nullptr;
  std::unique_ptr<TFormKey> keyboard_;
  std::unique_ptr<TFormArea> areas_;
  std::unique_ptr<SearchFleet> searchFleet_;  // shared by the rows of the search table
};

// The hidden form's geometry is fixed to kMainWindowPlace so that plateKeyboardTypesIntoTheBox can
// check the keyboard's centre against a known point. The FormKey and FormArea globals point at
// objects owned here, which live for the whole run.
void FleetSearchTest::initTestCase() {
  // The login window, hidden, is the application's main window.
  TApplication::Instance()->CreateForm(mainForm_);
  mainForm_->setGeometry(kMainWindowPlace);
  keyboard_ = std::make_unique<TFormKey>();
  FormKey = keyboard_.get();
  areas_ = std::make_unique<TFormArea>();
  FormArea = areas_.get();
}

void FleetSearchTest::init() {
  // Each test except the data-driven searchKeepsTheMatchingRows drops the shared fleet, so all the
  // rows of that test share one window and every other user of searchFleet() starts fresh.
  if (QByteArray(QTest::currentTestFunction()) != "searchKeepsTheMatchingRows") searchFleet_.reset();
}

// FormKey outlives each test and is not modal, so a keyboard left open would carry into the next
// test.
void FleetSearchTest::cleanup() { keyboard_->hide(); }

// The shared fleet goes first, while the globals still point at live objects; they are then
// cleared before the unique_ptr members destroy the objects they name.
void FleetSearchTest::cleanupTestCase() {
  searchFleet_.reset();
  FormKey = nullptr;
  FormArea = nullptr;
}

SearchFleet& FleetSearchTest::searchFleet() {
  if (!searchFleet_) searchFleet_ = std::make_unique<SearchFleet>();
  return *searchFleet_;
}

// ---- The panel -------------------------------------------------------------------------------

void FleetSearchTest::panelOpensAndClosesWithItsControlsAnchoredRight() {
  // The fixture's default fleet, not the five search vehicles; only the panel's layout and its
  // hide behaviour are checked here.
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  QVERIFY(window.pan_Search->isHidden());
  QCOMPARE(window.cb_search->count(), 7);
  QCOMPARE(window.cb_search->itemText(6), QStringLiteral("期望流向"));
  QCOMPARE(window.cb_search->currentIndex(), 0);
  QVERIFY(window.rb_search_and->isChecked());
  QCOMPARE(window.txt_search->toolTip(), QStringLiteral("多个条件时请使用空格分隔"));
  QCOMPARE(window.AdvGlowButton2->text(), QStringLiteral("执行搜索"));
  QCOMPARE(window.AdvGlowButton1->text(), QStringLiteral("清除条件"));
  QCOMPARE(window.lb_search->text(), QStringLiteral("输入\"杭州 广州 9.6\"能匹配到在杭州且希望去广州的9.6米的车辆"));

  // The rows' search texts are made only once the panel opened, in the idle time after.
  QTest::qWait(20);
  // Twenty milliseconds of idle time with the panel still closed must not build the search texts.
  // After the click that opens the panel, QTRY_VERIFY waits until they are ready.
  QVERIFY(!window.grid->cells()->searchTextsReady());
  QTest::mouseClick(window.btn_search, Qt::LeftButton);
  QTRY_VERIFY(window.grid->cells()->searchTextsReady());
  QVERIFY(window.pan_Search->isVisible());
  QCOMPARE(window.pan_Search->height(), 64);
  QCOMPARE(window.focusWidget(), static_cast<QWidget*>(window.txt_search));
  const int boxLeft = window.txt_search->x();
  QCOMPARE(window.lb_search->x(), boxLeft);
  // The radio buttons sit at fixed offsets from the search box, 215 and 288 pixels, at whatever
  // width the window has.
  QCOMPARE(window.rb_search_and->x(), boxLeft + 215);
  QCOMPARE(window.rb_search_or->x(), boxLeft + 288);
  // The panel between the grid and the button bar.
  QCOMPARE(window.pan_Search->geometry().bottom() + 1, window.AdvPanel5->y());
  QVERIFY(window.grid->mapTo(&window, QPoint(0, window.grid->height())).y() <=
          window.pan_Search->mapTo(&window, QPoint(0, 0)).y());

  // Designed in a panel 1237 pixels wide, the controls keep their distance from its right edge.
  struct Design {
    QWidget* control;
    QRect place;
  };
  const Design designs[] = {
      {window.cb_search, {576, 27, 113, 0}},       {window.txt_search, {691, 27, 355, 0}},
      {window.lb_search, {691, 10, 348, 0}},       {window.AdvGlowButton2, {1050, 28, 70, 21}},
      {window.AdvGlowButton1, {1123, 28, 70, 21}}, {window.rb_search_and, {906, 50, 67, 0}},
      {window.rb_search_or, {979, 50, 67, 0}},
  };
  // The panel is always 22 pixels narrower than the window: 1259 gives the design width of 1237,
  // and 1600 gives 1578.
  for (const int width : {1259, 1600}) {
    window.resize(width, 779);
    QTRY_COMPARE(window.pan_Search->width(), width - 22);
    for (const Design& design : designs) {
      const QPoint at = design.control->mapTo(window.pan_Search, QPoint(0, 0));
      const QString name = design.control->objectName();
      // The distance from the panel's right edge must stay as designed. For txt_search at window
      // width 1600 the panel is 1578 wide, so the box must sit at 691 - 1237 + 1578 = 1032.
      QVERIFY2(at.x() - window.pan_Search->width() == design.place.x() - 1237, qPrintable(name));
      QVERIFY2(at.y() == design.place.y(), qPrintable(name));
      QVERIFY2(design.control->width() == design.place.width(), qPrintable(name));
      if (design.place.height() != 0) QVERIFY2(design.control->height() == design.place.height(), qPrintable(name));
    }
  }

  // Hiding the panel keeps the filter.
  Search(window, kAll, true, Plates(window).first());
  QVERIFY(window.isFiltered());
  QTest::mouseClick(window.btn_search, Qt::LeftButton);
  QVERIFY(window.pan_Search->isHidden());
  QVERIFY(window.isFiltered());
  QCOMPARE(window.grid->dataRows(), 1);
}

void FleetSearchTest::hintForEveryFieldAndChoice_data() {
  QTest::addColumn<int>("field");
  QTest::addColumn<QString>("allWords");
  QTest::addColumn<QString>("anyWord");
  // The all-words hint shared by the four fields that have no example of their own for that
  // choice.
  const char* const same = "输入条件同时满足才能匹配到的车辆";
  QTest::newRow("所有信息") << int(kAll) << "输入\"杭州 广州 9.6\"能匹配到在杭州且希望去广州的9.6米的车辆"
                            << "输入条件满足一项(包括备注内容)就能匹配到的车辆";
  QTest::newRow("车牌号码") << int(kPlate) << same << "输入\"浙 苏\"能匹配到浙江或江苏牌照的车辆";
  QTest::newRow("车辆信息") << int(kInfo) << "输入\"9.6 30\"能匹配到9.6米且是30吨的车辆"
                            << "输入\"9.6 30\"能匹配到9.6米或30吨的车辆";
  QTest::newRow("司机姓名") << int(kDriver) << same << "输入\"赵 王\"能匹配到司机姓赵或王的车辆";
  QTest::newRow("随车手机") << int(kMobile) << same << "输入\"130 139\"能匹配到随车手机以130或139开头的车辆";
  QTest::newRow("当前位置") << int(kPosition) << same << "输入\"杭州 广州\"能匹配到在杭州或广州的车辆";
  QTest::newRow("期望流向") << int(kFlow) << "输入\"杭州 广州\"能匹配到希望去杭州和广州的车辆"
                            << "输入\"杭州 广州\"能匹配到希望去杭州或广州的车辆";
}

void FleetSearchTest::hintForEveryFieldAndChoice() {
  QFETCH(int, field);
  QFETCH(QString, allWords);
  QFETCH(QString, anyWord);
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  OpenPanel(window);
  // Another field first, so that choosing this one is a change.
  window.cb_search->setCurrentIndex(field == kAll ? kFlow : kAll);
  window.cb_search->setCurrentIndex(field);
  QCOMPARE(window.lb_search->text(), allWords);
  // Clicking the any-word button switches the hint text without running a search; the click back
  // on the all-words button restores the first hint.
  QTest::mouseClick(window.rb_search_or, Qt::LeftButton, {}, QPoint(5, 7));
  QVERIFY(window.rb_search_or->isChecked());
  QCOMPARE(window.lb_search->text(), anyWord);
  QTest::mouseClick(window.rb_search_and, Qt::LeftButton, {}, QPoint(5, 7));
  QCOMPARE(window.lb_search->text(), allWords);
}

// ---- Searching ---------------------------------------------------------------------------------

void FleetSearchTest::searchKeepsTheMatchingRows_data() {
  QTest::addColumn<int>("field");
  QTest::addColumn<bool>("allWords");
  QTest::addColumn<QString>("words");
  QTest::addColumn<QStringList>("kept");
  // Named flags, so each row reads as "all" or "any" instead of a bare true or false.
  const bool all = true;
  const bool any = false;
  const QStringList everyVehicle = {"浙A12345", "苏E54321", "粤B00001", "浙B9A999", "沪C906AB"};
  // 浙A12345 has 9.6 in its information, 杭州 in its position and 广州 as its destination. 粤B00001 has
  // 9.6 and 杭州,广州 as destinations. Both hold all three words, each within some cell of the row.
  QTest::newRow("所有信息, all of 杭州 广州 9.6 in any cells")
      << int(kAll) << all << "杭州 广州 9.6" << QStringList{"浙A12345", "粤B00001"};
  // Any word also keeps 浙B9A999 (杭州 in its remark) and 沪C906AB (杭州 as its destination). 苏E54321
  // stays out because under 所有信息 its 全国 counts as no destination in particular.
  QTest::newRow("所有信息, any of 杭州 广州 9.6")
      << int(kAll) << any << "杭州 广州 9.6" << QStringList{"浙A12345", "粤B00001", "浙B9A999", "沪C906AB"};
  QTest::newRow("车牌号码, any of 浙 苏")
      << int(kPlate) << any << "浙 苏" << QStringList{"浙A12345", "苏E54321", "浙B9A999"};
  // The plate field keeps letter case, so lower-case a123 matches nothing here, while the next
  // row's A123 matches 浙A12345.
  QTest::newRow("车牌号码, a123 in small letters") << int(kPlate) << all << "a123" << QStringList{};
  QTest::newRow("车牌号码, A123 as shown") << int(kPlate) << all << "A123" << QStringList{"浙A12345"};
  // Under 所有信息 case does not count: 浙A12345 matches through its plate, and 苏E54321 through the
  // a123 in its remark.
  QTest::newRow("所有信息, a123 in either case") << int(kAll) << all << "a123" << QStringList{"浙A12345", "苏E54321"};
  // An empty destination, shown as 全国, matches any one destination word, so 苏E54321 is kept
  // alongside the two rows that name 广州.
  QTest::newRow("期望流向, 广州 and 全国")
      << int(kFlow) << all << "广州" << QStringList{"浙A12345", "苏E54321", "粤B00001"};
  // With all words 全国 is left out, so only 粤B00001 is kept, the one row naming both 杭州 and 广州.
  QTest::newRow("期望流向, all of 杭州 广州 leaves 全国 out")
      << int(kFlow) << all << "杭州 广州" << QStringList{"粤B00001"};
  // Any word brings 全国 back: 苏E54321 comes through it, 粤B00001 and 沪C906AB through 杭州, and 浙B9A999
  // through 上海.
  QTest::newRow("期望流向, any of 杭州 上海 with 全国")
      << int(kFlow) << any << "杭州 上海" << QStringList{"苏E54321", "粤B00001", "浙B9A999", "沪C906AB"};
  // 粤B00001 has 9.6 but 20吨, not 30, so only with any word does it join 浙A12345.
  QTest::newRow("车辆信息, all of 9.6 30") << int(kInfo) << all << "9.6 30" << QStringList{"浙A12345"};
  QTest::newRow("车辆信息, any of 9.6 30") << int(kInfo) << any << "9.6 30" << QStringList{"浙A12345", "粤B00001"};
  QTest::newRow("司机姓名, any of 赵 王")
      << int(kDriver) << any << "赵 王" << QStringList{"浙A12345", "苏E54321", "浙B9A999"};
  QTest::newRow("随车手机, any of 130 139")
      << int(kMobile) << any << "130 139" << QStringList{"浙A12345", "苏E54321", "浙B9A999"};
  QTest::newRow("当前位置, any of 杭州 广州")
      << int(kPosition) << any << "杭州 广州" << QStringList{"浙A12345", "粤B00001"};
  // 湾 occurs only in the remarks of 粤B00001 and 浙B9A999, which the position field does not search.
  QTest::newRow("当前位置, not the remarks") << int(kPosition) << all << "湾" << QStringList{};
  QTest::newRow("several blanks are one")
      << int(kAll) << all << "  杭州    广州  9.6   " << QStringList{"浙A12345", "粤B00001"};
  // Blanks alone are no search: every row stays and, as the test checks, the window is not
  // filtered.
  QTest::newRow("blanks only show every row") << int(kAll) << all << "    " << everyVehicle;
  // Both words must appear somewhere in the row: the remarks of 粤B00001 and 浙B9A999 hold both 杭州
  // and 湾, while 浙A12345 has 杭州 but no 湾.
  QTest::newRow("two words") << int(kAll) << all << "杭州 湾" << QStringList{"粤B00001", "浙B9A999"};
  // Inside quotes the blank is part of the word, so only the remark "杭州 湾" of 浙B9A999 holds it.
  QTest::newRow("one quoted word with a blank") << int(kAll) << all << "\"杭州 湾\"" << QStringList{"浙B9A999"};
  // 区广 exists only across the cell boundary between 西湖区 and 广州 in the row of 浙A12345, and 建国139
  // only across its driver and mobile cells, so neither word matches.
  QTest::newRow("a word never spans two cells") << int(kAll) << any << "区广 建国139 州未" << QStringList{};
  QTest::newRow("nothing matches") << int(kAll) << all << "乌鲁木齐" << QStringList{};
}

void FleetSearchTest::searchKeepsTheMatchingRows() {
  QFETCH(int, field);
  QFETCH(bool, allWords);
  QFETCH(QString, words);
  QFETCH(QStringList, kept);
  TFormMain& window = *searchFleet().window;
  // The fleet is shared by every row of this test, so the previous row's filter is removed before
  // the unfiltered order is read.
  window.grid->cells()->removeFilter();
  const QStringList order = Plates(window);
  QCOMPARE(order.size(), 5);

  Search(window, field, allWords, words);

  QCOMPARE(Plates(window), InOrder(order, kept));
  // Filtered exactly when the words hold something other than blanks, which ties the blanks-only
  // row to "no filter".
  QCOMPARE(window.isFiltered(), !words.trimmed().isEmpty());
  // A search on an idle window raises no message box.
  QVERIFY(searchFleet().fixture.watcher.shown().empty());
}

// After a search (any change of the rows) the keyboard still moves a current row that is
// selected, and the pop-up menu's commands act on it.
void FleetSearchTest::theKeyboardSelectsARowAfterASearch() {
  // init dropped the shared fleet, so this gets a fresh one.
  TFormMain& window = *searchFleet().window;
  window.grid->cells()->removeFilter();
  const QString plate = Plates(window).front();
  Search(window, kPlate, true, plate);
  QCOMPARE(Plates(window), QStringList{plate});
  window.grid->setFocus();
  // Selection is cleared before each key, so every navigation key has to select the single
  // remaining row itself, and leave a valid current index, for the check to pass.
  for (const Qt::Key key : {Qt::Key_Home, Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_PageUp}) {
    window.grid->clearSelection();
    QTest::keyClick(window.grid, key);
    QCOMPARE(window.grid->selectedRow(), 1);
    QVERIFY(window.grid->currentIndex().isValid());
  }
  // The menu key right after a search selects the current row for the menu's commands.
  Search(window, kPlate, true, plate);
  window.grid->clearSelection();
  window.grid->setFocus();
  bool menuAsked = false;
  // The request signal stands in for the menu being asked for; it is disconnected before the
  // lambda's captured local goes out of scope.
  const QMetaObject::Connection asked =
      QObject::connect(window.grid, &QWidget::customContextMenuRequested, [&] { menuAsked = true; });
  QTest::keyClick(window.grid, Qt::Key_Menu);
  QObject::disconnect(asked);
  QVERIFY(menuAsked);
  QCOMPARE(window.grid->selectedRow(), 1);
  // Any pop-up still open is closed so that it cannot hold later input.
  if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
}

void FleetSearchTest::changingFieldOrChoiceKeepsTheRows() {
  // A fleet of its own, not the one shared by the rows of searchKeepsTheMatchingRows.
  SearchFleet fleet;
  TFormMain& window = *fleet.window;
  const QStringList order = Plates(window);
  Search(window, kAll, true, QStringLiteral("杭州 广州"));
  const QStringList kept = Plates(window);
  QCOMPARE(kept, InOrder(order, {"浙A12345", "粤B00001"}));
  // Changing the choice and then the field only changes the hint; the rows stay as the last search
  // left them until the search runs again.
  QTest::mouseClick(window.rb_search_or, Qt::LeftButton, {}, QPoint(5, 7));
  QCOMPARE(window.lb_search->text(), QStringLiteral("输入条件满足一项(包括备注内容)就能匹配到的车辆"));
  window.cb_search->setCurrentIndex(kPlate);
  QCOMPARE(window.lb_search->text(), QStringLiteral("输入\"浙 苏\"能匹配到浙江或江苏牌照的车辆"));
  QCOMPARE(Plates(window), kept);
  // Run again, the new choices apply.
  window.cb_search->setCurrentIndex(kAll);
  QTest::mouseClick(window.AdvGlowButton2, Qt::LeftButton);
  QCOMPARE(Plates(window), InOrder(order, {"浙A12345", "粤B00001", "浙B9A999", "沪C906AB"}));
}

void FleetSearchTest::rowsKeepTheirCurrentOrder() {
  SearchFleet fleet;
  TFormMain& window = *fleet.window;
  // Two clicks on the plate heading reach sort state 2, the reverse of the ascending order that
  // state 1 gives in headerClicksWhileFilteredAlternate.
  ClickHeading(window, fleet::kPlateColumn);
  ClickHeading(window, fleet::kPlateColumn);
  QCOMPARE(window.sortStates[0], 2);
  const QStringList descending = Plates(window);
  Search(window, kPlate, false, QStringLiteral("浙 粤"));
  QCOMPARE(Plates(window), InOrder(descending, {"浙A12345", "粤B00001", "浙B9A999"}));
  // An empty search shows every row again, still in descending order.
  Search(window, kPlate, false, QString());
  QCOMPARE(Plates(window), descending);
}

void FleetSearchTest::enterReleasedRunsTheSearch() {
  SearchFleet fleet;
  TFormMain& window = *fleet.window;
  OpenPanel(window);
  Type(window.txt_search, QStringLiteral("粤"));
  // The press alone does nothing; only the release of Return runs the search.
  QTest::keyPress(window.txt_search, Qt::Key_Return);
  QVERIFY(!window.isFiltered());
  QTest::keyRelease(window.txt_search, Qt::Key_Return);
  QCOMPARE(Plates(window), QStringList{"粤B00001"});
  // The keypad's Enter too; other keys do not search.
  window.txt_search->setText(QStringLiteral("沪"));
  QTest::keyRelease(window.txt_search, Qt::Key_Space);
  QCOMPARE(Plates(window), QStringList{"粤B00001"});
  QTest::keyRelease(window.txt_search, Qt::Key_Enter, Qt::KeypadModifier);
  QCOMPARE(Plates(window), QStringList{"沪C906AB"});
}

void FleetSearchTest::clearingEmptiesTheBoxOnly() {
  SearchFleet fleet;
  TFormMain& window = *fleet.window;
  const QStringList zhejiang = InOrder(Plates(window), {"浙A12345", "浙B9A999"});
  Search(window, kAll, true, QStringLiteral("浙"));
  QCOMPARE(Plates(window), zhejiang);
  // "清除条件" empties the box but leaves the filter and its rows in place.
  QTest::mouseClick(window.AdvGlowButton1, Qt::LeftButton);
  QVERIFY(window.txt_search->text().isEmpty());
  QVERIFY(window.isFiltered());
  QCOMPARE(Plates(window), zhejiang);
  // The empty search shows every row again.
  QTest::mouseClick(window.AdvGlowButton2, Qt::LeftButton);
  QVERIFY(!window.isFiltered());
  QCOMPARE(Plates(window).size(), 5);
}

void FleetSearchTest::rowsChangedAfterASearchAreSearchedByTheirNewTexts() {
  SearchFleet fleet;
  TFormMain& window = *fleet.window;
  // 冷链 matches none of the five rows as first loaded.
  Search(window, kAll, true, QStringLiteral("冷链"));
  QCOMPARE(Plates(window), QStringList{});
  // An editor's save refills the hidden row of 苏E54321; a locate writes 浙B9A999's position.
  auto car = std::make_shared<Korvane::TCar>(*Korvane::FindCar("苏E54321"));
  car->description = "冷链专线";
  Korvane::ReplaceCar("苏E54321", car);
  window.refreshData(QStringLiteral("苏E54321"), car);
  // A row index in the cells' store, not a grid row; setStoreCell writes the new position straight
  // into that stored row.
  const int store = window.grid->cells()->lastStoreRowWithPlate(QStringLiteral("浙B9A999"));
  window.grid->cells()->setStoreCell(store, fleet::kPositionColumn, QStringLiteral("冷链园区"));
  // Changed texts do not re-run the search: the grid stays empty until "执行搜索" is clicked.
  QCOMPARE(Plates(window), QStringList{});
  QTest::mouseClick(window.AdvGlowButton2, Qt::LeftButton);
  QCOMPARE(Plates(window).size(), 2);
  QVERIFY(Plates(window).contains(QStringLiteral("苏E54321")));
  QVERIFY(Plates(window).contains(QStringLiteral("浙B9A999")));
  // The old texts are gone from the search.
  Search(window, kAll, true, QStringLiteral("回头车"));
  QCOMPARE(Plates(window), QStringList{});
  Search(window, kPosition, true, QStringLiteral("宁波"));
  QCOMPARE(Plates(window), QStringList{});
}

void FleetSearchTest::searchDuringADownloadIsRefused_data() {
  QTest::addColumn<bool>("byEnter");
  QTest::newRow("执行搜索") << false;
  QTest::newRow("Enter") << true;
}

void FleetSearchTest::searchDuringADownloadIsRefused() {
  QFETCH(bool, byEnter);
  // Enough vehicles are added for the store to hold 1000 in all once loaded, as the last check
  // confirms. Holding page 2 keeps the download, and so `busy`, running while the search is
  // attempted.
  FleetFixture fixture(1000 - FleetFixture::kDemoVehicles);
  fixture.proxy.holdPage(2);
  TFormMain& window = fixture.show();
  QVERIFY(window.busy);
  const QString plate = Plates(window).first();
  OpenPanel(window);
  window.txt_search->setText(plate);
  // Both ways of running a search must be refused in the same way.
  if (byEnter)
    QTest::keyRelease(window.txt_search, Qt::Key_Return);
  else
    QTest::mouseClick(window.AdvGlowButton2, Qt::LeftButton);
  // Exactly one message box, with the caption 提示 and the busy text, and no filter applied.
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].caption, QStringLiteral("提示"));
  QCOMPARE(fixture.watcher.shown()[0].text, kBusy);
  QVERIFY(!window.isFiltered());
  QCOMPARE(window.grid->dataRows(), 999);

  // Once the held page is released and the window is idle, the same words still in the box find
  // the plate among all 1000 rows.
  fixture.proxy.releaseHeldPages();
  QVERIFY(fixture.waitUntilIdle());
  QTest::mouseClick(window.AdvGlowButton2, Qt::LeftButton);
  QCOMPARE(Plates(window), QStringList{plate});
  QCOMPARE(window.grid->cells()->storeRows(), 1000);
}

// ---- Filling the box -------------------------------------------------------------------------

void FleetSearchTest::plateKeyboardTypesIntoTheBox() {
  SearchFleet fleet;
  TFormMain& window = *fleet.window;
  OpenPanel(window);
  // Only the plate field opens the plate keyboard when the box is clicked.
  window.cb_search->setCurrentIndex(kPlate);
  QTest::mouseClick(window.txt_search, Qt::LeftButton);
  QVERIFY(FormKey->isVisible());
  QVERIFY(!FormKey->isModal());
  QCOMPARE(FormKey->keyEdit(), static_cast<QLineEdit*>(window.txt_search));
  QCOMPARE(FormKey->size(), QSize(428, 220));
  // Centred over the hidden main window: kMainWindowPlace centres at (800, 550), from 200 + 1200 /
  // 2 and 150 + 800 / 2.
  QCOMPARE(FormKey->frameGeometry().center(), kMainWindowPlace.center());
  QVERIFY(window.pickerFilled);

  // Keys are found by their captions and clicked, and each one types into the search box.
  for (const char* caption : {"浙", "B", "9"})
    QTest::mouseClick(FormKey->key(QString::fromUtf8(caption)), Qt::LeftButton);
  QCOMPARE(window.txt_search->text(), QStringLiteral("浙B9"));
  // The first click after the filling leaves the keyboard up; the next one closes it.
  QTest::mouseClick(window.txt_search, Qt::LeftButton);
  QVERIFY(!window.pickerFilled);
  QVERIFY(FormKey->isVisible());
  QTest::mouseClick(window.txt_search, Qt::LeftButton);
  QVERIFY(!FormKey->isVisible());
  QVERIFY(!window.pickerFilled);

  QTest::mouseClick(window.AdvGlowButton2, Qt::LeftButton);
  QCOMPARE(Plates(window), QStringList{"浙B9A999"});
}

void FleetSearchTest::leavingTheBoxOrHidingThePanelClosesTheKeyboard() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // The window must be active for the focus checks below to mean anything.
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  OpenPanel(window);
  window.cb_search->setCurrentIndex(kPlate);
  QTest::mouseClick(window.txt_search, Qt::LeftButton);
  QVERIFY(FormKey->isVisible());
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.txt_search));
  // The keyboard takes neither the activation nor the focus: typing still goes into the box.
  QTest::mouseClick(FormKey->key(QStringLiteral("苏")), Qt::LeftButton);
  QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(window.txt_search));
  QVERIFY(FormKey->isVisible());

  // Moving the focus to another control closes the keyboard.
  window.cb_search->setFocus(Qt::TabFocusReason);
  QVERIFY(!FormKey->isVisible());

  window.txt_search->clear();
  // The focus is placed back in the box before the click, so the click reopens the keyboard.
  window.txt_search->setFocus(Qt::MouseFocusReason);
  QTest::mouseClick(window.txt_search, Qt::LeftButton);
  QVERIFY(FormKey->isVisible());
  // Hiding the panel closes the keyboard with it.
  QTest::mouseClick(window.btn_search, Qt::LeftButton);
  QVERIFY(window.pan_Search->isHidden());
  QVERIFY(!FormKey->isVisible());
}

void FleetSearchTest::typePickerFillsNamesAndCodes() {
  SearchFleet fleet;
  TFormMain& window = *fleet.window;
  TFormCarType& picker = fleet.fixture.types;
  OpenPanel(window);
  window.cb_search->setCurrentIndex(kInfo);
  // WhenShown is set up before the click, because the click opens the picker modally and only
  // returns once it has closed.
  bool shownModal = false;
  WhenShown(picker, [&] {
    shownModal = picker.isModal();
    QTest::mouseClick(TypeBox(picker, "CM1_10"), Qt::LeftButton, {}, QPoint(5, 7));
    QTest::mouseClick(TypeBox(picker, "CM2_04"), Qt::LeftButton, {}, QPoint(5, 7));
    QTest::mouseClick(picker.btn_OK, Qt::LeftButton);
  });
  QTest::mouseClick(window.txt_search, Qt::LeftButton);
  QVERIFY(shownModal);
  // The box shows the names of the ticked types, while hiddenValue keeps their codes.
  QCOMPARE(window.txt_search->text(), QStringLiteral("后八轮 厢式"));
  QCOMPARE(window.txt_search->hiddenValue(), QStringLiteral("CM1_10,CM2_04,,"));
  QVERIFY(window.pickerFilled);

  // The next click only clears the mark; the one after opens the picker with the boxes of its
  // last use, and "放弃" leaves the box as it was.
  QTest::mouseClick(window.txt_search, Qt::LeftButton);
  QVERIFY(!window.pickerFilled);
  QVERIFY(!picker.isVisible());
  QStringList checked;
  WhenShown(picker, [&] {
    for (const char* code : {"CM1_10", "CM2_04", "CM1_08"})
      if (TypeBox(picker, code)->isChecked()) checked << QString::fromLatin1(code);
    QTest::mouseClick(picker.btn_cancel, Qt::LeftButton);
  });
  QTest::mouseClick(window.txt_search, Qt::LeftButton);
  // The picker reopens with the boxes of its last use ticked; CM1_08 was never ticked, so it is
  // absent.
  QCOMPARE(checked, (QStringList{"CM1_10", "CM2_04"}));
  QCOMPARE(window.txt_search->text(), QStringLiteral("后八轮 厢式"));
  QVERIFY(!window.pickerFilled);
  QVERIFY(!window.isFiltered());

  // Under 车辆信息 with all words, 后八轮 厢式 keeps only 浙B9A999; 沪C906AB is 后八轮 but 自卸.
  QTest::mouseClick(window.AdvGlowButton2, Qt::LeftButton);
  QCOMPARE(Plates(window), QStringList{"浙B9A999"});
}

void FleetSearchTest::areaPickerFillsAreaWords_data() {
  QTest::addColumn<int>("field");
  QTest::addColumn<QStringList>("ticks");
  QTest::addColumn<QString>("typed");  // typed into the picker's box after the ticks
  QTest::addColumn<QString>("words");
  QTest::addColumn<QString>("codes");
  // Typed names come back without 省 and 市. With no codes from the picker, the box keeps the hidden
  // value it held before, 330200.
  QTest::newRow("typed 浙江省,杭州市") << int(kPosition) << QStringList{} << "浙江省,杭州市"
                                       << "浙江 杭州"
                                       << "";
  QTest::newRow("ticked 北京市 and 杭州市") << int(kFlow) << QStringList{"北京市", "杭州市"} << ""
                                            << "北京 杭州"
                                            << "110000,330100";
  // Ticking a province fills in the codes of its areas, in the order listed.
  QTest::newRow("ticked 广东省") << int(kPosition) << QStringList{"广东省"} << ""
                                 << "广东"
                                 << "440100,440200,440300,440400,440500,440600,440700,440800,440900,441200,441300,"
                                    "441400,441500,441600,441700,441800,441900,442000,445100,445200,445300";
}

void FleetSearchTest::areaPickerFillsAreaWords() {
  QFETCH(int, field);
  QFETCH(QStringList, ticks);
  QFETCH(QString, typed);
  QFETCH(QString, words);
  QFETCH(QString, codes);
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  OpenPanel(window);
  window.cb_search->setCurrentIndex(field);
  window.txt_search->setText(QStringLiteral("宁波"));
  // Pre-filled text and codes that the picker must receive as it opens.
  window.txt_search->setHiddenValue(QStringLiteral("330200"));
  QString handedText;
  QString handedCodes;
  bool shownModal = false;
  WhenShown(*FormArea, [&] {
    shownModal = FormArea->isModal();
    handedText = FormArea->txt_area->text();
    handedCodes = FormArea->txt_area->hiddenValue();
    // A fresh choice: the handed names ticked nothing known, so nothing is unticked.
    for (const QString& name : ticks) TickArea(*FormArea, name);
    if (!typed.isEmpty()) {
      FormArea->txt_area->clear();
      Type(FormArea->txt_area, typed);
    }
    // The picker's confirming button, which hands the choice back to the search box.
    QTest::mouseClick(FormArea->AdvGlowButton1, Qt::LeftButton);
  });
  QTest::mouseClick(window.txt_search, Qt::LeftButton);
  QVERIFY(shownModal);
  QCOMPARE(handedText, QStringLiteral("宁波"));
  QCOMPARE(handedCodes, QStringLiteral("330200"));
  QCOMPARE(window.txt_search->text(), words);
  QCOMPARE(window.txt_search->hiddenValue(), codes.isEmpty() ? QStringLiteral("330200") : codes);
  QVERIFY(window.pickerFilled);
  // The picker fills the box only; the next click opens nothing.
  QVERIFY(!window.isFiltered());
  QTest::mouseClick(window.txt_search, Qt::LeftButton);
  QVERIFY(!FormArea->isVisible());
  QVERIFY(!window.pickerFilled);
  // Untick what was ticked, for the next row.
  for (const QString& name : ticks) FormArea->toggleNode(FormArea->findNode(name));
}

void FleetSearchTest::closedPickerLeavesTheBox() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  OpenPanel(window);
  window.cb_search->setCurrentIndex(kFlow);
  window.txt_search->setText(QStringLiteral("杭州"));
  window.txt_search->setHiddenValue(QStringLiteral("330100"));
  WhenShown(*FormArea, [&] {
    TickArea(*FormArea, QStringLiteral("上海市"));
    // The close image dismisses the picker without handing anything back, so the tick on 上海市 never
    // reaches the box.
    QTest::mouseClick(FormArea->Img_close, Qt::LeftButton, {}, QPoint(5, 5));
  });
  QTest::mouseClick(window.txt_search, Qt::LeftButton);
  QCOMPARE(window.txt_search->text(), QStringLiteral("杭州"));
  QCOMPARE(window.txt_search->hiddenValue(), QStringLiteral("330100"));
  QVERIFY(!window.pickerFilled);
  // FormArea is shared across tests, so the tick is undone.
  FormArea->toggleNode(FormArea->findNode(QStringLiteral("上海市")));
  // Fields without a picker open nothing.
  for (const int field : {kAll, kDriver, kMobile}) {
    window.cb_search->setCurrentIndex(field);
    QTest::mouseClick(window.txt_search, Qt::LeftButton);
    QVERIFY(!FormKey->isVisible());
    QVERIFY(!window.pickerFilled);
  }
}

// ---- With the reload, the list tab and the header -------------------------------------------------

void FleetSearchTest::reloadRemovesTheFilter() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // The fourth row of the fixture's default fleet, which must hold at least four vehicles.
  const QString plate = Plates(window).at(3);
  Search(window, kPlate, true, plate);
  QCOMPARE(Plates(window), QStringList{plate});

  // With words in the box "刷新列表" removes the search and reloads nothing.
  QTest::mouseClick(window.btn_refresh, Qt::LeftButton);
  QVERIFY(window.txt_search->text().isEmpty());
  QVERIFY(!window.isFiltered());
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles);
  QCOMPARE(fixture.proxy.firstPageCalls(), 1);
  QVERIFY(fixture.watcher.shown().empty());

  // An emptied box leaves the filter to the reload.
  Search(window, kPlate, true, plate);
  QTest::mouseClick(window.AdvGlowButton1, Qt::LeftButton);
  QVERIFY(window.isFiltered());
  QTest::mouseClick(window.btn_refresh, Qt::LeftButton);
  QCOMPARE(fixture.proxy.firstPageCalls(), 2);
  QVERIFY(!window.isFiltered());
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles);
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].text, QStringLiteral("我的车队更新成功!"));
}

void FleetSearchTest::listTabRemovesTheFilter() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // The sixth row, so the default fleet must hold at least six vehicles.
  const QString plate = Plates(window).at(5);
  Search(window, kAll, true, plate);
  QCOMPARE(Plates(window), QStringList{plate});
  // Blanks only: the tab leaves box and filter alone.
  window.txt_search->setText(QStringLiteral("   "));
  QTest::mouseClick(window.i_car, Qt::LeftButton);
  QVERIFY(window.isFiltered());
  QCOMPARE(window.txt_search->text(), QStringLiteral("   "));

  window.txt_search->setText(plate);
  // With real words the tab clears the box and removes the filter without reloading.
  QTest::mouseClick(window.i_car, Qt::LeftButton);
  QVERIFY(window.txt_search->text().isEmpty());
  QVERIFY(!window.isFiltered());
  QCOMPARE(window.grid->dataRows(), FleetFixture::kDemoVehicles);
  QCOMPARE(fixture.proxy.firstPageCalls(), 1);
}

void FleetSearchTest::headerClicksWhileFilteredAlternate() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  const QStringList plates = Plates(window);
  // Vehicles of the first two provinces of the list.
  std::set<QString> provinces;
  // std::set sorts and drops duplicates; once two distinct first characters have been gathered,
  // later plates add nothing more.
  for (const QString& plate : plates)
    if (provinces.size() < 2) provinces.insert(plate.left(1));
  // The two province characters in the set's order, joined by a blank, for an any-word search on
  // plates.
  const QString words = *provinces.begin() + QLatin1Char(' ') + *provinces.rbegin();
  Search(window, kPlate, false, words);
  QStringList kept = Plates(window);
  QVERIFY(kept.size() >= 2);
  // The words must keep at least two rows but hide at least one, so that sorting under the filter
  // is tested with rows still hidden.
  QVERIFY(kept.size() < plates.size());
  std::sort(kept.begin(), kept.end());

  ClickHeading(window, fleet::kPlateColumn);
  QCOMPARE(window.sortStates[0], 1);
  const QStringList ascending = Plates(window);
  ClickHeading(window, fleet::kPlateColumn);
  QCOMPARE(window.sortStates[0], 2);
  // Reversing the ascending order gives the descending one only while the plates are distinct.
  QStringList descending = ascending;
  std::reverse(descending.begin(), descending.end());
  QCOMPARE(Plates(window), descending);
  // The third click sorts ascending again instead of restoring the service's order.
  ClickHeading(window, fleet::kPlateColumn);
  QCOMPARE(window.sortStates[0], 1);
  QCOMPARE(Plates(window), ascending);
  QStringList sortedKept = Plates(window);
  std::sort(sortedKept.begin(), sortedKept.end());
  // Sorting never drops or adds rows: the set of kept plates is unchanged.
  QCOMPARE(sortedKept, kept);

  // The empty search shows every row, the hidden ones sorted along.
  Search(window, kPlate, false, QString());
  QCOMPARE(window.grid->dataRows(), plates.size());
  // Picking the formerly kept plates out of the full grid in grid order gives the ascending order
  // again, so the hidden rows were sorted along with them.
  QCOMPARE(InOrder(Plates(window), kept), ascending);
  // Without the filter the third click restores the service's order, and a search then
  // reads each row's new texts.
  ClickHeading(window, fleet::kPlateColumn);
  ClickHeading(window, fleet::kPlateColumn);
  QCOMPARE(window.sortStates[0], 0);
  QCOMPARE(Plates(window), plates);
  // The first and last plates are searched, to check both ends of the restored order.
  for (const QString& plate : {plates.first(), plates.last()}) {
    Search(window, kPlate, true, plate);
    QCOMPARE(Plates(window), QStringList{plate});
  }
}

VANDREL_QTEST_MAIN(FleetSearchTest)
#include "FleetSearch_test.moc"
