// The fleet window's shell against the development service: layout, the company's status-bar
// panels, display settings and menu options, the tab strip, the idle reload and the advice
// timer, the message hook, and the exit question. The portal pages are tested in
// FleetPages_test.cpp.
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QContextMenuEvent>
#include <QTest>

#include <filesystem>
#include <memory>
#include <fstream>

#include "FleetTestSupport.h"
#include "QtTestMain.h"
#include "shell/BrowserOpener.h"
#include "platform/platform.h"
#include "uLogger/uLogger.h"
#include "windows/auxiliary/TFormSetting.h"
#include "windows/auxiliary/TFormSorry.h"
#include "windows/fleet/CompanyPanels.h"

using namespace fleettest;
namespace fs = std::filesystem;

namespace {

// Builds the autostart entry's path from XDG_CONFIG_HOME at each call, so the checks look wherever
// the test run points the config home. The start-with-the-session toggle is expected to create and
// remove this file.
std::string AutostartEntry() {
  return std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart/VandrelClient.desktop";
}

// Renders each action as "objectName text" so one comparison covers both order and names. A
// submenu's action takes the submenu's object name, because the expected lists name menus such as
// N1 and N10. A separator has no name and no text, so it becomes a single space, which is how the
// expected lists mark separators.
QStringList ActionNames(const QList<QAction*>& actions) {
  QStringList names;
  for (const QAction* action : actions)
    names << (action->menu() ? action->menu()->objectName() : action->objectName()) + QLatin1Char(' ') + action->text();
  return names;
}

}  // namespace

// Each test slot builds its own FleetFixture, so settings written and service calls counted in one
// case do not carry into the next. Each _data slot supplies rows that QFETCH reads in the slot of
// the same name.
class FleetShellTest : public QObject {
  Q_OBJECT

 private slots:
  void regionsAndControlsHaveTheirPlaces();
  void menusCarryTheirItemsAndNames();
  void showFillsTheWorkAreaAndStartsTheTimers();
  void theAdviceWaitsForOpenWindowsAndLeavesTheKeyboard();
  void companyPanels_data();
  void companyPanels();
  void displaySettingsAreApplied_data();
  void displaySettingsAreApplied();
  void autoColumnWidthFitsTheWidestText();
  void displaySettingsDialogIsAppliedAfterOkOnly_data();
  void displaySettingsDialogIsAppliedAfterOkOnly();
  void menuTogglesWriteBothKeys();
  void startWithTheSessionToggleRegistersAndRemoves();
  void tabsCountOnlyALeftClickInside_data();
  void tabsCountOnlyALeftClickInside();
  void listTabShowsTheGridAgain();
  void idleReloadAfterTwoQuietTicks();
  void keyPressInAnotherWindowRestartsTheIdleCount();
  void adviceWindowOpensOnceAtTheGridsCorner_data();
  void adviceWindowOpensOnceAtTheGridsCorner();
  void browserPlaceShowsNoContextMenu();
  void popupMenuOpensUnderTheCurrentRowByKey_data();
  void popupMenuOpensUnderTheCurrentRowByKey();
  void cancellingTheExitQuestionKeepsTheWindowAndTheDownload();
};

// Checks the fixed geometry and captions the shell lays out once shown, before any page or tab is
// opened.
void FleetShellTest::regionsAndControlsHaveTheirPlaces() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  QCOMPARE(window.windowTitle(), QStringLiteral("KorvaneVandrel - 物流行业位置服务领导者"));
  QCOMPARE(window.Label_title->text(), window.windowTitle());
  QVERIFY(window.Panel_left->isHidden());
  QVERIFY(window.Panel_bottom->isHidden());
  QVERIFY(!window.Img_min->isHidden());
  QCOMPARE(window.Panel_top->height(), 29);
  QCOMPARE(window.Image1->height(), 34);
  QCOMPARE(window.AdvToolBar1->geometry(), QRect(8, 7, 398, 29));
  QCOMPARE(window.AdvPanel1->width(), 11);
  QCOMPARE(window.AdvPanel2->width(), 11);
  QCOMPARE(window.AdvPanel1->palette().color(QPalette::Window), QColor(210, 174, 149));
  QCOMPARE(window.AdvPanel3->palette().color(QPalette::Window), QColor(213, 219, 205));
  QCOMPARE(window.AdvPanel6->height(), 10);
  QCOMPARE(window.Panel4->width(), 31);
  QCOMPARE(window.i_car->pos(), QPoint(1, 40));
  QCOMPARE(window.i_my->pos(), QPoint(1, 126));
  // The visible tab labels show the images held by the hidden labels i_1 and i_4, which is the
  // list-tab state; listTabShowsTheGridAgain swaps in the images of i_2 and i_3 and expects the
  // click to restore these.
  QCOMPARE(window.i_car->pixmap().toImage(), window.i_1->pixmap().toImage());
  QCOMPARE(window.i_my->pixmap().toImage(), window.i_4->pixmap().toImage());
  QVERIFY(window.i_1->isHidden() && window.i_4->isHidden());
  QVERIFY(!window.WebBrowser1->isVisible());
  QVERIFY(!window.pan_Search->isVisible());
  QCOMPARE(window.pan_Search->height(), 64);
  QCOMPARE(window.AdvPanel5->height(), 33);
  QCOMPARE(window.statusBar->height(), 26);
  // Eleven panels, indexed 0 to 10; the last one, which holds the dealer line, is 412 px wide.
  QCOMPARE(window.statusBar->count(), 11);
  QCOMPARE(window.statusBar->panelWidth(10), 412);
  // From top to bottom: menu band, grid, button bar, status bar, bottom strip.
  const auto top = [&window](QWidget* part) { return part->mapTo(&window, QPoint(0, 0)).y(); };
  QVERIFY(top(window.Image1) < top(window.grid));
  QVERIFY(top(window.grid) + window.grid->height() <= top(window.AdvPanel5));
  QVERIFY(top(window.AdvPanel5) < top(window.statusBar));
  // The 10 px bottom strip ends exactly at the window's bottom edge.
  QCOMPARE(top(window.AdvPanel6) + 10, window.height());
  // The grid starts 31 px into AdvPanel3, the same width as Panel4, which holds the tab column.
  QCOMPARE(window.grid->mapTo(window.AdvPanel3, QPoint(0, 0)).x(), 31);

  QCOMPARE(window.cb_sort->x(), 31);
  QCOMPARE(window.cb_sort->width(), 138);
  // The caption, width and order checks below must hold at 1259×779, where the ten buttons still
  // fit the button bar.
  window.resize(1259, 779);
  QCOMPARE(window.cb_sort->count(), 3);
  QCOMPARE(window.cb_sort->itemText(0), QStringLiteral("最近使用车辆优先"));
  QCOMPARE(window.cb_sort->itemText(1), QStringLiteral("当前登录城市优先"));
  QCOMPARE(window.cb_sort->itemText(2), QStringLiteral("实际所在城市优先"));
  QCOMPARE(window.cb_sort->font().pixelSize(), 14);
  struct Button {
    TGlowButton* button;
    const char* caption;
    int width;
  };
  const Button buttons[] = {{window.btn_first, "首页", 49},       {window.btn_pre, "上一页", 49},
                            {window.btn_next, "下一页", 49},      {window.btn_last, "末页", 49},
                            {window.btn_refresh, "刷新列表", 70}, {window.btn_new, "新增车辆", 70},
                            {window.btn_edit, "修改车辆", 70},    {window.btn_locate, "车辆定位", 70},
                            {window.btn_check, "证件核查", 70},   {window.btn_search, "车辆搜索", 70}};
  // Starts at the combo's right edge, 31 + 138 = 169, so btn_first must begin beyond 169. Each
  // later button must begin beyond the previous one's right edge, which proves both the order and
  // that no two buttons overlap.
  int left = window.cb_sort->x() + window.cb_sort->width();
  for (const Button& b : buttons) {
    QCOMPARE(b.button->text(), QString::fromUtf8(b.caption));
    QCOMPARE(b.button->size(), QSize(b.width, 21));
    QVERIFY2(b.button->x() > left, b.caption);
    left = b.button->x() + b.button->width();
  }
  // After the last button, less than 20 px of the button bar is left.
  QVERIFY(window.AdvPanel5->width() - left < 20);

  // The grid: nine columns of their headings and widths, a 30 px header, 30 px rows.
  const int widths[] = {140, 267, 159, 144, 225, 168, 107, 119, 100};
  const char* headings[] = {"车牌号码", "车辆信息", "司机姓名", "随车手机", "当前位置",
                            "定位时间", "期望流向", "服务状态", "备注"};
  QCOMPARE(window.grid->model()->columnCount(), 9);
  for (int column = 0; column < 9; ++column) {
    QCOMPARE(window.grid->columnWidth(column), widths[column]);
    // Row 0 of the grid's cells holds the headings; data rows start at 1, as
    // autoColumnWidthFitsTheWidestText also assumes.
    QCOMPARE(window.grid->cell(column, 0), QString::fromUtf8(headings[column]));
  }
  QCOMPARE(window.grid->headerHeight(), 30);
  QCOMPARE(window.grid->horizontalHeader()->height(), 30);
  QCOMPARE(window.grid->defaultRowHeight(), 30);
  QCOMPARE(window.grid->rowHeight(0), 30);
  QCOMPARE(window.grid->font().pixelSize(), 15);
  QCOMPARE(window.grid->selectionBehavior(), QAbstractItemView::SelectRows);
  QCOMPARE(window.grid->editTriggers(), QAbstractItemView::NoEditTriggers);
  QVERIFY(window.grid->showGrid());
  QVERIFY(!window.grid->verticalHeader()->isVisible());
  QCOMPARE(window.grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
  QCOMPARE(window.grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

void FleetShellTest::menusCarryTheirItemsAndNames() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // The top menu lists all seven items in order, including N1111 and N23, which are checked below
  // to be hidden.
  QCOMPARE(ActionNames(window.MainMenu1->actions()),
           (QStringList{"N1 系统设置", "N10 我的账户", "N1111 找车运货", "N8 网上车库", "N23 货运保险", "N14 优惠活动",
                        "N15 联系客服"}));
  QCOMPARE(ActionNames(window.N1->actions()),
           (QStringList{"N19 自动登录", "N18 开机启动", "N16 显示设置", "N17 修改信息", "N9 修改密码",
                        "N26 导入车辆(&I)...", "N25 导出列表(&X)...", " ", "N2 退出系统"}));
  QCOMPARE(ActionNames(window.N10->actions()),
           (QStringList{"N11 消费记录", "N12 账户充值", "N21 购买套餐", "N20 积分兑换"}));
  // These two stay in the menu's action list but are not visible; N8 and N20 are visible.
  QVERIFY(!window.N1111->isVisible());
  QVERIFY(!window.N23->isVisible());
  QVERIFY(window.N8->isVisible());
  QVERIFY(window.N20->isVisible());
  QVERIFY(window.N19->isCheckable() && window.N18->isCheckable());
  QCOMPARE(ActionNames(window.PopupMenu1->actions()),
           (QStringList{"N7 开通定位(&O)", "N22 刷新状态(&R)", "N28 停止等待回复(&W)", "N5 立即定位(&L)",
                        "N6 历史轨迹(&H)", "N13 证件核查(&C)", "N4 修改车辆(&E)", "N3 删除车辆(&D)", " ",
                        "N24 导出列表(&X)...", "N27 导入车辆(&I)..."}));
}

void FleetShellTest::showFillsTheWorkAreaAndStartsTheTimers() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  QVERIFY(window.isMaximized());
  // Maximising is applied by the platform after show returns, so the geometry is polled until it
  // matches the screen's work area.
  QTRY_COMPARE(window.geometry(), window.screen()->availableGeometry());
  QVERIFY(window.Timer2->isActive());
  // Timer2 runs at 10 s and drives the advice; Timer3 runs hourly and drives the idle reload
  // checked in idleReloadAfterTwoQuietTicks.
  QCOMPARE(window.Timer2->interval(), 10000);
  QVERIFY(!window.adviceDue);
  QVERIFY(window.Timer3->isActive());
  QCOMPARE(window.Timer3->interval(), 3600000);
  // A reload neither starts the advice again nor restarts the idle timer's count.
  window.Timer2->stop();
  window.idleCount = 1;
  window.btn_refreshClick(window.btn_refresh);
  QCOMPARE(fixture.proxy.firstPageCalls(), 2);
  QVERIFY(!window.Timer2->isActive());
  QVERIFY(window.Timer3->isActive());
  QCOMPARE(window.idleCount, 1);
}

// Each row names one change made to the demo company before show, and the expected text of panels
// 4 to 10. An empty string leaves that panel unchecked.
void FleetShellTest::companyPanels_data() {
  QTest::addColumn<QString>("change");
  QTest::addColumn<QStringList>("panels");  // 4 to 10; "hidden" for a hidden panel
  const QString dealer = QStringLiteral(
      "经销商:远通车联杭州服务中心 | 电话:0571-86610000 | 联系人:王经理 | 地址:浙江省杭州市西湖区文三路100号");
  QTest::newRow("demo company, not a partner")
      << ""
      << QStringList{"公司:杭州远通物流有限公司", "帐号:demo", "积分:1280", "", "余额:200", "版本:5.2.1.12", dealer};
  QTest::newRow("partner account")
      << "partner"
      << QStringList{"公司:杭州远通物流有限公司", "帐号:demo", "hidden", "", "余额:200", "版本:5.2.1.12", dealer};
  // A deadline in 9999 reads as "VIP" rather than a date.
  QTest::newRow("VIP deadline") << "vip" << QStringList{"", "", "积分:1280", "会员:VIP", "", "", ""};
  QTest::newRow("2014 deadline") << "2014" << QStringList{"", "", "", "会员:14-05-20", "", "", ""};
  QTest::newRow("dealer telephone only") << "telephone only"
                                         << QStringList{"", "", "", "", "", "", "电话:0571-86610000"};
  // Without a dealer telephone, the last panel falls back to fleet::DefaultContactLine().
  QTest::newRow("no dealer telephone") << "no telephone"
                                       << QStringList{"", "", "", "", "", "", fleet::DefaultContactLine()};
  QTest::newRow("balance with decimals") << "balance" << QStringList{"", "", "", "", "余额:19.8", "", ""};
}

void FleetShellTest::companyPanels() {
  QFETCH(QString, change);
  QFETCH(QStringList, panels);
  FleetFixture fixture;
  Korvane::TCompany& company = fixture.company();
  // The company is changed before show, because the panels are filled from it when the window is
  // shown.
  if (change == "partner") company.is_partner = true;
  if (change == "vip") company.membership_use_deadline = "9999-12-31 23:59:59";
  if (change == "2014") company.membership_use_deadline = "2014-05-20 00:00:00";
  if (change == "telephone only") {
    company.partner_name.clear();
    company.partner_contact_person.clear();
    company.partner_address.clear();
  }
  if (change == "no telephone") company.partner_contact_number.clear();
  if (change == "balance") company.account_balance = 19.8;
  TFormMain& window = fixture.show();
  // Panel numbers map to list positions as panel − 4, so panel 7, the membership panel, is
  // panels[3].
  for (int panel = 4; panel <= 10; ++panel) {
    const QString expected = panels[panel - 4];
    if (expected.isEmpty()) continue;
    if (expected == QStringLiteral("hidden")) {
      QVERIFY(window.statusBar->isPanelHidden(panel));
      QCOMPARE(window.statusBar->panelWidth(panel), 0);
    } else {
      QVERIFY(!window.statusBar->isPanelHidden(panel));
      QCOMPARE(window.statusBar->text(panel), expected);
    }
  }
  // For the unchanged demo company, panel 7 must be "会员:" followed by eight characters of the
  // deadline starting at index 2. For example, "2014-05-20 00:00:00" gives "14-05-20", as the 2014
  // row expects.
  if (panels[3].isEmpty() && change.isEmpty())
    QCOMPARE(window.statusBar->text(7),
             QStringLiteral("会员:") + QString::fromStdString(company.membership_use_deadline).mid(2, 8));
  // The points exchange item N20 is hidden only for a partner account.
  QCOMPARE(window.N20->isVisible(), change != "partner");
  // Panels 2 and 3 are hidden whatever the company.
  QVERIFY(window.statusBar->isPanelHidden(2) && window.statusBar->isPanelHidden(3));
}

// Maps the stored font size and automatic row height to the pixel size and row height the grid
// must show. Without keys, the grid uses 11 pt, 15 px and 30 px rows. 15 pt gives 20 px, with rows
// of 40 only when automatic height is on. 9 pt gives 12 px with rows of 24.
void FleetShellTest::displaySettingsAreApplied_data() {
  QTest::addColumn<QString>("fontsize");  // empty: key absent
  QTest::addColumn<QString>("autorowheigth");
  QTest::addColumn<int>("fontPixels");
  QTest::addColumn<int>("rowHeight");
  QTest::newRow("defaults") << ""
                            << "" << 15 << 30;
  QTest::newRow("15 with automatic row height") << "15"
                                                << "1" << 20 << 40;
  QTest::newRow("15 without") << "15"
                              << "0" << 20 << 30;
  QTest::newRow("9 with automatic row height") << "9"
                                               << "1" << 12 << 24;
  // A size that is not a number falls back to the defaults, even with automatic row height on.
  QTest::newRow("not a number") << "big"
                                << "1" << 15 << 30;
}

void FleetShellTest::displaySettingsAreApplied() {
  QFETCH(QString, fontsize);
  QFETCH(QString, autorowheigth);
  QFETCH(int, fontPixels);
  QFETCH(int, rowHeight);
  FleetFixture fixture;
  if (!fontsize.isEmpty()) WriteSetting(kSectionGrid, "fontsize", fontsize.toStdString());
  if (!autorowheigth.isEmpty()) WriteSetting(kSectionGrid, "autorowheigth", autorowheigth.toStdString());
  // A stored col2 of 222 sets column 2's width, while a col5 of 0 is ignored and column 5 keeps
  // its default 168. A sortby of 0 selects the first sort choice.
  WriteSetting(kSectionGrid, "col2", "222");
  WriteSetting(kSectionGrid, "col5", "0");
  WriteSetting(kSectionGrid, "sortby", "0");
  WriteSetting(kSectionKorvane, "autologin", "1");
  TFormMain& window = fixture.show();
  QCOMPARE(window.grid->font().pixelSize(), fontPixels);
  // toInt() yields 0 for an absent key or for "big", so those rows expect the 11 pt default.
  QCOMPARE(window.grid->fontPoints(), fontsize.toInt() > 0 ? fontsize.toInt() : 11);
  QCOMPARE(window.grid->defaultRowHeight(), rowHeight);
  QCOMPARE(window.grid->rowHeight(3), rowHeight);
  QCOMPARE(window.grid->headerHeight(), 30);
  QCOMPARE(window.grid->columnWidth(2), 222);
  QCOMPARE(window.grid->columnWidth(5), 168);
  QCOMPARE(window.cb_sort->currentIndex(), 0);
  // The chosen sort goes to the service as sort_by in the first list request.
  QCOMPARE(fixture.proxy.listCalls().front().at("sort_by"), std::string("used_priority"));
  QVERIFY(window.N19->isChecked());
  QVERIFY(!window.N18->isChecked());
  // The settings are read anew every time.
  WriteSetting(kSectionGrid, "col2", "90");
  WriteSetting(kSectionKorvane, "autologin", "0");
  window.applySettings();
  QCOMPARE(window.grid->columnWidth(2), 90);
  QVERIFY(!window.N19->isChecked());
}

// With autocolwidth on, each column's width is its widest text plus 32 px, within 1 px, and the
// stored col0 of 300 is overridden. Headings are measured with the header's font and cells with
// the grid's font.
void FleetShellTest::autoColumnWidthFitsTheWidestText() {
  FleetFixture fixture;
  WriteSetting(kSectionGrid, "autocolwidth", "1");
  WriteSetting(kSectionGrid, "col0", "300");
  TFormMain& window = fixture.show();
  const QFontMetrics cells(window.grid->font());
  const QFontMetrics headings(window.grid->header()->font());
  for (int column = 0; column < fleet::kColumns; ++column) {
    int widest = headings.horizontalAdvance(window.grid->cell(column, 0));
    for (int row = 1; row <= window.grid->dataRows(); ++row)
      widest = std::max(widest, cells.horizontalAdvance(window.grid->cell(column, row)));
    QVERIFY2(std::abs(window.grid->columnWidth(column) - (widest + 32)) <= 1,
             qPrintable(
                 QStringLiteral("column %1: %2 for %3").arg(column).arg(window.grid->columnWidth(column)).arg(widest)));
  }
}

// With 确定, the dialog's 16 pt and automatic height give a 43 px row, and "16" is stored. With 取消,
// the grid keeps 11 pt and 30 px, and the file keeps the "9" written by the test.
void FleetShellTest::displaySettingsDialogIsAppliedAfterOkOnly_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("fontPoints");
  QTest::addColumn<int>("rowHeight");
  QTest::addColumn<std::string>("storedSize");
  QTest::newRow("确定") << "btn_save" << 16 << 43 << std::string("16");
  QTest::newRow("取消") << "btn_cancel" << 11 << 30 << std::string("9");
}

void FleetShellTest::displaySettingsDialogIsAppliedAfterOkOnly() {
  QFETCH(QString, button);
  QFETCH(int, fontPoints);
  QFETCH(int, rowHeight);
  QFETCH(std::string, storedSize);
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  QCOMPARE(window.grid->fontPoints(), 11);
  // A size in the file that the grid does not show yet: only "确定" applies the file again.
  WriteSetting(kSectionGrid, "fontsize", "9");
  TFormSetting* dialog = nullptr;
  // The checks after trigger() rely on the modal dialog running its own event loop inside
  // trigger(); this zero-delay timer fires in that loop, finds the visible dialog and clicks a
  // button to end it.
  QTimer::singleShot(0, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* settings = qobject_cast<TFormSetting*>(widget); settings && settings->isVisible()) dialog = settings;
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isModal());
    // The dialog shows the file's 9, not the grid's 11.
    QCOMPARE(dialog->comb_fontsize->text(), QStringLiteral("9"));
    dialog->comb_fontsize->setCurrentIndex(dialog->comb_fontsize->findText(QStringLiteral("16")));
    dialog->chb_autoheigth->setChecked(true);
    // The button is found by the object name given in the data row.
    QTest::mouseClick(dialog->findChild<QWidget*>(button), Qt::LeftButton);
  });
  window.N16->trigger();
  QVERIFY(dialog != nullptr);
  QCOMPARE(window.grid->fontPoints(), fontPoints);
  QCOMPARE(window.grid->defaultRowHeight(), rowHeight);
  QCOMPARE(Setting(kSectionGrid, "fontsize"), storedSize);
}

// Each toggle of automatic login writes both autologin and autorun. With the
// start-with-the-session option unchecked, autorun stays "0" and no autostart entry is created.
void FleetShellTest::menuTogglesWriteBothKeys() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  QVERIFY(!window.N19->isChecked());
  window.N19->trigger();
  QVERIFY(window.N19->isChecked());
  QCOMPARE(Setting(kSectionKorvane, "autologin"), std::string("1"));
  QCOMPARE(Setting(kSectionKorvane, "autorun"), std::string("0"));
  window.N19->trigger();
  QCOMPARE(Setting(kSectionKorvane, "autologin"), std::string("0"));
  QCOMPARE(Setting(kSectionKorvane, "autorun"), std::string("0"));
  QVERIFY(!fs::exists(AutostartEntry()));
}

// Checking N18 writes autorun as "1", keeps autologin, and creates an autostart entry that names
// this executable. Unchecking it writes "0" and deletes the entry.
void FleetShellTest::startWithTheSessionToggleRegistersAndRemoves() {
  FleetFixture fixture;
  WriteSetting(kSectionKorvane, "autologin", "1");
  TFormMain& window = fixture.show();
  window.N18->trigger();
  QVERIFY(window.N18->isChecked());
  QCOMPARE(Setting(kSectionKorvane, "autorun"), std::string("1"));
  QCOMPARE(Setting(kSectionKorvane, "autologin"), std::string("1"));
  const auto entry = testsupport::TempHome::ReadBytes(AutostartEntry());
  QVERIFY(entry.has_value());
  QVERIFY2(entry->find(platform::ExecutablePath()) != std::string::npos, entry->c_str());
  window.N18->trigger();
  QVERIFY(!window.N18->isChecked());
  QCOMPARE(Setting(kSectionKorvane, "autorun"), std::string("0"));
  QVERIFY(!fs::exists(AutostartEntry()));
}

// No row here is a left click released inside the tab, so none of them may act.
void FleetShellTest::tabsCountOnlyALeftClickInside_data() {
  QTest::addColumn<int>("button");
  QTest::addColumn<bool>("releasedOutside");
  QTest::newRow("right button") << int(Qt::RightButton) << false;
  QTest::newRow("middle button") << int(Qt::MiddleButton) << false;
  QTest::newRow("left button released outside") << int(Qt::LeftButton) << true;
}

void FleetShellTest::tabsCountOnlyALeftClickInside() {
  QFETCH(int, button);
  QFETCH(bool, releasedOutside);
  QStringList opened;
  // Records any address the shell would open in a browser. The scope guard restores the default
  // opener even when a failed check returns early.
  SetBrowserOpener([&opened](const std::string& address) { opened << QString::fromStdString(address); });
  const auto restoreOpener = qScopeGuard([] { SetBrowserOpener({}); });
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // With the grid hidden first, a tab that wrongly acted would show it again or open an address.
  window.grid->hide();
  const auto mouse = Qt::MouseButton(button);
  for (QLabel* tab : {window.i_car, window.i_my}) {
    QTest::mousePress(tab, mouse, Qt::NoModifier, tab->rect().center());
    // For the released-outside row, the release lands 5 px past the tab's right edge.
    QTest::mouseRelease(tab, mouse, Qt::NoModifier,
                        releasedOutside ? QPoint(tab->width() + 5, tab->height() / 2) : tab->rect().center());
  }
  // Gives any queued reaction to the clicks time to run before the checks.
  QTest::qWait(300);
  QVERIFY(!window.grid->isVisibleTo(&window));
  QVERIFY(opened.isEmpty());
}

void FleetShellTest::listTabShowsTheGridAgain() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  // Puts the shell into a page state: page tab images, grid hidden, browser shown, button bar
  // hidden and a search text set. One left click on the list tab must undo all of it.
  window.i_car->setPixmap(window.i_2->pixmap());
  window.i_my->setPixmap(window.i_3->pixmap());
  window.grid->hide();
  window.WebBrowser1->show();
  window.AdvPanel5->hide();
  window.txt_search->setText(QStringLiteral("浙A"));
  QTest::mouseClick(window.i_car, Qt::LeftButton);
  QVERIFY(window.txt_search->text().isEmpty());
  QVERIFY(window.grid->isVisible());
  QVERIFY(!window.WebBrowser1->isVisible());
  QVERIFY(window.AdvPanel5->isVisible());
  QCOMPARE(window.i_car->pixmap().toImage(), window.i_1->pixmap().toImage());
  QCOMPARE(window.i_my->pixmap().toImage(), window.i_4->pixmap().toImage());
  // Returning to the list must not reload it; the count stays at the one request made by show.
  QCOMPARE(fixture.proxy.firstPageCalls(), 1);
}

// Timer3Timer is called directly rather than waiting an hour. The first quiet tick only counts to
// 1; the second reloads the first page and resets the count to 0.
void FleetShellTest::idleReloadAfterTwoQuietTicks() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  window.Timer3Timer();
  QCOMPARE(window.idleCount, 1);
  QCOMPARE(fixture.proxy.firstPageCalls(), 1);
  window.Timer3Timer();
  QCOMPARE(window.idleCount, 0);
  QCOMPARE(fixture.proxy.firstPageCalls(), 2);
  QVERIFY(window.listLoaded);
  // Every two quiet ticks again.
  window.Timer3Timer();
  window.Timer3Timer();
  QCOMPARE(fixture.proxy.firstPageCalls(), 3);
  // The reloads show no message box.
  QVERIFY(fixture.watcher.shown().empty());
}

// Input to any window of the application counts as activity, as seen through the message hook. A
// key press or a mouse move resets idleCount, while other events do not.
void FleetShellTest::keyPressInAnotherWindowRestartsTheIdleCount() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  QWidget other;
  other.resize(200, 100);
  other.show();
  QVERIFY(QTest::qWaitForWindowExposed(&other));
  const auto quietTick = [&] { window.Timer3Timer(); };

  quietTick();
  QCOMPARE(window.idleCount, 1);
  // After one quiet tick the count is 1. The key press resets it to 0, so the next tick only
  // reaches 1 and no reload happens.
  QTest::keyPress(&other, Qt::Key_A);
  QCOMPARE(window.idleCount, 0);
  quietTick();
  QCOMPARE(fixture.proxy.firstPageCalls(), 1);
  // Two moves to different points, so the pointer really moves over the other window.
  QTest::mouseMove(other.windowHandle(), QPoint(50, 50));
  QTest::mouseMove(other.windowHandle(), QPoint(60, 55));
  QCOMPARE(window.idleCount, 0);
  quietTick();
  quietTick();
  QCOMPARE(fixture.proxy.firstPageCalls(), 2);
  // Other events are no activity.
  quietTick();
  QEvent update(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(&other, &update);
  QCOMPARE(window.idleCount, 1);
}

// Rows place the fleet window maximised, or normal at an offset, with 30 or 3 vehicles. Three
// vehicles leave the grid without a vertical scroll bar.
void FleetShellTest::adviceWindowOpensOnceAtTheGridsCorner_data() {
  QTest::addColumn<QRect>("place");   // the fleet window's place; empty: maximised as shown
  QTest::addColumn<int>("vehicles");  // the company's vehicles
  QTest::addColumn<bool>("verticalBar");
  QTest::newRow("maximised at the screen's corner") << QRect() << 30 << true;
  // A taskbar at the top or left, or a second monitor, puts the window elsewhere.
  QTest::newRow("away from the screen's corner") << QRect(160, 120, 780, 560) << 30 << true;
  QTest::newRow("away from the corner, no vertical scroll bar") << QRect(240, 70, 900, 640) << 3 << false;
}

void FleetShellTest::adviceWindowOpensOnceAtTheGridsCorner() {
  QFETCH(QRect, place);
  QFETCH(int, vehicles);
  QFETCH(bool, verticalBar);
  FleetFixture fixture;
  // Keeps only the given number of the fixture's demo vehicles, so the grid has fewer rows.
  if (vehicles < FleetFixture::kDemoVehicles) fixture.keepVehicles(vehicles);
  TFormMain& window = fixture.show();
  QVERIFY(window.Timer2->isActive());
  if (place.isEmpty()) {
    QTRY_COMPARE(window.geometry(), window.screen()->availableGeometry());
  } else {
    // A maximised window ignores setGeometry, so it is made normal first.
    window.showNormal();
    window.setGeometry(place);
    QTRY_COMPARE(window.geometry(), place);
  }
  // The grid lays out its scroll bars after the size change.
  QTRY_COMPARE(window.grid->verticalScrollBar()->isVisible(), verticalBar);
  // The widget list before the tick lets the new TFormSorry be told from any earlier one.
  const auto before = QApplication::topLevelWidgets();
  // The tick is called directly. It must stop Timer2 and open the advice as a window that is not
  // modal.
  window.Timer2Timer();
  QVERIFY(!window.Timer2->isActive());
  TFormSorry* advice = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* sorry = qobject_cast<TFormSorry*>(widget); sorry && !before.contains(widget)) advice = sorry;
  QVERIFY(advice != nullptr);
  QVERIFY(advice->isVisible());
  QVERIFY(!advice->isModal());
  // The grid's bottom-right corner on the screen (the frameless window's place on the screen
  // plus the grid's place in the window), less the fleet panel's place in the window: where a
  // fleet window at the screen's corner put it.
  const QPoint gridCorner = window.geometry().topLeft() + window.grid->mapTo(&window, QPoint(0, 0)) +
                            QPoint(window.grid->width(), window.grid->height()) -
                            window.AdvPanel3->mapTo(&window, QPoint(0, 0));
  const bool horizontal = window.grid->horizontalScrollBar()->isVisible();
  // With a vertical bar, the advice's right edge sits 9 px left of that corner, otherwise 8 px
  // right. Its bottom edge sits 43 px below the corner with a horizontal bar, otherwise 60 px.
  QCOMPARE(advice->pos(),
           gridCorner - QPoint(advice->width(), advice->height()) + QPoint(verticalBar ? -9 : 8, horizontal ? 43 : 60));
  QCOMPARE(advice->geometry().topLeft(), advice->pos());
  advice->close();
  // Reloads do not bring it back.
  QTest::mouseClick(window.btn_refresh, Qt::LeftButton);
  QVERIFY(!window.Timer2->isActive());
}

// The advice comes up without taking the keyboard from the fleet window, waits while another
// window the user works in is open, and Esc closes it.
void FleetShellTest::theAdviceWaitsForOpenWindowsAndLeavesTheKeyboard() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  window.activateWindow();
  window.grid->setFocus();
  QTRY_VERIFY(window.grid->hasFocus());
  // Returns the first visible TFormSorry, or null when none is shown.
  const auto adviceWindow = [] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* sorry = qobject_cast<TFormSorry*>(widget); sorry && sorry->isVisible()) return sorry;
    return static_cast<TFormSorry*>(nullptr);
  };
  // A window the user works in (here a frame like the editor's) is open: the advice waits.
  auto other = std::make_unique<QWidget>();
  other->setWindowTitle(QStringLiteral("车辆信息"));
  other->show();
  QVERIFY(QTest::qWaitForWindowExposed(other.get()));
  // While another window is open, the tick opens no advice and keeps Timer2 running so it tries
  // again later.
  window.Timer2Timer();
  QVERIFY(adviceWindow() == nullptr);
  QVERIFY(window.Timer2->isActive());
  other->close();
  window.activateWindow();
  window.grid->setFocus();
  // After the other window closes, the advice must appear within 5 s without this test calling
  // Timer2Timer again.
  QTRY_VERIFY_WITH_TIMEOUT(adviceWindow() != nullptr, 5000);
  TFormSorry* advice = adviceWindow();
  QVERIFY(!window.Timer2->isActive());
  // The keyboard stays where the user typed.
  QTest::qWait(200);
  // The offscreen platform activates every window it shows; a desktop's window manager
  // honours a window shown without activating (run under Xvfb with openbox to see it).
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    QVERIFY(window.grid->hasFocus());
    QVERIFY(QApplication::activeWindow() != advice);
  }
  // Esc closes it.
  QTest::keyClick(advice, Qt::Key_Escape);
  QTRY_VERIFY(!advice->isVisible());
}

// Rows 0 and −1 send no key. Instead they send a keyboard context-menu event, to the grid's
// viewport or to the grid itself.
void FleetShellTest::popupMenuOpensUnderTheCurrentRowByKey_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("opens");
  QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
  QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
  QTest::newRow("F10 alone") << int(Qt::Key_F10) << int(Qt::NoModifier) << false;
  // The window system's own request from the keyboard, which names the mouse's place.
  QTest::newRow("keyboard context-menu event to the viewport") << 0 << 0 << true;
  QTest::newRow("keyboard context-menu event to the grid") << -1 << 0 << true;
}

void FleetShellTest::popupMenuOpensUnderTheCurrentRowByKey() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, opens);
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  QVERIFY(window.grid->cells()->rowCount() > 3);
  window.grid->setFocus();
  window.grid->selectDataRow(3);
  const QRect row = window.grid->visualRect(window.grid->currentIndex());
  // Positive keys are typed into the grid; otherwise the context-menu event is built by hand.
  if (key > 0) {
    QTest::keyClick(window.grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  } else {
    QWidget* receiver = key == 0 ? window.grid->viewport() : static_cast<QWidget*>(window.grid);
    // The event names a point 40 px above the current row. The menu must still open under the row,
    // not at that point.
    const QPoint elsewhere(row.right() - 5, row.top() - 40);
    QContextMenuEvent request(QContextMenuEvent::Keyboard, elsewhere, receiver->mapToGlobal(elsewhere));
    QApplication::sendEvent(receiver, &request);
  }
  if (!opens) {
    QTest::qWait(100);
    QVERIFY(!window.PopupMenu1->isVisible());
    return;
  }
  QTRY_VERIFY(window.PopupMenu1->isVisible());
  // The menu's corner lies on the current row's lower edge, inside its first cell.
  const QPoint corner = window.grid->viewport()->mapFromGlobal(window.PopupMenu1->pos());
  QCOMPARE(corner.y(), row.bottom());
  QVERIFY2(corner.x() >= row.left() && corner.x() <= row.right(), qPrintable(QString::number(corner.x())));
  window.PopupMenu1->close();
}

// Over the browser place, right-button presses, releases and context-menu events are stopped
// before they reach a child page, while left clicks pass through. Over the grid, the right button
// is delivered.
void FleetShellTest::browserPlaceShowsNoContextMenu() {
  FleetFixture fixture;
  TFormMain& window = fixture.show();
  window.grid->hide();
  window.WebBrowser1->show();
  auto* page = new QWidget(window.WebBrowser1);
  page->resize(100, 100);
  page->show();
  // Records only mouse press, release and context-menu events, and returns false so it observes
  // without consuming anything.
  struct Counter : QObject {
    QList<QEvent::Type> seen;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
          event->type() == QEvent::ContextMenu)
        seen << event->type();
      return false;
    }
  } counter;
  page->installEventFilter(&counter);
  QTest::mouseClick(page, Qt::RightButton, {}, QPoint(10, 10));
  QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10), page->mapToGlobal(QPoint(10, 10)));
  QCoreApplication::sendEvent(page, &menu);
  QVERIFY2(counter.seen.isEmpty(), "right button and context menu reached the browser");
  QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(10, 10));
  QCOMPARE(counter.seen, (QList<QEvent::Type>{QEvent::MouseButtonPress, QEvent::MouseButtonRelease}));
  // Outside the browser the right button is delivered.
  counter.seen.clear();
  // The same filter on the grid's viewport shows the right button reaching it there.
  window.grid->show();
  window.grid->viewport()->installEventFilter(&counter);
  QTest::mouseClick(window.grid->viewport(), Qt::RightButton, {}, QPoint(10, 10));
  QVERIFY(counter.seen.contains(QEvent::MouseButtonPress));
}

// Adds enough vehicles to the demo set for 1000 rows in all. Holding page 2 keeps the download
// running, so the window is still busy when asked to exit.
void FleetShellTest::cancellingTheExitQuestionKeepsTheWindowAndTheDownload() {
  FleetFixture fixture(1000 - FleetFixture::kDemoVehicles);
  fixture.proxy.holdPage(2);
  TFormMain& window = fixture.show();
  QVERIFY(window.busy);
  // Sets the watcher's reply to the next question, so the exit question is answered without a real
  // dialog.
  fixture.watcher.answerNext(2);
  window.N2->trigger();
  QTRY_COMPARE(fixture.watcher.shown().size(), std::size_t(1));
  QCOMPARE(fixture.watcher.shown()[0].caption, QStringLiteral("退出提示"));
  QCOMPARE(fixture.watcher.shown()[0].text, QStringLiteral("确认要退出系统吗?"));
  QVERIFY(fixture.watcher.shown()[0].question);
  // Gives a close time to happen before checking that the window is still shown and the download
  // still busy.
  QTest::qWait(50);
  QVERIFY(window.isVisible());
  QVERIFY(window.busy);
  // Once released, the held page completes and all 1000 rows arrive, so the cancelled exit did not
  // stop the download.
  fixture.proxy.releaseHeldPages();
  QVERIFY(fixture.waitUntilIdle());
  QCOMPARE(window.grid->dataRows(), 1000);
  // Confirmed, the window closes and the log is released.
  CreateLogger();
  window.close();
  QTRY_VERIFY(!window.isVisible());
  QCOMPARE(fixture.watcher.shown().size(), std::size_t(2));
  QVERIFY(Logger == nullptr);
}

VANDREL_QTEST_MAIN(FleetShellTest)
#include "FleetShell_test.moc"
