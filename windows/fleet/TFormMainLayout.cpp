// The fleet window's regions, top to bottom: menu band, the fleet area between two strips,
// the bottom strip. The fleet area holds the tab strip beside the grid, then the (hidden)
// search panel, the button bar and the status bar.
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPalette>
#include <QVBoxLayout>

#include "shell/Accessibility.h"
#include "shell/Colours.h"
#include "shell/Fonts.h"
#include "shell/Panels.h"
#include "shell/Pictures.h"
#include "windows/fleet/CompanyPanels.h"
#include "windows/fleet/TFormMain.h"
#include "windows/fleet/import/TVehicleImport.h"

namespace {

// Fixed sizes in pixels; the widgets built below take them through setFixedWidth, setFixedHeight
// or resize rather than from a layout.
constexpr int kMenuBandHeight = 34;
constexpr int kStripWidth = 11;
constexpr int kBottomStripHeight = 10;
constexpr int kTabStripWidth = 31;
// With kButtonHeight this sets the buttons' top in placeButtons: (33 - 21) / 2 = 6 px, so they sit
// centred in the fixed-height bar.
constexpr int kButtonBarHeight = 33;
constexpr int kStatusBandHeight = 26;
constexpr int kButtonHeight = 21;
constexpr int kButtonGap = 3;
constexpr int kButtonRightMargin = 8;
constexpr int kSortBoxLeft = 31;
constexpr int kSortBoxWidth = 138;
// Width held by status panel 10, which buildFleetArea fills with the default contact line.
constexpr int kDealerPanelWidth = 412;

// kStripColour paints the two side strips AdvPanel1 and AdvPanel2; kCream paints the bottom strip
// AdvPanel6.
const QColor kStripColour(210, 174, 149);
const QColor kCream(255, 251, 240);

// Shared by the main menu bar and the popup menu so both look alike; the bar and its items are
// transparent so the band picture behind the bar shows through.
const char* const kMenuStyle =
    "QMenuBar { background: transparent; color: #2B2B2B; }"
    "QMenuBar::item { padding: 5px 10px; background: transparent; }"
    "QMenuBar::item:selected { background: #F7C9A4; border-radius: 3px; }"
    "QMenu { background: #FBF8F4; border: 1px solid #C9A58B; }"
    "QMenu::item { padding: 4px 24px 4px 24px; }"
    "QMenu::item:selected { background: #F7C9A4; color: black; }";

// The label is resized to the pixmap's device-independent size, so on a high-DPI screen it matches
// the picture in logical pixels, not physical ones; the object name lets it be found by name.
QLabel* NewPicture(QWidget* parent, const char* name, const char* resource) {
  auto* picture = new QLabel(parent);
  picture->setObjectName(QString::fromLatin1(name));
  picture->setPixmap(LoadPicture(QString::fromLatin1(resource)));
  picture->resize(picture->pixmap().deviceIndependentSize().toSize());
  return picture;
}

// The action is parented to the owner window, not the menu, so Qt deletes it with the window; the
// caption is read as UTF-8 because the captions are Chinese literals that may carry & mnemonics.
QAction* NewAction(QWidget* owner, QMenu* menu, const char* name, const char* caption) {
  auto* action = new QAction(QString::fromUtf8(caption), owner);
  action->setObjectName(QString::fromLatin1(name));
  menu->addAction(action);
  return action;
}

// Like NewAction, but the action goes straight onto the bar as a top-level item that triggers on
// click, with no drop-down.
QAction* NewTopAction(QWidget* owner, QMenuBar* bar, const char* name, const char* caption) {
  auto* action = new QAction(QString::fromUtf8(caption), owner);
  action->setObjectName(QString::fromLatin1(name));
  bar->addAction(action);
  return action;
}

}  // namespace

// Panel1 must exist before buildMenuBand and buildFleetArea run, since both parent their widgets
// to it; the stretch factor 1 on the middle row and on the fleet area gives all spare room to the
// fleet area, while the strips and bands keep their fixed sizes.
void TFormMain::buildContent() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* column = new QVBoxLayout(Panel1);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(buildMenuBand());

  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  AdvPanel1 = NewPanel(Panel1, "AdvPanel1", kStripColour);
  AdvPanel1->setFixedWidth(kStripWidth);
  AdvPanel2 = NewPanel(Panel1, "AdvPanel2", kStripColour);
  AdvPanel2->setFixedWidth(kStripWidth);
  middle->addWidget(AdvPanel1);
  middle->addWidget(buildFleetArea(), 1);
  middle->addWidget(AdvPanel2);
  column->addLayout(middle, 1);

  AdvPanel6 = NewPanel(Panel1, "AdvPanel6", kCream);
  AdvPanel6->setFixedHeight(kBottomStripHeight);
  column->addWidget(AdvPanel6);
  placeContent(Panel1);
}

// AdvToolBar1 is a child of the scaled band picture with fixed geometry and is in no layout, so
// the menu stays at 8,7 whatever the band's width.
QWidget* TFormMain::buildMenuBand() {
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(QPixmap(QStringLiteral(":/menu_band.png")));
  Image1->setScaledContents(true);
  Image1->setFixedHeight(kMenuBandHeight);
  AdvToolBar1 = new QWidget(Image1);
  AdvToolBar1->setObjectName(QStringLiteral("AdvToolBar1"));
  AdvToolBar1->setGeometry(8, 7, 398, 29);
  MainMenu1 = new QMenuBar(AdvToolBar1);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  // Keeps the bar inside the window on platforms that would otherwise move it to a global menu
  // bar.
  MainMenu1->setNativeMenuBar(false);
  MainMenu1->setFont(SimSunFont(13));
  MainMenu1->setStyleSheet(QString::fromLatin1(kMenuStyle));
  MainMenu1->setGeometry(0, 0, 398, 27);
  // Needs MainMenu1, created just above.
  buildMainMenu();
  return Image1;
}

void TFormMain::buildMainMenu() {
  N1 = MainMenu1->addMenu(QStringLiteral("系统设置"));
  N1->setObjectName(QStringLiteral("N1"));
  N19 = NewAction(this, N1, "N19", "自动登录");
  N18 = NewAction(this, N1, "N18", "开机启动");
  // Checkable, so these two items show their on/off state with a check mark.
  N19->setCheckable(true);
  N18->setCheckable(true);
  N16 = NewAction(this, N1, "N16", "显示设置");
  N17 = NewAction(this, N1, "N17", "修改信息");
  N9 = NewAction(this, N1, "N9", "修改密码");
  // The vehicle import and the export, before the exit, which stays the last item.
  QAction* importVehicles = NewAction(this, N1, "N26", "导入车辆(&I)...");
  N25 = NewAction(this, N1, "N25", "导出列表(&X)...");
  N1->addSeparator();
  N2 = NewAction(this, N1, "N2", "退出系统");

  N10 = MainMenu1->addMenu(QStringLiteral("我的账户"));
  N10->setObjectName(QStringLiteral("N10"));
  N11 = NewAction(this, N10, "N11", "消费记录");
  N12 = NewAction(this, N10, "N12", "账户充值");
  N21 = NewAction(this, N10, "N21", "购买套餐");
  N20 = NewAction(this, N10, "N20", "积分兑换");

  // N1111 and N23 are created and connected like the others but hidden, so they take no room in
  // the bar.
  N1111 = NewTopAction(this, MainMenu1, "N1111", "找车运货");
  N1111->setVisible(false);
  N8 = NewTopAction(this, MainMenu1, "N8", "网上车库");
  N23 = NewTopAction(this, MainMenu1, "N23", "货运保险");
  N23->setVisible(false);
  N14 = NewTopAction(this, MainMenu1, "N14", "优惠活动");
  N15 = NewTopAction(this, MainMenu1, "N15", "联系客服");

  connect(N19, &QAction::triggered, this, &TFormMain::N19Click);
  connect(N18, &QAction::triggered, this, &TFormMain::N18Click);
  connect(N16, &QAction::triggered, this, &TFormMain::N16Click);
  connect(N17, &QAction::triggered, this, &TFormMain::N17Click);
  connect(N9, &QAction::triggered, this, &TFormMain::N9Click);
  // Exit reuses the handler of the window's close picture.
  connect(N2, &QAction::triggered, this, &TFormMain::Img_closeClick);
  connect(N25, &QAction::triggered, this, &TFormMain::exportListClick);
  // Each trigger builds a temporary TVehicleImport bound to this window, which is destroyed when
  // run() returns.
  connect(importVehicles, &QAction::triggered, this, [this] { TVehicleImport(*this).run(); });
  connect(N11, &QAction::triggered, this, &TFormMain::N11Click);
  connect(N12, &QAction::triggered, this, &TFormMain::N12Click);
  connect(N21, &QAction::triggered, this, &TFormMain::N21Click);
  connect(N20, &QAction::triggered, this, &TFormMain::N20Click);
  connect(N1111, &QAction::triggered, this, &TFormMain::N1111Click);
  connect(N8, &QAction::triggered, this, &TFormMain::N8Click);
  connect(N23, &QAction::triggered, this, &TFormMain::N23Click);
  connect(N14, &QAction::triggered, this, &TFormMain::N14Click);
  connect(N15, &QAction::triggered, this, &TFormMain::N15Click);
}

// The grid's context menu; connectGrid opens it at the right-click position.
void TFormMain::buildPopupMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu1->setFont(SimSunFont(12));
  PopupMenu1->setStyleSheet(QString::fromLatin1(kMenuStyle));
  N7 = NewAction(this, PopupMenu1, "N7", "开通定位(&O)");
  N22 = NewAction(this, PopupMenu1, "N22", "刷新状态(&R)");
  N28 = NewAction(this, PopupMenu1, "N28", "停止等待回复(&W)");
  N5 = NewAction(this, PopupMenu1, "N5", "立即定位(&L)");
  N6 = NewAction(this, PopupMenu1, "N6", "历史轨迹(&H)");
  N13 = NewAction(this, PopupMenu1, "N13", "证件核查(&C)");
  N4 = NewAction(this, PopupMenu1, "N4", "修改车辆(&E)");
  N3 = NewAction(this, PopupMenu1, "N3", "删除车辆(&D)");
  PopupMenu1->addSeparator();
  N24 = NewAction(this, PopupMenu1, "N24", "导出列表(&X)...");
  connect(N7, &QAction::triggered, this, &TFormMain::N7Click);
  connect(N22, &QAction::triggered, this, &TFormMain::N22Click);
  connect(N28, &QAction::triggered, this, &TFormMain::N28Click);
  // Only a vehicle whose driver's reply is watched for can stop being watched.
  connect(PopupMenu1, &QMenu::aboutToShow, this, [this] {
    const TConsentWatch* watch = fleet_->consentWatch();
    // Evaluated each time the menu opens, so the item follows the current selection; with no
    // consent watch the item is hidden.
    N28->setVisible(watch != nullptr && watch->isWatched(selectedPlate()));
  });
  // Locate now and edit share the button bar's handlers, so the menu and the buttons act alike.
  connect(N5, &QAction::triggered, this, &TFormMain::btn_locateClick);
  connect(N6, &QAction::triggered, this, &TFormMain::N6Click);
  connect(N13, &QAction::triggered, this, &TFormMain::N13Click);
  connect(N4, &QAction::triggered, this, &TFormMain::btn_editClick);
  connect(N3, &QAction::triggered, this, &TFormMain::N3Click);
  // The popup's export and the main menu's export use the same handler.
  connect(N24, &QAction::triggered, this, &TFormMain::exportListClick);
  // The import entry is added last, below the separator; no member keeps its pointer, only this
  // connection refers to it.
  connect(NewAction(this, PopupMenu1, "N27", "导入车辆(&I)..."), &QAction::triggered, this,
          [this] { TVehicleImport(*this).run(); });
}

// buildGridPlace must run before buildSearchPanel, which reads grid->cells(); only the
// tab-and-grid row stretches, and every row below it keeps its own height.
QWidget* TFormMain::buildFleetArea() {
  AdvPanel3 = NewPanel(Panel1, "AdvPanel3", kWindowColour);
  auto* rows = new QVBoxLayout(AdvPanel3);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  auto* top = new QHBoxLayout;
  top->setSpacing(0);
  top->addWidget(buildTabStrip());
  top->addWidget(buildGridPlace(), 1);
  rows->addLayout(top, 1);
  rows->addWidget(buildSearchPanel());
  pan_notice = new TConsentNotice(AdvPanel3);
  rows->addWidget(pan_notice);
  pan_locate = new TLocateProgress(AdvPanel3);
  rows->addWidget(pan_locate);
  rows->addWidget(buildButtonBar());

  statusBar = new TStatusPanels(kStatusPanels, AdvPanel3);
  statusBar->setObjectName(QStringLiteral("statusBar"));
  statusBar->setFixedHeight(kStatusBandHeight);
  // Only panel 10 gets a fixed width; panels 0 to 3 and 8 are filled later from the list and the
  // fleet's signals.
  statusBar->setFixedPanelWidth(10, kDealerPanelWidth);
  statusBar->setText(10, fleet::DefaultContactLine());
  rows->addWidget(statusBar);
  return AdvPanel3;
}

// Only i_car and i_my are shown, placed at fixed positions (y 40 and 126) in the fixed-width
// strip; being labels, they are presented as buttons, made keyboard-operable, and take their
// clicks through eventFilter.
QWidget* TFormMain::buildTabStrip() {
  Panel4 = NewPanel(AdvPanel3, "Panel4", kWindowColour);
  Panel4->setFixedWidth(kTabStripWidth);
  i_car = NewPicture(Panel4, "i_car", ":/tab_list_active.png");
  i_car->move(1, 40);
  i_car->setToolTip(QStringLiteral("车辆列表"));
  i_my = NewPicture(Panel4, "i_my", ":/tab_new_inactive.png");
  i_my->move(1, 126);
  i_my->setToolTip(QStringLiteral("体验新版"));
  accessibility::PresentAsButton(i_car, QStringLiteral("车辆列表"));
  accessibility::PresentAsButton(i_my, QStringLiteral("体验新版"));
  accessibility::OperateFromKeyboard(i_car);
  accessibility::OperateFromKeyboard(i_my);
  for (QLabel* tab : {i_car, i_my}) {
    tab->setCursor(Qt::PointingHandCursor);
    tab->installEventFilter(this);
  }
  // i_1 to i_4 stay hidden; their pixmaps hold the active and inactive looks of the two tabs.
  i_1 = NewPicture(Panel4, "i_1", ":/tab_list_active.png");
  i_2 = NewPicture(Panel4, "i_2", ":/tab_list_inactive.png");
  i_3 = NewPicture(Panel4, "i_3", ":/tab_new_active.png");
  i_4 = NewPicture(Panel4, "i_4", ":/tab_new_inactive.png");
  for (QLabel* hidden : {i_1, i_2, i_3, i_4}) hidden->hide();
  return Panel4;
}

// The grid fills the place; the sort arrow pictures are hidden here and their pixmaps are handed
// to the grid header in connectGrid, which must therefore run after this.
QWidget* TFormMain::buildGridPlace() {
  auto* place = new QWidget(AdvPanel3);
  place->setObjectName(QStringLiteral("gridPlace"));
  auto* layout = new QVBoxLayout(place);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  grid = new TFleetGrid(place);
  layout->addWidget(grid);
  // The window's own embedded browser place: kept hidden, no page is ever shown in it.
  WebBrowser1 = new QWidget(place);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  WebBrowser1->hide();
  layout->addWidget(WebBrowser1);
  img_asc = NewPicture(place, "img_asc", ":/sort_asc.png");
  img_desc = NewPicture(place, "img_desc", ":/sort_desc.png");
  img_asc->hide();
  img_desc->hide();
  return place;
}

// The search panel's controls keep their designed distance from the panel's right edge: they
// sit in a place of their designed size at the panel's right end.
QWidget* TFormMain::buildSearchPanel() {
  // The panel works on the grid's cell store, so the grid must already exist.
  pan_Search = new TFleetSearchPanel(*grid->cells(), pickerFilled, AdvPanel3);
  // Asked by the panel before it searches: while busy it shows the busy notice and returns true to
  // refuse; otherwise it returns false.
  pan_Search->searchRefused = [this] {
    if (busy) showBusyNotice();
    return busy;
  };
  // The window keeps aliases to the panel's controls so its other code can use them as its own
  // members; the panel stays their parent.
  cb_search = pan_Search->cb_search;
  txt_search = pan_Search->txt_search;
  lb_search = pan_Search->lb_search;
  AdvGlowButton2 = pan_Search->AdvGlowButton2;
  AdvGlowButton1 = pan_Search->AdvGlowButton1;
  rb_search_and = pan_Search->rb_search_and;
  rb_search_or = pan_Search->rb_search_or;
  return pan_Search;
}

QWidget* TFormMain::buildButtonBar() {
  AdvPanel5 = NewPanel(AdvPanel3, "AdvPanel5", kWindowColour);
  AdvPanel5->setFixedHeight(kButtonBarHeight);
  cb_sort = new QComboBox(AdvPanel5);
  cb_sort->setObjectName(QStringLiteral("cb_sort"));
  cb_sort->setFont(SimSunFont(14));
  cb_sort->addItems(
      {QStringLiteral("最近使用车辆优先"), QStringLiteral("当前登录城市优先"), QStringLiteral("实际所在城市优先")});
  // Index 1 is chosen before the connection below is made.
  cb_sort->setCurrentIndex(1);
  cb_sort->setGeometry(kSortBoxLeft, 5, kSortBoxWidth, 23);
  // activated fires only on a user's choice, not on setCurrentIndex, so cb_sortSelect restoring
  // the old index does not call itself again.
  connect(cb_sort, &QComboBox::activated, this, &TFormMain::cb_sortSelect);

  // button is a reference to the member pointer, so the loop assigns each member directly; the
  // table lists the buttons in the same left-to-right order as placeButtons.
  struct ButtonDesign {
    TGlowButton*& button;
    const char* name;
    const char* caption;
    int width;
  };
  const ButtonDesign buttons[] = {
      {btn_first, "btn_first", "首页", 49},         {btn_pre, "btn_pre", "上一页", 49},
      {btn_next, "btn_next", "下一页", 49},         {btn_last, "btn_last", "末页", 49},
      {btn_refresh, "btn_refresh", "刷新列表", 70}, {btn_new, "btn_new", "新增车辆", 70},
      {btn_edit, "btn_edit", "修改车辆", 70},       {btn_locate, "btn_locate", "车辆定位", 70},
      {btn_check, "btn_check", "证件核查", 70},     {btn_search, "btn_search", "车辆搜索", 70},
  };
  for (const ButtonDesign& design : buttons) {
    // Only the size is set here; placeButtons sets the position on each resize of the bar.
    design.button = new TGlowButton(QString::fromUtf8(design.caption), AdvPanel5);
    design.button->setObjectName(QString::fromLatin1(design.name));
    design.button->resize(design.width, kButtonHeight);
    // Keeps the button from becoming the default button when it takes focus.
    design.button->setAutoDefault(false);
  }
  connect(btn_first, &QPushButton::clicked, this, &TFormMain::btn_firstClick);
  connect(btn_pre, &QPushButton::clicked, this, &TFormMain::btn_preClick);
  connect(btn_next, &QPushButton::clicked, this, &TFormMain::btn_nextClick);
  connect(btn_last, &QPushButton::clicked, this, &TFormMain::btn_lastClick);
  // The refresh button passes itself as sender; btn_refreshClick shows its success box for any
  // sender other than Timer3.
  connect(btn_refresh, &QPushButton::clicked, this, [this] { btn_refreshClick(btn_refresh); });
  connect(btn_new, &QPushButton::clicked, this, &TFormMain::btn_newClick);
  connect(btn_edit, &QPushButton::clicked, this, &TFormMain::btn_editClick);
  connect(btn_locate, &QPushButton::clicked, this, &TFormMain::btn_locateClick);
  // The check button shares the popup's N13Click.
  connect(btn_check, &QPushButton::clicked, this, &TFormMain::N13Click);
  connect(btn_search, &QPushButton::clicked, this, &TFormMain::btn_searchClick);
  // Resize events of the bar reach eventFilter, which places the buttons again.
  AdvPanel5->installEventFilter(this);
  return AdvPanel5;
}

// The buttons are anchored to the button bar's right edge, in their order from the left.
void TFormMain::placeButtons() {
  TGlowButton* const order[] = {btn_first, btn_pre,  btn_next,   btn_last,  btn_refresh,
                                btn_new,   btn_edit, btn_locate, btn_check, btn_search};
  // Walks from the last button leftwards: with a bar 800 px wide, btn_search spans 722 to 792,
  // btn_check ends 3 px before it at 719, and so on until btn_first; the top is 6 for every
  // button.
  int right = AdvPanel5->width() - kButtonRightMargin;
  const int top = (kButtonBarHeight - kButtonHeight) / 2;
  for (auto it = std::rbegin(order); it != std::rend(order); ++it) {
    TGlowButton* button = *it;
    right -= button->width();
    button->move(right, top);
    right -= kButtonGap;
  }
}

void TFormMain::connectGrid() {
  // The header's sort arrows take the pixmaps of the hidden pictures made in buildGridPlace.
  grid->header()->setSortArrows(img_asc->pixmap(), img_desc->pixmap());
  // The city the sort mode puts first is drawn red in the positions.
  connect(cb_sort, &QComboBox::currentIndexChanged, this, &TFormMain::showSortCity);
  connect(grid, &TFleetGrid::columnSizing, this, &TFormMain::gridColumnSizing);
  connect(grid, &TFleetGrid::mouseReleased, this, &TFormMain::gridMouseUp);
  connect(grid, &TFleetGrid::mousePressed, this, &TFormMain::gridMouseDown);
  connect(grid, &TFleetGrid::cellDoubleClicked, this, &TFormMain::gridDblClickCell);
  // The position is mapped from the grid's viewport to global coordinates, so the popup opens at
  // the cursor.
  connect(grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& position) { PopupMenu1->popup(grid->viewport()->mapToGlobal(position)); });
}

// Button bar resizes and left releases on the two tabs are handled here, and every event then
// still goes to TFormBase::eventFilter, so none is swallowed.
bool TFormMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == AdvPanel5 && event->type() == QEvent::Resize) placeButtons();
  if (event->type() == QEvent::MouseButtonRelease && (watched == i_car || watched == i_my)) {
    // A tab counts only a left-button click that ends inside it.
    const auto* release = static_cast<QMouseEvent*>(event);
    const auto* tab = static_cast<QWidget*>(watched);
    // The release position is in the tab's own coordinates: a press inside that is released
    // outside does nothing, as with a push button.
    if (release->button() == Qt::LeftButton && tab->rect().contains(release->position().toPoint())) {
      if (watched == i_car) i_carClick();
      if (watched == i_my) i_myClick();
    }
  }
  return TFormBase::eventFilter(watched, event);
}
