// The vehicle-type picker: its catalogue and layout, the one-box-per-group rule, opening with
// codes, the record it gives back, its results, and turning codes into captions.
#include <QCheckBox>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <functional>

#include "QtTestMain.h"
#include "windows/editor/TFormCarType.h"

namespace {

// Runs `step` inside the picker's modal loop, as soon as it is on screen.
void WhenShown(TFormCarType& picker, std::function<void()> step) {
  // The zero-delay timer fires only once the event loop runs, which is inside the picker's modal
  // loop. `step` is captured by value so it outlives this call. Passing the picker as context
  // drops the timer if the picker is destroyed first.
  QTimer::singleShot(0, &picker, [&picker, step] {
    // The timer can fire before the window is on screen, so QTRY_VERIFY keeps processing events
    // until the picker is visible.
    QTRY_VERIFY(picker.isVisible());
    step();
  });
}

// "code caption" of every box of a group, in display order, joined by blanks.
QString GroupListing(const TFormCarType& picker, int group) {
  QStringList entries;
  // A box's object name is its code and its text is its caption, so a group reads as one string
  // such as "CM1_01 半挂一拖二 CM1_02 半挂一拖三 …" and the whole group is checked in a single comparison.
  for (const QCheckBox* box : picker.groupBoxes(group)) entries << box->objectName() + QLatin1Char(' ') + box->text();
  return entries.join(QLatin1Char(' '));
}

// The names of the checked boxes of all groups.
QStringList Checked(const TFormCarType& picker) {
  // Groups are walked from 1 to kGroups and boxes in display order, so the result follows that
  // order and not click order. Clicking CM2_01 and then CM1_05 still gives {"CM1_05", "CM2_01"}.
  QStringList names;
  for (int group = 1; group <= TFormCarType::kGroups; ++group)
    for (const QCheckBox* box : picker.groupBoxes(group))
      if (box->isChecked()) names << box->objectName();
  return names;
}

// Finds the box whose object name equals the code, and returns null when no box has it. Callers
// use the result without checking, so only codes from the catalogue are passed here.
QCheckBox* Box(TFormCarType& picker, const QString& code) { return picker.findChild<QCheckBox*>(code); }

// Opens the picker with `codes` and reads the checked boxes while it shows, then gives OK.
QStringList CheckedWhenOpenedWith(TFormCarType& picker, const QString& codes) {
  // `seen` is filled by the step while the picker shows. It is read only after showCarType
  // returns.
  QStringList seen;
  WhenShown(picker, [&] {
    seen = Checked(picker);
    // Clicking OK ends the modal loop, which lets the showCarType call below return.
    QTest::mouseClick(picker.btn_OK, Qt::LeftButton);
  });
  // showCarType blocks until the picker closes, so the step above has run and `seen` is set by the
  // time this line finishes.
  picker.showCarType(TCarType{QStringLiteral("ignored"), codes});
  return seen;
}

}  // namespace

// QtTest runs each private slot as a test. A slot named with _data fills the rows for the slot of
// the same name without it, and that slot runs once per row.
class TFormCarTypeTest : public QObject {
  Q_OBJECT

 private slots:
  void catalogueHoldsTheFourGroupsInDisplayOrder();
  void groupsAndBoxesHaveTheirPlaces();
  void windowIsACompactFrameWithoutMinimiseButton();
  void openingChecksTheBoxesOfTheFourCodes_data();
  void openingChecksTheBoxesOfTheFourCodes();
  void openingKeepsGroupsWithoutACode();
  void checkingABoxUnchecksTheOthersOfItsGroup();
  void getCarTypeJoinsCaptionsAndCodes_data();
  void getCarTypeJoinsCaptionsAndCodes();
  void resultsOfTheWaysToClose_data();
  void resultsOfTheWaysToClose();
  void captionsOfCodes_data();
  void captionsOfCodes();
  void catalogueCaptionAgreesWithEveryBox();
};

void TFormCarTypeTest::catalogueHoldsTheFourGroupsInDisplayOrder() {
  // Each test builds its own picker, so checks made in one test cannot carry into another.
  TFormCarType picker;
  // Every group ends with a 99 code after its numbered codes. For example, group 1 runs CM1_01 to
  // CM1_20 and then CM1_99.
  QCOMPARE(GroupListing(picker, 1),
           QStringLiteral("CM1_01 半挂一拖二 CM1_02 半挂一拖三 CM1_03 半挂二拖二 CM1_04 半挂二拖三 "
                          "CM1_05 前四后四半挂 CM1_06 前四后四 CM1_07 前四后六 CM1_08 前四后八 "
                          "CM1_09 前四后十 CM1_10 后八轮 CM1_11 五轮车 CM1_12 单桥 CM1_13 双桥 "
                          "CM1_14 四桥 CM1_15 五桥 CM1_16 六桥 CM1_17 七桥 CM1_18 八桥 CM1_19 九桥 "
                          "CM1_20 全挂 CM1_99 其他"));
  QCOMPARE(GroupListing(picker, 2),
           QStringLiteral("CM2_01 普通 CM2_02 平板 CM2_03 高低平板 CM2_04 厢式 CM2_05 封闭 "
                          "CM2_06 开顶厢 CM2_07 灌式 CM2_08 集装箱 CM2_09 自卸 CM2_10 高栏 "
                          "CM2_11 轴线板 CM2_12 满轮车 CM2_13 框架板 CM2_14 高低高板 CM2_15 抽拉板 "
                          "CM2_16 簸箕板 CM2_17 超低板 CM2_18 笼子车 CM2_19 叶片车 CM2_99 其他"));
  QCOMPARE(GroupListing(picker, 3),
           QStringLiteral("CM3_01 冷藏车 CM3_02 危险品车 CM3_03 邮政车 CM3_04 棉被车 CM3_05 起重车 "
                          "CM3_06 搅拌机 CM3_07 推土机 CM3_08 装载机 CM3_09 挖掘机 CM3_10 平地机 "
                          "CM3_11 压路机 CM3_12 爬梯车 CM3_13 随车吊 CM3_14 汽车吊 CM3_15 大件车 "
                          "CM3_16 罐体专用车 CM3_99 其他"));
  QCOMPARE(GroupListing(picker, 4),
           QStringLiteral("CM4_01 中国重汽 CM4_02 一汽解放 CM4_03 东风商用车 CM4_04 东风柳汽 "
                          "CM4_05 东风日产(柴) CM4_06 陕西重汽 CM4_07 北汽福田 CM4_08 依维柯 "
                          "CM4_09 重庆重汽 CM4_10 北方奔驰 CM4_11 江淮格尔发 CM4_12 安徽华菱 "
                          "CM4_13 湖北三环 CM4_14 福建新龙马 CM4_15 精功镇江 CM4_16 春兰卡车 "
                          "CM4_17 上海汇众 CM4_18 金华青年曼 CM4_19 洛阳福德 CM4_20 南汽凌野 "
                          "CM4_21 瑞典沃尔沃 CM4_22 法国雷诺 CM4_23 德国曼 CM4_24 德国奔驰 "
                          "CM4_25 瑞典斯堪尼亚 CM4_26 日本五十铃 CM4_27 日本日野 CM4_99 其他品牌"));
}

void TFormCarTypeTest::groupsAndBoxesHaveTheirPlaces() {
  TFormCarType picker;
  // RzPanel5 to RzPanel8 hold groups 1 to 4, in that order.
  const QWidget* panels[] = {picker.RzPanel5, picker.RzPanel6, picker.RzPanel7, picker.RzPanel8};
  // Group 4's panel is 241 wide, about twice the others, because its boxes fill two columns.
  const int widths[] = {121, 121, 121, 241};
  for (int group = 1; group <= TFormCarType::kGroups; ++group) {
    const QWidget* panel = panels[group - 1];
    QVERIFY(panel != nullptr);
    QCOMPARE(panel->width(), widths[group - 1]);
    // From group 2 on, each panel starts where the previous one ends. Group 2's x is group 1's x
    // plus 121, and all panels share one top.
    if (group > 1) {
      // Side by side, each header above its group.
      QCOMPARE(panel->x(), panels[group - 2]->x() + panels[group - 2]->width());
      QCOMPARE(panel->y(), panels[0]->y());
    }
    const auto& boxes = picker.groupBoxes(group);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      QCOMPARE(boxes[i]->parentWidget(), panel);
      // In group 4, the boxes from index 21 on move to a second column. Of its 28 boxes, indices 0
      // to 20 stay on the left and indices 21 to 27 go on the right.
      const bool right = group == 4 && i >= 21;
      const int row = static_cast<int>(right ? i - 21 : i);
      // Rows are 16 apart starting at y 16. CM4_21 (index 20) sits at (16, 336), while CM4_22
      // (index 21) starts the right column at (128, 16).
      QCOMPARE(boxes[i]->pos(), QPoint(right ? 128 : 16, 16 + 16 * row));
    }
  }
  // The first group's header is a QLabel named RzPanel1. It is 33 high, and its bottom edge meets
  // the top of the group panels.
  const auto* header = picker.findChild<QLabel*>(QStringLiteral("RzPanel1"));
  QVERIFY(header != nullptr);
  QCOMPARE(header->height(), 33);
  QCOMPARE(header->y() + header->height(), picker.RzPanel5->y());
  QVERIFY(header->text().contains(QStringLiteral("拖挂及轮轴")));
  // The header is rich text, and its red asterisk follows the caption.
  QVERIFY(header->text().contains(QStringLiteral("#FF0000\">*")));
  const auto* third = picker.findChild<QLabel*>(QStringLiteral("RzPanel3"));
  QCOMPARE(third->text(), QStringLiteral("特殊功能"));
  QCOMPARE(picker.btn_OK->text(), QStringLiteral("确定"));
  QCOMPARE(picker.btn_OK->pos(), QPoint(194, 415));
  QCOMPARE(picker.btn_cancel->text(), QStringLiteral("放弃"));
  QCOMPARE(picker.btn_cancel->pos(), QPoint(338, 415));
  // The group panels end at or above y 415, which is where the two buttons sit.
  QVERIFY(picker.RzPanel5->y() + picker.RzPanel5->height() <= 415);
}

void TFormCarTypeTest::windowIsACompactFrameWithoutMinimiseButton() {
  TFormCarType picker;
  QCOMPARE(picker.windowTitle(), QStringLiteral("车型录入"));
  QCOMPARE(picker.Label_title->text(), QStringLiteral("车型录入"));
  // The picker has a fixed frame of 610 by 491 with a 29-high top bar. The minimise image in that
  // bar is hidden.
  QCOMPARE(picker.size(), QSize(610, 491));
  QCOMPARE(picker.Panel_top->height(), 29);
  QVERIFY(picker.Img_min->isHidden());
  QCOMPARE(picker.position(), TFormBase::TPosition::poMainFormCenter);
  QCOMPARE(picker.Panel_main->palette().color(QPalette::Window), QColor(213, 219, 205));
  // A new picker starts with no box checked.
  QVERIFY(Checked(picker).isEmpty());
}

void TFormCarTypeTest::openingChecksTheBoxesOfTheFourCodes_data() {
  QTest::addColumn<QString>("codes");
  QTest::addColumn<QStringList>("checked");
  // The opening text must hold exactly four comma-separated items, one per group, and an empty
  // item leaves its group alone. "CM1_03,CM2_01" (two items) and "CM1_03,CM2_01,,," (five items)
  // check nothing at all.
  QTest::newRow("two codes, two empty items") << "CM1_03,CM2_01,," << QStringList{"CM1_03", "CM2_01"};
  QTest::newRow("all four") << "CM1_99,CM2_19,CM3_16,CM4_27" << QStringList{"CM1_99", "CM2_19", "CM3_16", "CM4_27"};
  QTest::newRow("only group 4") << ",,,CM4_22" << QStringList{"CM4_22"};
  QTest::newRow("nothing") << ",,," << QStringList{};
  QTest::newRow("two items") << "CM1_03,CM2_01" << QStringList{};
  QTest::newRow("five items") << "CM1_03,CM2_01,,," << QStringList{};
  QTest::newRow("empty text") << "" << QStringList{};
  // An item is looked up only among the boxes of its own position's group. CM1_77 matches nothing
  // in group 1, while CM2_01 in the second position is still checked.
  QTest::newRow("unknown code checks nothing in its group") << "CM1_77,CM2_01,," << QStringList{"CM2_01"};
  // Here CM2_01 is the first item and CM1_03 the second. Neither belongs to the group of its
  // position, so nothing is checked.
  QTest::newRow("code of another group") << "CM2_01,CM1_03,," << QStringList{};
  // Codes are matched with case, so "cm1_03" finds no box.
  QTest::newRow("case counts") << "cm1_03,,," << QStringList{};
}

void TFormCarTypeTest::openingChecksTheBoxesOfTheFourCodes() {
  QFETCH(QString, codes);
  QFETCH(QStringList, checked);
  TFormCarType picker;
  // Because the picker is new, the expected list is the whole checked set.
  QCOMPARE(CheckedWhenOpenedWith(picker, codes), checked);
}

void TFormCarTypeTest::openingKeepsGroupsWithoutACode() {
  // The shared picker keeps its boxes between uses; a code replaces its group's choice only.
  TFormCarType picker;
  // The first opening checks groups 1 to 3. The second changes group 1, adds group 4, and keeps
  // CM2_02 and CM3_05 because their items are empty.
  QCOMPARE(CheckedWhenOpenedWith(picker, QStringLiteral("CM1_01,CM2_02,CM3_05,")),
           (QStringList{"CM1_01", "CM2_02", "CM3_05"}));
  QCOMPARE(CheckedWhenOpenedWith(picker, QStringLiteral("CM1_20,,,CM4_08")),
           (QStringList{"CM1_20", "CM2_02", "CM3_05", "CM4_08"}));
  // Empty text does not have four items, so it changes nothing and all four earlier choices stay.
  QCOMPARE(CheckedWhenOpenedWith(picker, QString()), (QStringList{"CM1_20", "CM2_02", "CM3_05", "CM4_08"}));
}

void TFormCarTypeTest::checkingABoxUnchecksTheOthersOfItsGroup() {
  TFormCarType picker;
  picker.show();
  QVERIFY(QTest::qWaitForWindowExposed(&picker));
  // Clicks at x 6, near the left edge and halfway down, so the press lands inside the box.
  const auto click = [&picker](const char* code) {
    QCheckBox* box = Box(picker, QString::fromLatin1(code));
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
  };
  click("CM2_01");
  click("CM1_05");
  // Boxes in different groups do not affect each other, and Checked lists them in group order.
  QCOMPARE(Checked(picker), (QStringList{"CM1_05", "CM2_01"}));
  click("CM2_02");
  QCOMPARE(Checked(picker), (QStringList{"CM1_05", "CM2_02"}));
  click("CM4_25");
  click("CM4_03");
  // CM4_25 sits in the right column and CM4_03 in the left one. The one-box rule spans both
  // columns of group 4, so only CM4_03 remains checked.
  QCOMPARE(Checked(picker), (QStringList{"CM1_05", "CM2_02", "CM4_03"}));
  // A second click on a checked box leaves its group empty.
  click("CM2_02");
  // Unlike an exclusive button group, the second click unchecks the box, and no other box of group
  // 2 takes its place.
  QCOMPARE(Checked(picker), (QStringList{"CM1_05", "CM4_03"}));
  picker.hide();
}

void TFormCarTypeTest::getCarTypeJoinsCaptionsAndCodes_data() {
  QTest::addColumn<QStringList>("check");
  QTest::addColumn<QString>("names");
  QTest::addColumn<QString>("codes");
  // In the result, names joins the captions of the checked boxes with commas and skips groups with
  // nothing checked. Codes always has four items, with an empty item for such a group.
  QTest::newRow("nothing") << QStringList{} << ""
                           << ",,,";
  // With groups 2 and 4 checked, names has two items, "普通,中国重汽", while codes keeps four places:
  // ",CM2_01,,CM4_01".
  QTest::newRow("groups 2 and 4") << QStringList{"CM2_01", "CM4_01"} << "普通,中国重汽"
                                  << ",CM2_01,,CM4_01";
  QTest::newRow("all four") << QStringList{"CM1_08", "CM2_04", "CM3_01", "CM4_05"}
                            << "前四后八,厢式,冷藏车,东风日产(柴)"
                            << "CM1_08,CM2_04,CM3_01,CM4_05";
  QTest::newRow("group 1 only") << QStringList{"CM1_99"} << "其他"
                                << "CM1_99,,,";
  QTest::newRow("group 3 only") << QStringList{"CM3_16"} << "罐体专用车"
                                << ",,CM3_16,";
  // CM2_18 is checked later than CM2_01 and also comes later in the group's order. It alone
  // appears in both names and codes.
  QTest::newRow("a group's last box wins") << QStringList{"CM2_01", "CM2_18"} << "笼子车"
                                           << ",CM2_18,,";
}

void TFormCarTypeTest::getCarTypeJoinsCaptionsAndCodes() {
  QFETCH(QStringList, check);
  QFETCH(QString, names);
  QFETCH(QString, codes);
  TFormCarType picker;
  // The boxes are set directly on a picker that is never shown, so getCarType reads them without
  // any modal loop.
  for (const QString& code : check) Box(picker, code)->setChecked(true);
  const TCarType type = picker.getCarType();
  QCOMPARE(type.names, names);
  QCOMPARE(type.codes, codes);
}

void TFormCarTypeTest::resultsOfTheWaysToClose_data() {
  QTest::addColumn<QString>("way");
  QTest::addColumn<int>("result");
  // OK gives 1. 放弃, the title-bar close image and Esc all give 2.
  QTest::newRow("确定") << "btn_OK" << 1;
  QTest::newRow("放弃") << "btn_cancel" << 2;
  QTest::newRow("title-bar close button") << "Img_close" << 2;
  QTest::newRow("Esc") << "Esc" << 2;
}

void TFormCarTypeTest::resultsOfTheWaysToClose() {
  QFETCH(QString, way);
  QFETCH(int, result);
  TFormCarType picker;
  WhenShown(picker, [&] {
    // A box checked while the picker shows stays checked whatever the result.
    Box(picker, QStringLiteral("CM3_02"))->setChecked(true);
    if (way == QStringLiteral("Esc"))
      QTest::keyClick(&picker, Qt::Key_Escape);
    else
      QTest::mouseClick(picker.findChild<QWidget*>(way), Qt::LeftButton, {}, QPoint(5, 5));
  });
  // The picker opens with CM1_01 in group 1, and showCarType returns the result of the chosen way
  // of closing.
  QCOMPARE(picker.showCarType(TCarType{{}, QStringLiteral("CM1_01,,,")}), result);
  QVERIFY(!picker.isVisible());
  // Whatever the result, the codes still hold the opening's CM1_01 and the CM3_02 checked while
  // the picker showed. Cancelling does not restore the earlier choice.
  QCOMPARE(picker.getCarType().codes, QStringLiteral("CM1_01,,CM3_02,"));
}

void TFormCarTypeTest::captionsOfCodes_data() {
  QTest::addColumn<QString>("code");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("group");
  // Group 0 in these rows means that no group holds the code.
  QTest::newRow("group 1") << "CM1_05"
                           << "前四后四半挂" << 1;
  QTest::newRow("group 2, last") << "CM2_99"
                                 << "其他" << 2;
  QTest::newRow("group 3") << "CM3_16"
                           << "罐体专用车" << 3;
  QTest::newRow("group 4, right column") << "CM4_99"
                                         << "其他品牌" << 4;
  QTest::newRow("empty") << ""
                         << "" << 0;
  // Group 1 has codes 01 to 20 and then 99, so CM1_21 has no caption. Lowercase text and a
  // trailing blank also match nothing, because codes are compared exactly.
  QTest::newRow("unknown") << "CM1_21"
                           << "" << 0;
  QTest::newRow("lower case") << "cm1_05"
                              << "" << 0;
  QTest::newRow("trailing blank") << "CM1_05 "
                                  << "" << 0;
}

void TFormCarTypeTest::captionsOfCodes() {
  QFETCH(QString, code);
  QFETCH(QString, caption);
  QFETCH(int, group);
  TFormCarType picker;
  // The picker's lookup, the static catalogue lookup (std::string in, UTF-8 text out) and the
  // per-group lookup must all agree.
  QCOMPARE(picker.getCaption(code), caption);
  QCOMPARE(QString::fromUtf8(TFormCarType::CatalogueCaption(code.toStdString())), caption);
  // findCaption searches only the group it is given, so it returns the caption for the code's own
  // group and empty text for each of the other groups.
  for (int other = 1; other <= TFormCarType::kGroups; ++other)
    QCOMPARE(picker.findCaption(other, code), other == group ? caption : QString());
}

void TFormCarTypeTest::catalogueCaptionAgreesWithEveryBox() {
  TFormCarType picker;
  int boxes = 0;
  for (int group = 1; group <= TFormCarType::kGroups; ++group)
    for (const QCheckBox* box : picker.groupBoxes(group)) {
      ++boxes;
      QCOMPARE(QString::fromUtf8(TFormCarType::CatalogueCaption(box->objectName().toStdString())), box->text());
    }
  // 21 + 20 + 17 + 28 = 86 boxes, one for each catalogue entry in the four groups.
  QCOMPARE(boxes, 21 + 20 + 17 + 28);
}

VANDREL_QTEST_MAIN(TFormCarTypeTest)
#include "TFormCarType_test.moc"
