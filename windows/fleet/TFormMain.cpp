#include "windows/fleet/TFormMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QScrollBar>

#include "Korvane/Session.h"
#include "shell/Forms.h"
#include "shell/TApplication.h"
#include "shell/TFormMsg.h"
#include "uLogger/uLogger.h"
#include "windows/auxiliary/TFormSorry.h"
#include "windows/fleet/CompanyPanels.h"

// The window's pictures are resources of a static library: they are registered explicitly.
static void RegisterFleetPictures() { Q_INIT_RESOURCE(fleet); }

namespace {

constexpr int kAdviceDelay = 10'000;
constexpr int kIdleTick = 3'600'000;
constexpr int kIdleTicksBeforeReload = 2;
// How often the advice, due while another window is open, looks again.
constexpr int kAdviceRetryMs = 1000;

}  // namespace

TFormMain::TFormMain(QWidget* parent)
    : TFormBase(parent),
      fleet_(std::make_unique<TFleetSession>()),
      busy(fleet_->busy),
      listLoaded(fleet_->listLoaded),
      downloadThread(fleet_->downloadThread),
      openLocates(fleet_->openLocates) {
  FleetSession = fleet_.get();
  FleetEdits = fleet_.get();
  static const bool registered = (RegisterFleetPictures(), true);
  (void)registered;
  setObjectName(QStringLiteral("FormMain"));
  setWindowTitle(QStringLiteral("KorvaneVandrel - 物流行业位置服务领导者"));
  resize(1259, 779);

  buildContent();
  buildPopupMenu();
  connectGrid();
  connectFleet();

  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(kAdviceDelay);
  connect(Timer2, &QTimer::timeout, this, &TFormMain::Timer2Timer);
  Timer3 = new QTimer(this);
  Timer3->setObjectName(QStringLiteral("Timer3"));
  Timer3->setInterval(kIdleTick);
  connect(Timer3, &QTimer::timeout, this, &TFormMain::Timer3Timer);
  ApplicationEvents1 = new TApplicationEvents(
      [this](QObject* receiver, QEvent* event) { return ApplicationEvents1Message(receiver, event); }, this);

  FormCreate();
}

TFormMain::~TFormMain() {
  // The application-wide hook calls into this window: it goes before the window's parts do.
  delete ApplicationEvents1;
  ApplicationEvents1 = nullptr;
  // Background requests still running are stopped and waited for before the window goes.
  stopDownload();
  stopOpenLocates();
  if (FleetSession == fleet_.get()) FleetSession = nullptr;
  if (FleetEdits == fleet_.get()) FleetEdits = nullptr;
}

void TFormMain::FormCreate() {
  TFormBase::FormCreate();
  hideBorders();
  compactTitleBar();
  showTabsAsCreated();
  // The window opens with the focus in the grid, so the arrow keys move through the fleet at
  // once; the tabs left of it are reached with Shift+Tab.
  grid->setFocus();
}

void TFormMain::showTabsAsCreated() {
  i_car->setPixmap(i_1->pixmap());
  i_my->setPixmap(i_4->pixmap());
}

bool TFormMain::membershipValid() const { return Korvane::MembershipValid(); }

std::string TFormMain::registerContactNumber() const { return Korvane::RegisterContactNumber(); }

void TFormMain::FormShow() {
  // A reload asked for while the show waits for its first page (by a timer during a failure
  // box, say) would run the show into itself: it is refused as during a download.
  if (showRunning) return;
  showRunning = true;
  const auto showEnded = qScopeGuard([this] { showRunning = false; });
  showMaximized();
  cb_sort->move(31, cb_sort->y());
  if (const auto company = Korvane::Company(); company && company->is_partner) N20->setVisible(false);
  applySettings();
  // Step 5 of the sequence, double buffering of the grid: every widget here draws into a
  // buffer of its own already.
  const std::shared_ptr<Korvane::TCars> page = loadFirstPage();
  setListPanels(*page);
  setCompanyPanels();
  applySettings();
  showSortCity();
  startDownload(*page);
  if (adviceDue) {
    Timer2->start();
    adviceDue = false;
  }
  if (!Timer3->isActive()) Timer3->start();
}

void TFormMain::setCompanyPanels() {
  const auto company = Korvane::Company();
  if (!company) return;
  statusBar->setText(4, QStringLiteral("公司:") + QString::fromStdString(company->company_name));
  statusBar->setText(5, QStringLiteral("帐号:") + QString::fromStdString(company->login_name));
  if (company->is_partner)
    statusBar->hidePanel(6);
  else
    statusBar->setText(6, QStringLiteral("积分:") + QString::number(company->rebate));
  statusBar->setText(7, fleet::MembershipText(QString::fromStdString(company->membership_use_deadline)));
  statusBar->setText(8, QStringLiteral("余额:") + fleet::GeneralNumber(company->account_balance));
  statusBar->setText(9, QStringLiteral("版本:") + versionText);
  const QString dealer = fleet::DealerLine(*company);
  if (!dealer.isEmpty()) statusBar->setText(10, dealer);
}

// ---- Timers and the message hook -----------------------------------------------------------

// Another window the user works in (the vehicle editor, a message box, a picker) is on screen.
bool TFormMain::otherWorkWindowShows() const {
  for (const QWidget* window : QApplication::topLevelWidgets())
    if (window != this && window->isVisible() && window->objectName() != QLatin1String("FormLogin")) return true;
  return false;
}

void TFormMain::Timer2Timer() {
  Timer2->stop();
  // The advice waits until the window the user works in has closed: it stays on top and would
  // cover it.
  if (otherWorkWindowShows()) {
    Timer2->start(kAdviceRetryMs);
    return;
  }
  auto* advice = new TFormSorry();
  advice->setAttribute(Qt::WA_DeleteOnClose);
  // It comes up without taking the keyboard from the window the user types in.
  advice->setAttribute(Qt::WA_ShowWithoutActivating);
  // The advice window is a window of its own: its place is a screen position, taken from the
  // grid's bottom-right corner on the screen wherever the fleet window stands. The offsets were
  // made for a fleet window at the screen's corner with the grid measured from its panel, so
  // the panel's place in the window is taken off again: the window sits just inside the grid.
  const QPoint corner = grid->mapToGlobal(QPoint(grid->width(), grid->height())) - AdvPanel3->mapTo(this, QPoint(0, 0));
  const int left = corner.x() - advice->width() + (grid->verticalScrollBar()->isVisible() ? -9 : 8);
  const int top = corner.y() - advice->height() + (grid->horizontalScrollBar()->isVisible() ? 43 : 60);
  advice->move(left, top);
  advice->show();
}

void TFormMain::Timer3Timer() {
  if (++idleCount < kIdleTicksBeforeReload) return;
  idleCount = 0;
  btn_refreshClick(Timer3);
}

bool TFormMain::ApplicationEvents1Message(QObject* receiver, QEvent* event) {
  const QEvent::Type type = event->type();
  if (idleCount != 0 && (type == QEvent::KeyPress || type == QEvent::MouseMove)) idleCount = 0;
  // The embedded browser shows no context menu of its own.
  auto* widget = qobject_cast<QWidget*>(receiver);
  if (widget == nullptr || (widget != WebBrowser1 && !WebBrowser1->isAncestorOf(widget))) return false;
  if (type == QEvent::ContextMenu) return true;
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)
    return static_cast<QMouseEvent*>(event)->button() == Qt::RightButton;
  return false;
}

// ---- Closing -------------------------------------------------------------------------------

bool TFormMain::FormCloseQuery() {
  return FormMsg->showConfirm(QStringLiteral("退出提示"), QStringLiteral("确认要退出系统吗?")) != mrCancel;
}

void TFormMain::showAfterSignIn(const QString& versionNumber) {
  const std::shared_ptr<Korvane::TCompany> company = Korvane::Company();
  if (company && !company->is_partner && !company->partner_identification.empty())
    Label_title->setText(QString::fromStdString(company->partner_identification) + QStringLiteral(" - ") +
                         Label_title->text());
  versionText = versionNumber;
  show();
}

void TFormMain::closeWithoutQuestion() {
  FormClose();
  QDialog::done(mrOk);
}

void TFormMain::FormClose() {
  // The background requests in flight are aborted; the logger goes only once no thread of
  // this window can write to it any more.
  fleet_->stopLocating();
  stopDownload();
  stopOpenLocates();
  FreeLogger();
  if (TApplication* application = TApplication::Instance()) application->Terminate();
}
