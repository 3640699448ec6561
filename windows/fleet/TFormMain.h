// The fleet window: the client's main window after sign-in. It shows the signed-in company's
// whole fleet in its grid, loads it (the first page at once, the rest in the background),
// sorts, pages and deletes, and carries the menus and the status bar with the company's
// figures.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QSystemTrayIcon>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <vector>

#include "Korvane/FleetList.h"
#include "Korvane/TMYResult.h"
#include "shell/TFormBase.h"
#include "shell/TGlowButton.h"
#include "windows/fleet/TAyncOpenLocate.h"
#include "windows/fleet/TApplicationEvents.h"
#include "windows/fleet/TDownTread.h"
#include "windows/fleet/TFleetSession.h"
#include "windows/fleet/grid/TFleetGrid.h"
#include "windows/fleet/TFleetSearchPanel.h"
#include "windows/fleet/TSearchEdit.h"
#include "windows/fleet/TConsentNotice.h"
#include "windows/fleet/TLocateProgress.h"
#include "windows/fleet/TStatusPanels.h"

class TFormMain : public TFormBase {
  Q_OBJECT

  // The fleet the window shows. Declared first: the state names below refer into it.
  std::unique_ptr<TFleetSession> fleet_;

 public:
  static constexpr int kStatusPanels = 11;

  explicit TFormMain(QWidget* parent = nullptr);
  ~TFormMain() override;

  // The client version shown in the status bar; set by showAfterSignIn.
  QString versionText;

  // The fleet list, the grid's rows and the background requests, and their one writer.
  TFleetSession& fleetSession() const { return *fleet_; }

  // ---- Shared window state ------------------------------------------------------------
  // The fleet's state under the window's names.
  bool& busy;        // a vehicle-list download is running
  bool& listLoaded;  // the first page of the last load arrived
  std::unique_ptr<TDownTread>& downloadThread;
  std::vector<std::unique_ptr<TAyncOpenLocate>>& openLocates;  // requests still running
  bool adviceDue = true;                                       // the usage-advice window is still to be shown once
  std::array<int, fleet::kColumns> sortStates{};               // 0 unsorted, 1 ascending, 2 descending
  bool columnResized = false;
  int resizedColumn = -1;
  bool pickerFilled = false;  // a picker has just filled the search box (the search panel's)
  int idleCount = 0;          // idle-timer ticks since the last key press or mouse move
  int sortInUse = 1;          // the sort mode of the rows shown: the mode of the last load
  bool showRunning = false;   // the show sequence (and with it a load's first page) runs

  // ---- Controls -----------------------------------------------------------------------
  QWidget* Panel1;  // the content, in the frame's Panel_main
  QLabel* Image1;   // the menu band and its picture
  QWidget* AdvToolBar1;
  QMenuBar* MainMenu1;
  QWidget* AdvPanel1;  // left strip
  QWidget* AdvPanel2;  // right strip
  QWidget* AdvPanel3;  // fleet area
  QWidget* Panel4;     // tab strip
  QLabel* i_car;
  QLabel* i_my;
  QLabel* i_1;
  QLabel* i_2;
  QLabel* i_3;
  QLabel* i_4;
  TFleetGrid* grid;
  QWidget* WebBrowser1;
  QLabel* img_asc;
  QLabel* img_desc;
  TFleetSearchPanel* pan_Search;  // the search controls below are its own
  QComboBox* cb_search;
  TSearchEdit* txt_search;
  QLabel* lb_search;
  TGlowButton* AdvGlowButton2;  // "执行搜索"
  TGlowButton* AdvGlowButton1;  // "清除条件"
  QRadioButton* rb_search_and;
  QRadioButton* rb_search_or;
  QWidget* AdvPanel5;  // button bar
  QComboBox* cb_sort;
  TGlowButton* btn_first;
  TGlowButton* btn_pre;
  TGlowButton* btn_next;
  TGlowButton* btn_last;
  TGlowButton* btn_refresh;
  TGlowButton* btn_new;
  TGlowButton* btn_edit;
  TGlowButton* btn_locate;
  TGlowButton* btn_check;
  TGlowButton* btn_search;
  TConsentNotice* pan_notice;   // drivers' consent arrived, under the grid until read
  TLocateProgress* pan_locate;  // the progress of locating several vehicles, under the grid
  TStatusPanels* statusBar;
  QWidget* AdvPanel6;  // bottom strip

  QMenu* N1;
  QAction* N19;
  QAction* N18;
  QAction* N16;
  QAction* N17;
  QAction* N9;
  QAction* N2;
  QMenu* N10;
  QAction* N11;
  QAction* N12;
  QAction* N21;
  QAction* N20;
  QAction* N1111;
  QAction* N8;
  QAction* N23;
  QAction* N14;
  QAction* N15;

  QMenu* PopupMenu1;
  QAction* N7;
  QAction* N22;
  QAction* N5;
  QAction* N6;
  QAction* N13;
  QAction* N4;
  QAction* N3;
  QAction* N24;  // 导出列表, at the end of the pop-up menu
  QAction* N28;  // 停止等待回复, for a vehicle whose driver's consent is watched for
  QAction* N25;  // 导出列表, at the end of 系统设置

  QSystemTrayIcon* trayIcon = nullptr;  // made for the first tray message
  QTimer* Timer2;                       // usage advice, once
  QTimer* Timer3;                       // idle reload, hourly
  TApplicationEvents* ApplicationEvents1;

  // ---- Offered to other windows -------------------------------------------------------
  bool isFinished() const { return !busy; }
  void applySettings();
  // Fills grid row `row` (1 for the first data row) from the vehicle.
  void addCar(int row, const Korvane::CarPtr& car);
  // Refills the row of the vehicle with this plate number, or with an empty one puts the
  // vehicle into a new top row (into the blank row of an empty grid).
  void refreshData(const QString& plateNumber, const Korvane::CarPtr& car);
  bool isFiltered() const;
  // A company signed in through the login window: the title names its partner (for a company
  // that is not itself the partner), and the window shows with the client's version number.
  void showAfterSignIn(const QString& versionNumber);
  // Closes the window through its close handler without the exit question: the restart
  // after an update, which the user agreed to already.
  void closeWithoutQuestion();

  // ---- Show sequence and list load ----------------------------------------------------
  void FormShow() override;
  // The download stopped at the bound on the whole fleet; `kept` vehicles are in the list.
  void reportFleetBeyondBound(std::size_t kept);

  // ---- Locating -------------------------------------------------------------------------
  // The answer of an open-locate request, for the user; the fleet marks an opened vehicle.
  void openLocateFinished(Korvane::CarPtr car, int requestTimes, Korvane::TMYResult result);
  // Starts an open-locate request for the record; its answer comes to openLocateFinished.
  void startOpenLocate(const Korvane::CarPtr& car);

  // ---- Grid ---------------------------------------------------------------------------
  // The grid draws red the city the sort mode puts first (the company's city of sign-in, or its
  // seat for 实际所在城市优先).
  void showSortCity();
  // The header shows the arrow of the column the rows are sorted by.
  void showSortStates();
  void gridColumnSizing(int column);
  void gridMouseUp(Qt::MouseButton button, QPoint position);
  void gridMouseDown(Qt::MouseButton button, QPoint position);
  void gridDblClickCell(int column, int row);
  void Sortgrid(int column);
  void saveColWidth(int column, int width);
  void saveSortBy(int index);
  void saveLoginOptions();

  // The application-wide message hook: true marks a message handled.
  bool ApplicationEvents1Message(QObject* receiver, QEvent* event);

 public slots:
  // List and paging.
  void btn_refreshClick(QObject* sender = nullptr);
  void cb_sortSelect(int index);
  void btn_firstClick();
  void btn_preClick();
  void btn_nextClick();
  void btn_lastClick();
  void N3Click();
  // The vehicle of grid row `row` was deleted by the service: it leaves the fleet list, the
  // count and the grid.
  void removeDeletedVehicle(int row, const QString& plate);
  // Grid commands.
  void btn_newClick();
  void btn_editClick();
  // Menus; the web-page items open portal pages in the default browser.
  void N19Click();
  void N18Click();
  void N16Click();
  void N17Click();
  void N9Click();
  void N11Click();
  void N12Click();
  void N21Click();
  void N20Click();
  void N1111Click();
  void N8Click();
  void N23Click();
  void N14Click();
  void N15Click();
  // Tab strip.
  void i_carClick();
  void i_myClick();
  // Timers.
  void Timer2Timer();
  bool otherWorkWindowShows() const;
  void Timer3Timer();
  // Locating.
  void btn_locateClick();
  void N7Click();
  void N22Click();
  // Vehicle pages of the portal.
  void N6Click();
  void N13Click();
  // Export of the grid to a workbook or a CSV file.
  void exportListClick();
  // Search.
  void btn_searchClick();
  void AdvGlowButton2Click();
  void AdvGlowButton1Click();
  void txt_searchClick();
  void txt_searchExit();
  void txt_searchKeyUp(int key);
  void cb_searchSelect();

 protected:
  void FormCreate() override;
  bool FormCloseQuery() override;
  void FormClose() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  // The file the grid is exported to, from the save dialog; empty when the user cancels.
  virtual QString chooseExportFile();

  // Hands a vehicle to the vehicle editor: mode 1 new, 2 edit, 3 view.
  virtual void openCar(const QString& title, int mode, Korvane::CarPtr car);

 private:
  // Layout.
  void buildContent();
  QWidget* buildMenuBand();
  void buildMainMenu();
  void buildPopupMenu();
  QWidget* buildFleetArea();
  QWidget* buildTabStrip();
  QWidget* buildGridPlace();
  QWidget* buildSearchPanel();
  QWidget* buildButtonBar();
  void placeButtons();
  void connectGrid();

  // Show sequence steps.
  std::shared_ptr<Korvane::TCars> loadFirstPage();
  void setListPanels(const Korvane::TCars& page);
  void setCompanyPanels();
  void startDownload(const Korvane::TCars& page);
  // The status bar follows the fleet's counts and the balance.
  void connectFleet();
  void showListFailure(const Korvane::TMYResult& result);
  void showDeleteFailure(const Korvane::TMYResult& result);
  void showBusyNotice();
  bool clearSearch();
  bool reloadRefused() const;
  // Stops a running download and waits for its thread; what it fetched is not handed on.
  void stopDownload();
  // Aborts the open-locate requests still running and waits for them; none is handed on.
  void stopOpenLocates();
  // The locate-now steps after the charge question.
  void locateRow(const QString& plate);
  // Locating the selected rows' vehicles, after one question for all of them.
  void locateSelectedRows(const std::vector<int>& rows);
  void showLocateSummary(const fleet::TLocateSummary& summary);
  // Drivers consented: the notice line, and a tray message where the desktop has a tray.
  void showConsentNotice(const QStringList& plates);
  void N28Click();

  // The plate number of the selected data row; empty when there is none.
  QString selectedPlate() const;
  // The reminder that the command needs a valid membership, with its "体验新版" action.
  void showMembershipReminder();

  void restoreServiceOrder();
  void openPortalPage(const char* urlFor);
  // A vehicle page of the portal for the selected vehicle, with a valid membership only.
  void openVehiclePage(const QString& title, const char* urlFor);
  void showTabsAsCreated();
  bool membershipValid() const;
  std::string registerContactNumber() const;
};
