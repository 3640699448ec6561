/*
 * Builds the usage-advice window, a white panel holding one clickable banner picture, and runs its
 * reminders each time it shows. The constructor builds the widgets, then FormCreate lays them into
 * the frame. FormShow picks a banner. For a non-partner company it then reads both stored reminder
 * dates into membershipDue and rebateDue before the reminder methods consult them, and stores
 * today's date for each reminder whose turn it was. A click reaches Image1Click through the event
 * filter on the picture, since a QLabel has no click signal.
 */
#include "windows/auxiliary/TFormSorry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include "Korvane/AccountCalls.h"
#include "Korvane/CallLayer.h"
#include "Korvane/DateTime.h"
#include "Korvane/Session.h"
#include "shell/BrowserOpener.h"
#include "shell/Forms.h"
#include "shell/Panels.h"
#include "shell/TFormMsg.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"
#include "windows/auxiliary/ReminderDates.h"
#include "windows/auxiliary/ResourcePictures.h"
#include "shell/Accessibility.h"

namespace {

// The number of banner pictures, the resources banner_1 up to banner_3.
constexpr int kBanners = 3;
const QColor kPanelColour(Qt::white);

const QString kRemindCaption = QStringLiteral("提醒");
const QString kCongratulateCaption = QStringLiteral("恭喜");
const QString kTryTheNewVersion = QStringLiteral("体验新版");
const QString kUpgradeLine = QStringLiteral("升级新版客户端继续使用增值服务!");
const QString kDealerLine = QStringLiteral("或者咨询经销商以确保正常使用!");

// Rebate points after which a free locating package comes near, and at which it is reached.
constexpr int kRebateNear = 6000;
constexpr int kRebateReached = 10000;

constexpr const char* kMembershipKey = "membershipnotify";
constexpr const char* kRebateKey = "rebatenotify";

// A membership message: its first line, then the upgrade advice and, for a company with a
// dealer, the advice to ask the dealer.
QString MembershipText(const QString& firstLine, const Korvane::TCompany& company) {
  QString text = firstLine + QStringLiteral("\r\n\r\n") + kUpgradeLine;
  // The dealer line is added only when the company has a partner contact number. An empty one
  // leaves the text as the first line and the upgrade line alone.
  if (!company.partner_contact_number.empty()) text += QStringLiteral("\r\n") + kDealerLine;
  return text;
}

platform::LocalTime LocalNow() { return platform::ToLocalTime(Korvane::Now()); }

}  // namespace

TFormSorry::TFormSorry(QWidget* parent) : TFormBase(parent) {
  setObjectName(QStringLiteral("FormSorry"));
  setWindowTitle(QStringLiteral("使用建议"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setModal(false);
  resize(446, 418);
  buildContent();
  FormCreate();
}

void TFormSorry::buildContent() {
  Panel1 = NewPanel(this, "Panel1", kPanelColour);
  Image1 = new QLabel(Panel1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setCursor(Qt::PointingHandCursor);
  Image1->installEventFilter(this);
  accessibility::PresentAsButton(Image1, QStringLiteral("体验新版"));
  accessibility::OperateFromKeyboard(Image1);
  auto* layout = new QVBoxLayout(Panel1);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Image1);
}

void TFormSorry::FormCreate() {
  TFormBase::FormCreate();
  compactTitleBar();
  hideMinButton();
  placeContent(Panel1);
}

// ---- Showing -------------------------------------------------------------------------------

void TFormSorry::FormShow() {
  showBanner();
  const std::shared_ptr<Korvane::TCompany> company = Korvane::Company();
  // A missing company or a partner company sees only the banner: no reminder date is read or
  // written.
  if (!company || company->is_partner) return;
  // Must come before both reminders: otherwise membershipDue and rebateDue keep the values of the
  // previous showing, or false at the first.
  readReminderDates();
  const platform::LocalTime now = LocalNow();
  // A deadline that does not parse skips remindOfMembership, so membershipnotify keeps its stored
  // date.
  if (const auto deadline = Korvane::ParseDateTime(company->membership_use_deadline))
    remindOfMembership(*company, *deadline, now);
  // The date is stored whenever the turn is due, before the rebate is looked at. A due turn is
  // used up even when the rebate is too low for any message.
  if (rebateDue) {
    storeReminderDate("rebate");
    remindOfRebate(company->rebate);
  }
}

void TFormSorry::showBanner() {
  // The upper bound is exclusive: bounded(1, 4) gives 1, 2 or 3, naming banner_1 to banner_3.
  bannerNumber_ = QRandomGenerator::global()->bounded(1, kBanners + 1);
  Image1->setPixmap(
      LoadResourcePicture(QStringLiteral("banner_") + QString::number(bannerNumber_), QStringLiteral("jpgtype")));
}

void TFormSorry::remindOfMembership(const Korvane::TCompany& company, const platform::LocalTime& deadline,
                                    const platform::LocalTime& now) {
  // The first ten characters, which are the day part of a deadline written as a day followed by a
  // time.
  const QString day = QString::fromStdString(company.membership_use_deadline).left(10);
  // Not gated by membershipDue, so this message comes at every showing inside the last week.
  if (advice::MembershipEndsWithinAWeek(deadline, now))
    FormMsg->showInfo(kRemindCaption,
                      MembershipText(QStringLiteral("高级会员将于 ") + day + QStringLiteral(" 到期!"), company),
                      kTryTheNewVersion);
  // The date is stored on every due turn, whether or not the membership has ended yet.
  if (!membershipDue) return;
  storeReminderDate("member");
  if (advice::MembershipEnded(deadline, now))
    FormMsg->showInfo(kRemindCaption,
                      MembershipText(QStringLiteral("高级会员已于 ") + day + QStringLiteral(" 到期!"), company),
                      kTryTheNewVersion);
}

void TFormSorry::remindOfRebate(int rebate) {
  // The low bound is strict: 6000 gives nothing, 6001 to 9999 give the near message, and 10000 and
  // above give the reached one.
  if (rebate > kRebateNear && rebate < kRebateReached)
    FormMsg->showInfo(kCongratulateCaption,
                      QStringLiteral("您即将获得免费的定位包!\r\n\r\n赶紧多多登记车辆并开通定位吧!"),
                      QStringLiteral("马上行动"));
  else if (rebate >= kRebateReached)
    FormMsg->showInfo(kCongratulateCaption,
                      QStringLiteral("您已经获得免费的定位包!\r\n\r\n快把这个好消息告诉您的朋友们吧!"),
                      QStringLiteral("立即领取"));
}

// ---- Reminder dates ------------------------------------------------------------------------

void TFormSorry::readReminderDates() {
  const TIniFile ini(SettingsFilePath());
  const platform::LocalTime now = LocalNow();
  // A missing key reads as "0", which parseStoredDate turns into no date.
  membershipDue = advice::ReminderDue(parseStoredDate(ini.ReadString(kSectionKorvane, kMembershipKey, "0")), now);
  rebateDue = advice::ReminderDue(parseStoredDate(ini.ReadString(kSectionKorvane, kRebateKey, "0")), now);
}

void TFormSorry::storeReminderDate(const std::string& kind) {
  // Any kind other than "member" writes rebatenotify.
  TIniFile(SettingsFilePath()).WriteDate(kSectionKorvane, kind == "member" ? kMembershipKey : kRebateKey, LocalNow());
}

std::optional<platform::LocalTime> TFormSorry::parseStoredDate(const std::string& text) {
  return advice::ParseStoredDate(text, platform::DateSeparator());
}

// ---- The picture's click -------------------------------------------------------------------

void TFormSorry::Image1Click() { OpenInBrowser(Korvane::PortalUrl("", "")); }

void TFormSorry::keyPressEvent(QKeyEvent* event) {
  // close() takes the same path as the frame's close button. Accepting the event keeps it from the
  // base class.
  if (event->matches(QKeySequence::Cancel)) {
    event->accept();
    close();
    return;
  }
  TFormBase::keyPressEvent(event);
}

bool TFormSorry::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
    // A click is a left-button press and release inside the picture.
    const auto* release = static_cast<QMouseEvent*>(event);
    // A release outside the picture opens nothing, such as after dragging off it, and so does a
    // release of any other button.
    if (release->button() == Qt::LeftButton && Image1->rect().contains(release->position().toPoint())) Image1Click();
  }
  // The event is passed on in every case, so the filter never swallows it.
  return TFormBase::eventFilter(watched, event);
}
