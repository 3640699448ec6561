// The area picker: its table and tree, names and codes, ticking with the mouse and the Space
// key with the cascade through the changing and changed handlers, single-city mode, showing
// with a names text, and closing with OK or by the frame.
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include "BoxAnswers.h"
#include "QtTestMain.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "windows/editor/TFormArea.h"

namespace {

const QString kZhejiangCities =
    QStringLiteral("330100,330200,330300,330400,330500,330600,330700,330800,330900,331000,331100");

// Presses and releases the mouse over a node's check box, as a user ticks it.
void ClickCheckBox(TFormArea& picker, QTreeWidgetItem* node) {
  // Every ancestor is expanded first, because a node under a collapsed parent has no visible row,
  // so there would be no check box on screen to press.
  for (QTreeWidgetItem* parent = node->parent(); parent != nullptr; parent = parent->parent())
    parent->setExpanded(true);
  // Scrolling brings the row into the viewport, so the point below falls inside the widget that
  // receives the mouse events.
  picker.tree->scrollToItem(node);
  // The centre of the check box is used, not the row: clickingANameOutsideItsCheckBoxTicksNothing
  // shows that a click beside the box changes no state.
  const QPoint at = picker.checkBoxRect(node).center();
  // Press and release are sent separately. The tests below show the picker writes names and codes
  // only at the release.
  QTest::mousePress(picker.tree->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(picker.tree->viewport(), Qt::LeftButton, {}, at);
}

// If the name is missing, QVERIFY2 records the failure with the name and returns from this helper
// only. The calling test then goes on without the click.
void ClickCheckBox(TFormArea& picker, const QString& name) {
  QTreeWidgetItem* node = picker.findNode(name);
  QVERIFY2(node != nullptr, qPrintable(name));
  ClickCheckBox(picker, node);
}

// The names of every node in display order whose state is `state`.
QStringList NodesIn(const TFormArea& picker, int state) {
  QStringList names;
  // std::function lets the lambda call itself. The walk is pre-order: a node comes before its
  // children, and children come in index order, so names follow display order.
  std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* node) {
    if (picker.nodeState(node) == state) names.append(node->text(0));
    for (int i = 0; i < node->childCount(); ++i) visit(node->child(i));
  };
  // The walk starts at the root, so the country node is counted too. That is why full counts are
  // 365: the 364 table lines plus 全国.
  visit(picker.rootNode());
  return names;
}

// The names of the city lines of a province, in table order.
QStringList CitiesOf(const TFormArea& picker, const QString& provinceCode) {
  QStringList names;
  // A province's lines share the first two digits of its code, and "00" in digits 2–3 marks the
  // province line itself, which is skipped. For "330000", "330100 杭州市" is kept and "330000 浙江省" is
  // not. Provinces with no other lines, such as 北京市, give an empty list.
  for (const QString& line : picker.areaList)
    if (line.startsWith(provinceCode.left(2)) && line.mid(2, 2) != QStringLiteral("00"))
      names.append(line.section(QLatin1Char(' '), 1));
  return names;
}

// A picker that writes down every call of its changing and changed handlers and refuses the
// changes of the nodes named in `refuse`.
class RecordingPicker : public TFormArea {
 public:
  QStringList calls;
  QStringList refuse;

 protected:
  // The attempt is logged before any refusal, so a refused change still leaves its "changing"
  // entry. Returning false vetoes the change for that node only.
  bool treeStateChanging(QTreeWidgetItem* node, int newState) override {
    calls.append(QStringLiteral("changing %1 %2").arg(node->text(0)).arg(newState));
    if (refuse.contains(node->text(0))) return false;
    return TFormArea::treeStateChanging(node, newState);
  }
  void treeStateChange(QTreeWidgetItem* node) override {
    // Logged before the base handler runs, so each accepted change reads "changing" then "change"
    // in the log.
    calls.append(QStringLiteral("change %1").arg(node->text(0)));
    TFormArea::treeStateChange(node);
  }
};

// The pair of log entries one accepted change leaves, in handler order. In the rows below, a
// ticked node carries state 2 and an ancestor left partly ticked carries 3.
QStringList Changed(const QString& name, int state) {
  return {QStringLiteral("changing %1 %2").arg(name).arg(state), QStringLiteral("change %1").arg(name)};
}

}  // namespace

class TFormAreaTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void theTableHas364LinesIn31Provinces();
  void everyProvinceHasItsCities_data();
  void everyProvinceHasItsCities();
  void isTheDesignedWindow();
  void namesGiveTheirCodes_data();
  void namesGiveTheirCodes();
  void tickingComposesNamesAndCodesAtTheMouseRelease_data();
  void tickingComposesNamesAndCodesAtTheMouseRelease();
  void tickingEveryCityOfAProvinceChecksTheProvince();
  void clickingANameOutsideItsCheckBoxTicksNothing();
  void everyStateChangeGoesThroughTheHandlers_data();
  void everyStateChangeGoesThroughTheHandlers();
  void singleCityModeAcceptsOneCityOnly();
  void openingWithNamesChecksOnlyThoseNodes();
  void openingEmptyClearsTheTreeAndExpandsTheRoot();
  void theSpaceKeyTicksButComposesAtTheNextMouseRelease();
  void okAndTheFramesCloseButtonGiveTheirResults();

 private:
  // The message box owned by the test case. It is installed into the global FormMsg for the whole
  // run.
  TFormMsg* box_ = nullptr;
};

void TFormAreaTest::initTestCase() {
  // Installed before any picker is built, so code that reaches FormMsg during the tests finds an
  // instance.
  box_ = new TFormMsg;
  FormMsg = box_;
}

void TFormAreaTest::cleanupTestCase() {
  // The global is cleared before the box is deleted, so it never points at a freed object.
  FormMsg = nullptr;
  delete box_;
}

void TFormAreaTest::theTableHas364LinesIn31Provinces() {
  TFormArea picker;
  QCOMPARE(picker.areaList.size(), 364);
  // Six digits, one space, then a name without whitespace. This is why line.mid(7) below is the
  // name and line.left(6) the code.
  const QRegularExpression shape(QStringLiteral("^\\d{6} \\S+$"));
  QStringList names;
  int provinces = 0;
  QString previous;
  for (const QString& line : picker.areaList) {
    QVERIFY2(shape.match(line).hasMatch(), qPrintable(line));
    // Codes must rise strictly. That rules out duplicate codes, and the string comparison orders
    // correctly because every code has six digits. The first line passes because any code compares
    // above the empty string.
    QVERIFY2(line.left(6) > previous, qPrintable(line));
    previous = line.left(6);
    // A line with "00" in digits 2–3 counts as a province only if digits 4–5 are also "00".
    if (line.mid(2, 2) == QStringLiteral("00")) {
      QVERIFY2(line.mid(2, 4) == QStringLiteral("0000"), qPrintable(line));
      ++provinces;
    }
    names.append(line.mid(7));
  }
  QCOMPARE(provinces, 31);
  // Still 364 after removing duplicates, so no two lines share a name and each name picks out one
  // line.
  names.removeDuplicates();
  QCOMPARE(names.size(), 364);
  // A second picker shares the same table.
  TFormArea second;
  QCOMPARE(second.areaList, picker.areaList);
}

void TFormAreaTest::everyProvinceHasItsCities_data() {
  // index is the province's position among the root's children. The row tag doubles as the
  // expected name, and a count of 0 marks provinces with no city lines.
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("code");
  QTest::addColumn<int>("cities");
  QTest::newRow("北京市") << 0 << QStringLiteral("110000") << 0;
  QTest::newRow("天津市") << 1 << QStringLiteral("120000") << 0;
  QTest::newRow("河北省") << 2 << QStringLiteral("130000") << 11;
  QTest::newRow("山西省") << 3 << QStringLiteral("140000") << 11;
  QTest::newRow("内蒙古自治区") << 4 << QStringLiteral("150000") << 12;
  QTest::newRow("辽宁省") << 5 << QStringLiteral("210000") << 14;
  QTest::newRow("吉林省") << 6 << QStringLiteral("220000") << 9;
  QTest::newRow("黑龙江省") << 7 << QStringLiteral("230000") << 13;
  QTest::newRow("上海市") << 8 << QStringLiteral("310000") << 0;
  QTest::newRow("江苏省") << 9 << QStringLiteral("320000") << 13;
  QTest::newRow("浙江省") << 10 << QStringLiteral("330000") << 11;
  QTest::newRow("安徽省") << 11 << QStringLiteral("340000") << 16;
  QTest::newRow("福建省") << 12 << QStringLiteral("350000") << 9;
  QTest::newRow("江西省") << 13 << QStringLiteral("360000") << 11;
  QTest::newRow("山东省") << 14 << QStringLiteral("370000") << 17;
  QTest::newRow("河南省") << 15 << QStringLiteral("410000") << 17;
  QTest::newRow("湖北省") << 16 << QStringLiteral("420000") << 13;
  QTest::newRow("湖南省") << 17 << QStringLiteral("430000") << 14;
  QTest::newRow("广东省") << 18 << QStringLiteral("440000") << 21;
  QTest::newRow("广西壮族自治区") << 19 << QStringLiteral("450000") << 14;
  QTest::newRow("海南省") << 20 << QStringLiteral("460000") << 3;
  QTest::newRow("重庆市") << 21 << QStringLiteral("500000") << 0;
  QTest::newRow("四川省") << 22 << QStringLiteral("510000") << 21;
  QTest::newRow("贵州省") << 23 << QStringLiteral("520000") << 9;
  QTest::newRow("云南省") << 24 << QStringLiteral("530000") << 16;
  QTest::newRow("西藏自治区") << 25 << QStringLiteral("540000") << 7;
  QTest::newRow("陕西省") << 26 << QStringLiteral("610000") << 10;
  QTest::newRow("甘肃省") << 27 << QStringLiteral("620000") << 14;
  QTest::newRow("青海省") << 28 << QStringLiteral("630000") << 8;
  QTest::newRow("宁夏回族自治区") << 29 << QStringLiteral("640000") << 5;
  QTest::newRow("新疆维吾尔自治区") << 30 << QStringLiteral("650000") << 14;
}

void TFormAreaTest::everyProvinceHasItsCities() {
  QFETCH(int, index);
  QFETCH(QString, code);
  QFETCH(int, cities);
  // The tag is read back as UTF-8, giving the same name the row was created with.
  const QString name = QString::fromUtf8(QTest::currentDataTag());
  TFormArea picker;
  QTreeWidgetItem* root = picker.rootNode();
  // One top-level item, the country, holding one child for each of the 31 province lines.
  QCOMPARE(picker.tree->topLevelItemCount(), 1);
  QCOMPARE(root->text(0), QStringLiteral("全国"));
  QCOMPARE(root->childCount(), 31);
  QTreeWidgetItem* province = root->child(index);
  QCOMPARE(province->text(0), name);
  QVERIFY(picker.areaList.contains(code + QLatin1Char(' ') + name));
  const QStringList tableCities = CitiesOf(picker, code);
  QCOMPARE(tableCities.size(), cities);
  QCOMPARE(province->childCount(), cities);
  // Cities follow table order and each one is a leaf, so the tree is at most three levels deep.
  for (int i = 0; i < cities; ++i) {
    QCOMPARE(province->child(i)->text(0), tableCities[i]);
    QCOMPARE(province->child(i)->childCount(), 0);
  }
}

void TFormAreaTest::isTheDesignedWindow() {
  TFormArea picker;
  QCOMPARE(picker.windowTitle(), QStringLiteral("地区列表"));
  QCOMPARE(picker.size(), QSize(324, 456));
  QCOMPARE(picker.Panel_top->height(), 29);
  QVERIFY(picker.Img_min->isHidden());
  QCOMPARE(picker.Panel1->parentWidget(), picker.Panel_main);
  QCOMPARE(picker.tree->geometry().topLeft(), QPoint(0, 0));
  QCOMPARE(picker.tree->height(), 353);
  QCOMPARE(picker.tree->indentation(), 19);
  QCOMPARE(picker.Label1->text(), QStringLiteral("所选地区:"));
  QCOMPARE(picker.Label1->pos(), QPoint(8, 367));
  QCOMPARE(picker.txt_area->geometry(), QRect(80, 363, 227, 21));
  QCOMPARE(picker.AdvGlowButton1->text(), QStringLiteral("确定"));
  QCOMPARE(picker.AdvGlowButton1->geometry(), QRect(256, 392, 52, 20));
  QVERIFY(!picker.onlyOneCity);
  // All 365 nodes start unchecked.
  QCOMPARE(NodesIn(picker, TFormArea::csUnchecked).size(), 365);
}

void TFormAreaTest::namesGiveTheirCodes_data() {
  QTest::addColumn<QString>("names");
  QTest::addColumn<QString>("codes");
  // A province expands into its cities' codes, while a municipality gives its own code.
  QTest::newRow("a province gives its cities") << "浙江省" << kZhejiangCities;
  QTest::newRow("a municipality and a city") << "北京市,杭州市"
                                             << "110000,330100";
  QTest::newRow("the whole country") << "全国"
                                     << "";
  QTest::newRow("nothing") << ""
                           << "";
  // An unknown name keeps an empty slot, so codes stay position-aligned with names. The same holds
  // for 全国 inside a list and for a trailing blank item.
  QTest::newRow("an unknown name leaves its place empty") << "杭州市,未知城市,广州市"
                                                          << "330100,,440100";
  QTest::newRow("the four municipalities") << "北京市,天津市,上海市,重庆市"
                                           << "110000,120000,310000,500000";
  QTest::newRow("a city listed out of step") << "兴安盟"
                                             << "152200";
  QTest::newRow("a province with three cities") << "海南省"
                                                << "460100,460200,460300";
  QTest::newRow("the country inside a list is no name") << "全国,杭州市"
                                                        << ",330100";
  QTest::newRow("a blank item") << "杭州市,"
                                << "330100,";
}

void TFormAreaTest::namesGiveTheirCodes() {
  QFETCH(QString, names);
  QFETCH(QString, codes);
  TFormArea picker;
  QCOMPARE(picker.getAreaCodes(names), codes);
}

void TFormAreaTest::tickingComposesNamesAndCodesAtTheMouseRelease_data() {
  // The clicks run in order, then the row checks: shown names, hidden codes, and the checked and
  // partly checked nodes in display order.
  QTest::addColumn<QStringList>("clicks");
  QTest::addColumn<QString>("names");
  QTest::addColumn<QString>("codes");
  QTest::addColumn<QStringList>("checked");
  QTest::addColumn<QStringList>("partly");
  QStringList zhejiang{QStringLiteral("浙江省")};
  {
    TFormArea picker;
    zhejiang += CitiesOf(picker, QStringLiteral("330000"));
  }
  // Ticking a province shows its name, but its hidden value lists the codes of its eleven cities.
  QTest::newRow("浙江省") << QStringList{"浙江省"} << "浙江省" << kZhejiangCities << zhejiang << QStringList{"全国"};
  QTest::newRow("北京市 and 杭州市") << QStringList{"北京市", "杭州市"} << "北京市,杭州市"
                                     << "110000,330100" << QStringList{"北京市", "杭州市"}
                                     << QStringList{"全国", "浙江省"};
  // A second click on the same node unticks it, which empties both texts and clears the ancestors'
  // partly state.
  QTest::newRow("ticked twice") << QStringList{"杭州市", "杭州市"} << ""
                                << "" << QStringList{} << QStringList{};
  // mid(2) drops 浙江省 and 杭州市, leaving ten cities. The text then lists them by name instead of the
  // province, and kZhejiangCities.mid(7) drops "330100,".
  QStringList rest = zhejiang.mid(2);
  QTest::newRow("a province, then one city off")
      << QStringList{"浙江省", "杭州市"} << rest.join(QLatin1Char(',')) << kZhejiangCities.mid(7) << QStringList(rest)
      << QStringList{"全国", "浙江省"};
  // Clicking a partly checked province ticks it fully rather than clearing it.
  QTest::newRow("a partly checked province becomes checked")
      << QStringList{"杭州市", "浙江省"} << "浙江省" << kZhejiangCities << zhejiang << QStringList{"全国"};
}

void TFormAreaTest::tickingComposesNamesAndCodesAtTheMouseRelease() {
  QFETCH(QStringList, clicks);
  QFETCH(QString, names);
  QFETCH(QString, codes);
  QFETCH(QStringList, checked);
  QFETCH(QStringList, partly);
  TFormArea picker;
  picker.show();
  QVERIFY(QTest::qWaitForWindowExposed(&picker));
  BoxAnswers answers;
  for (const QString& click : clicks) ClickCheckBox(picker, click);
  QCOMPARE(picker.txt_area->text(), names);
  QCOMPARE(picker.txt_area->hiddenValue(), codes);
  QCOMPARE(NodesIn(picker, TFormArea::csChecked), checked);
  QCOMPARE(NodesIn(picker, TFormArea::csPartlyChecked), partly);
  // No message box may appear while ticking in the default mode.
  QCOMPARE(answers.boxes().size(), 0);
}

void TFormAreaTest::tickingEveryCityOfAProvinceChecksTheProvince() {
  TFormArea picker;
  picker.show();
  QVERIFY(QTest::qWaitForWindowExposed(&picker));
  // 北京市 goes first, so the text always starts with "北京市," and the root can never become fully
  // checked from 浙江省 alone.
  ClickCheckBox(picker, QStringLiteral("北京市"));
  const QStringList cities = CitiesOf(picker, QStringLiteral("330000"));
  for (int i = 0; i < cities.size(); ++i) {
    ClickCheckBox(picker, cities[i]);
    // The text lists the cities ticked so far until the last one. Then the province name replaces
    // all eleven of them.
    const bool all = i + 1 == cities.size();
    QCOMPARE(picker.nodeState(picker.findNode(QStringLiteral("浙江省"))),
             all ? int(TFormArea::csChecked) : int(TFormArea::csPartlyChecked));
    QCOMPARE(picker.txt_area->text(), QStringLiteral("北京市,") + (all ? QStringLiteral("浙江省")
                                                                       : cities.mid(0, i + 1).join(QLatin1Char(','))));
  }
  QCOMPARE(picker.txt_area->hiddenValue(), QStringLiteral("110000,") + kZhejiangCities);
  QCOMPARE(picker.nodeState(picker.rootNode()), int(TFormArea::csPartlyChecked));

  // Ticking the country checks every node and gives "全国" without codes.
  ClickCheckBox(picker, picker.rootNode());
  // Ticking the root cascades to every node: 365 checked.
  QCOMPARE(NodesIn(picker, TFormArea::csChecked).size(), 365);
  QCOMPARE(picker.txt_area->text(), QStringLiteral("全国"));
  QCOMPARE(picker.txt_area->hiddenValue(), QString());
  // Unticking one province of the full country gives the thirty others.
  ClickCheckBox(picker, QStringLiteral("浙江省"));
  // The other thirty provinces are taken in the root's child order, which is the order of the
  // expected text.
  QStringList others;
  for (int i = 0; i < picker.rootNode()->childCount(); ++i)
    if (picker.rootNode()->child(i)->text(0) != QStringLiteral("浙江省"))
      others.append(picker.rootNode()->child(i)->text(0));
  QCOMPARE(picker.txt_area->text(), others.join(QLatin1Char(',')));
}

void TFormAreaTest::clickingANameOutsideItsCheckBoxTicksNothing() {
  TFormArea picker;
  picker.show();
  QVERIFY(QTest::qWaitForWindowExposed(&picker));
  QTreeWidgetItem* node = picker.findNode(QStringLiteral("浙江省"));
  picker.tree->scrollToItem(node);
  const QRect item = picker.tree->visualItemRect(node);
  const QRect box = picker.checkBoxRect(node);
  // A non-empty box that lies inside the row is required, so the point below is beside the box but
  // still on the row.
  QVERIFY(!box.isEmpty());
  QVERIFY(item.contains(box));
  // 30 pixels right of the box, on the row's text.
  const QPoint text(box.right() + 30, item.center().y());
  QTest::mouseClick(picker.tree->viewport(), Qt::LeftButton, {}, text);
  // The click still makes the node current, but its state and the text stay untouched.
  QCOMPARE(picker.tree->currentItem(), node);
  QCOMPARE(picker.nodeState(node), int(TFormArea::csUnchecked));
  QCOMPARE(picker.txt_area->text(), QString());
}

void TFormAreaTest::everyStateChangeGoesThroughTheHandlers_data() {
  QTest::addColumn<QString>("click");
  QTest::addColumn<QStringList>("refuse");
  QTest::addColumn<QStringList>("calls");
  QTest::addColumn<QStringList>("checked");
  // This picker is only read for the city names of 浙江省.
  TFormArea table;
  const QStringList cities = CitiesOf(table, QStringLiteral("330000"));

  QStringList cityCalls;
  for (const QString& city : cities) cityCalls += Changed(city, 2);
  // One city: the handlers run bottom-up, first the city, then the province and the root as partly
  // checked.
  QTest::newRow("a city and its two ancestors")
      << "杭州市" << QStringList{} << Changed("杭州市", 2) + Changed("浙江省", 3) + Changed("全国", 3)
      << QStringList{"杭州市"};
  // A province: first the province itself, then each city top-down, then the root. The province is
  // not revisited because every city accepted.
  QTest::newRow("a province, each city, then the country")
      << "浙江省" << QStringList{} << Changed("浙江省", 2) + cityCalls + Changed("全国", 3)
      << QStringList{"浙江省"} + cities;

  QStringList refusedCalls;
  for (const QString& city : cities)
    refusedCalls +=
        city == QStringLiteral("宁波市") ? QStringList{QStringLiteral("changing 宁波市 2")} : Changed(city, 2);
  QStringList checkedCities = cities;
  checkedCities.removeAll(QStringLiteral("宁波市"));
  QTest::newRow("a refused city keeps its state; the province is recomputed")
      << "浙江省" << QStringList{"宁波市"}
      << Changed("浙江省", 2) + refusedCalls + Changed("浙江省", 3) + Changed("全国", 3) << checkedCities;
  // Refusing the clicked node stops the cascade before any child or ancestor is asked.
  QTest::newRow("a refused click changes nothing")
      << "浙江省" << QStringList{"浙江省"} << QStringList{"changing 浙江省 2"} << QStringList{};
  // With the root refused, 北京市 stays ticked and the root keeps its old state.
  QTest::newRow("a refused ancestor keeps its state")
      << "北京市" << QStringList{"全国"} << Changed("北京市", 2) + QStringList{"changing 全国 3"}
      << QStringList{"北京市"};
}

void TFormAreaTest::everyStateChangeGoesThroughTheHandlers() {
  QFETCH(QString, click);
  QFETCH(QStringList, refuse);
  QFETCH(QStringList, calls);
  QFETCH(QStringList, checked);
  RecordingPicker picker;
  picker.refuse = refuse;
  picker.show();
  QVERIFY(QTest::qWaitForWindowExposed(&picker));
  ClickCheckBox(picker, click);
  QCOMPARE(picker.calls, calls);
  QCOMPARE(NodesIn(picker, TFormArea::csChecked), checked);
}

void TFormAreaTest::singleCityModeAcceptsOneCityOnly() {
  TFormArea picker;
  picker.onlyOneCity = true;
  picker.show();
  QVERIFY(QTest::qWaitForWindowExposed(&picker));
  BoxAnswers answers;

  // A province is refused with a box naming it, and nothing in the tree gets ticked.
  ClickCheckBox(picker, QStringLiteral("浙江省"));
  QCOMPARE(answers.boxes().size(), 1);
  QCOMPARE(answers.boxes()[0].caption, QStringLiteral("提示"));
  QCOMPARE(answers.boxes()[0].text, QStringLiteral("[浙江省]不是一个城市!"));
  QCOMPARE(answers.boxes()[0].button, QStringLiteral("确认"));
  QCOMPARE(NodesIn(picker, TFormArea::csUnchecked).size(), 365);

  ClickCheckBox(picker, picker.rootNode());
  QCOMPARE(answers.boxes().size(), 2);
  QCOMPARE(answers.boxes()[1].text, QStringLiteral("[全国]不是一个城市!"));

  // A city is accepted with no box and composes like a normal tick.
  ClickCheckBox(picker, QStringLiteral("杭州市"));
  QCOMPARE(answers.boxes().size(), 2);
  QCOMPARE(picker.txt_area->text(), QStringLiteral("杭州市"));
  QCOMPARE(picker.txt_area->hiddenValue(), QStringLiteral("330100"));

  // A second city is refused with a box naming the city already chosen, and the first stays the
  // only checked node.
  ClickCheckBox(picker, QStringLiteral("宁波市"));
  QCOMPARE(answers.boxes().size(), 3);
  QCOMPARE(answers.boxes()[2].caption, QStringLiteral("提示"));
  QCOMPARE(answers.boxes()[2].text, QStringLiteral("您已经选择了[杭州市]\r\n\r\n所在地只能选择一个城市!"));
  QCOMPARE(NodesIn(picker, TFormArea::csChecked), QStringList{"杭州市"});
  QCOMPARE(picker.txt_area->text(), QStringLiteral("杭州市"));

  // Unticking is always allowed; then a municipality counts as one city.
  ClickCheckBox(picker, QStringLiteral("杭州市"));
  // With 杭州市 unticked, the municipality 上海市 is accepted and gives its own code.
  ClickCheckBox(picker, QStringLiteral("上海市"));
  QCOMPARE(answers.boxes().size(), 3);
  QCOMPARE(picker.txt_area->text(), QStringLiteral("上海市"));
  QCOMPARE(picker.txt_area->hiddenValue(), QStringLiteral("310000"));
  QCOMPARE(NodesIn(picker, TFormArea::csChecked), QStringList{"上海市"});
}

void TFormAreaTest::openingWithNamesChecksOnlyThoseNodes() {
  TFormArea picker;
  // Names set before showing are applied at show. 未知城市 matches no node, so it is skipped, yet the
  // text stays exactly as set.
  picker.txt_area->setText(QStringLiteral("浙江省,未知城市,广州市"));
  picker.show();
  QVERIFY(QTest::qWaitForWindowExposed(&picker));
  QCOMPARE(NodesIn(picker, TFormArea::csChecked), (QStringList{"浙江省", "广州市"}));
  QCOMPARE(NodesIn(picker, TFormArea::csPartlyChecked), QStringList{});
  // The last name found becomes the current item.
  QCOMPARE(picker.tree->currentItem(), picker.findNode(QStringLiteral("广州市")));
  QCOMPARE(picker.txt_area->text(), QStringLiteral("浙江省,未知城市,广州市"));
  // The tree gives the province by its name, not its cities.
  QCOMPARE(picker.getCheckedNames(picker.rootNode()), QStringLiteral("浙江省,广州市,"));
  QCOMPARE(picker.getCheckedNames(picker.findNode(QStringLiteral("广东省"))), QStringLiteral("广州市,"));
}

void TFormAreaTest::openingEmptyClearsTheTreeAndExpandsTheRoot() {
  TFormArea picker;
  picker.show();
  QVERIFY(QTest::qWaitForWindowExposed(&picker));
  ClickCheckBox(picker, QStringLiteral("浙江省"));
  picker.hide();
  // A picker kept between uses keeps its states while its names are not empty...
  picker.show();
  // 12 is 浙江省 plus its eleven cities, kept because the text was not empty.
  QCOMPARE(NodesIn(picker, TFormArea::csChecked).size(), 12);
  picker.hide();
  // ...and starts from nothing when they are.
  picker.rootNode()->setExpanded(false);
  picker.txt_area->clear();
  picker.show();
  QCOMPARE(NodesIn(picker, TFormArea::csUnchecked).size(), 365);
  QVERIFY(picker.rootNode()->isExpanded());
  QVERIFY(!picker.findNode(QStringLiteral("浙江省"))->isExpanded());
}

void TFormAreaTest::theSpaceKeyTicksButComposesAtTheNextMouseRelease() {
  TFormArea picker;
  picker.show();
  QVERIFY(QTest::qWaitForWindowExposed(&picker));
  QTreeWidgetItem* hangzhou = picker.findNode(QStringLiteral("杭州市"));
  // The parent is expanded so that Key_Down moves from 杭州市 to the next city row, 宁波市.
  hangzhou->parent()->setExpanded(true);
  picker.tree->setCurrentItem(hangzhou);
  picker.tree->setFocus();
  QTest::keyClick(picker.tree, Qt::Key_Space);
  // Space cascades the states at once, but the text is not written yet.
  QCOMPARE(picker.nodeState(hangzhou), int(TFormArea::csChecked));
  QCOMPARE(picker.nodeState(hangzhou->parent()), int(TFormArea::csPartlyChecked));
  QCOMPARE(picker.txt_area->text(), QString());
  QTest::keyClick(picker.tree, Qt::Key_Down);
  QTest::keyClick(picker.tree, Qt::Key_Space);
  QCOMPARE(picker.txt_area->text(), QString());
  // The next mouse release over the tree composes both.
  const QPoint name = picker.tree->visualItemRect(hangzhou).center() + QPoint(20, 0);
  QTest::mouseClick(picker.tree->viewport(), Qt::LeftButton, {}, name);
  QCOMPARE(picker.txt_area->text(), QStringLiteral("杭州市,宁波市"));
  QCOMPARE(picker.txt_area->hiddenValue(), QStringLiteral("330100,330200"));
  // A release without a change leaves a typed text alone.
  picker.txt_area->setText(QStringLiteral("typed"));
  // With nothing changed since the last release, the typed text is kept.
  QTest::mouseClick(picker.tree->viewport(), Qt::LeftButton, {}, name);
  QCOMPARE(picker.txt_area->text(), QStringLiteral("typed"));
}

void TFormAreaTest::okAndTheFramesCloseButtonGiveTheirResults() {
  struct Case {
    const char* how;
    int result;
  };
  // The same flow runs twice, once closing with OK and once with the frame's close image, each
  // with its expected result.
  for (const Case& c : {Case{"ok", TFormBase::mrOk}, Case{"close", TFormBase::mrCancel}}) {
    TFormArea picker;
    // exec() blocks in its own event loop, so the clicks run from a zero-delay timer started
    // inside that loop. QTRY_VERIFY waits until the picker is actually shown.
    QTimer::singleShot(0, &picker, [&picker, how = QByteArray(c.how)] {
      QTRY_VERIFY(picker.isVisible());
      ClickCheckBox(picker, QStringLiteral("杭州市"));
      if (how == "ok")
        QTest::mouseClick(picker.AdvGlowButton1, Qt::LeftButton);
      else
        QTest::mouseClick(picker.Img_close, Qt::LeftButton, {}, QPoint(5, 5));
    });
    // Either way of closing hides the picker, and the ticked city stays in the text even on
    // cancel.
    QCOMPARE(picker.exec(), c.result);
    QVERIFY(!picker.isVisible());
    QCOMPARE(picker.txt_area->text(), QStringLiteral("杭州市"));
  }
}

VANDREL_QTEST_MAIN(TFormAreaTest)
#include "TFormArea_test.moc"
