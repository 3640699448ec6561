// The usage-advice window with a fixed clock and its own settings file: the frame, the banner
// picked from three resources, the click on it, and the reminders at an opening (partner,
// membership ending and ended, the dealer line, the rebate points, the stored reminder dates in
// either form, an unreadable deadline) with the portal pages their buttons open.
#include <QApplication>
#include <QTest>
#include <QWindow>

#include <memory>
#include <set>
#include <string>

#include "BoxAnswers.h"
#include "Korvane/AccountCalls.h"
#include "Korvane/CallLayer.h"
#include "Korvane/Deployment.h"
#include "Korvane/Session.h"
#include "QtTestMain.h"
#include "shell/BrowserOpener.h"
#include "platform/platform.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"
#include "windows/auxiliary/ResourcePictures.h"
#include "windows/auxiliary/TFormSorry.h"

namespace {

// The fixed "now" of every test: 2024-05-20 10:00:00 local time.
const platform::LocalTime kNow{2024, 5, 20, 10, 0, 0};
// Setting this as the company's contact number is what adds the dealer line to the membership
// reminders, as the With- and WithoutDealer texts below differ by that line.
const char* const kDealerPhone = "0571-86610000";

// Today's date as the window stores it: the user's short date format.
QString Today() { return QString::fromStdString(platform::FormatShortDate(kNow)); }

// A stored KORVANE key; "" when missing.
QString Stored(const char* key) {
  // The empty default makes a missing key compare equal to a row's "" expectation.
  return QString::fromStdString(TIniFile(SettingsFilePath()).ReadString(kSectionKorvane, key, ""));
}

void Store(const char* key, const QString& value) {
  // An empty value writes nothing, so a row's "" starts with the key missing instead of stored
  // empty.
  if (!value.isEmpty()) TIniFile(SettingsFilePath()).WriteString(kSectionKorvane, key, value.toStdString());
}

// A box as "caption|button|text".
QString Box(const ShownBox& box) { return box.caption + QLatin1Char('|') + box.button + QLatin1Char('|') + box.text; }

// Keeps the boxes in the order BoxAnswers recorded them, so a comparison checks both text and
// order.
QStringList Boxes(const BoxAnswers& answers) {
  QStringList boxes;
  for (const ShownBox& box : answers.boxes()) boxes << Box(box);
  return boxes;
}

// The session of an ordinary company; the tests change what they need.
Korvane::TCompany& NewCompany() {
  // The company is handed to the session through SetCompany; the returned reference stays usable
  // while the session holds it, that is until the next SetCompany.
  auto company = std::make_shared<Korvane::TCompany>();
  company->token = "t0k";
  company->company_name = "杭州远通物流有限公司";
  // One year after kNow, far outside the seven days before the deadline, so by default no
  // membership reminder comes.
  company->membership_use_deadline = "2025-05-20 00:00:00";
  Korvane::SetCompany(company);
  return *company;
}

// Records the window's look at the moment each message box comes up: whether the advice
// window is on screen yet.
class BoxMoments : public QObject {
 public:
  // The filter sits on the global box installed in initTestCase, so this object must live between
  // that setup and cleanupTestCase; the destructor takes the filter off again so later boxes are
  // not recorded into a dead object.
  BoxMoments(TFormSorry& advice) : advice_(advice) { FormMsg->installEventFilter(this); }
  ~BoxMoments() override { FormMsg->removeEventFilter(this); }
  QList<bool> adviceOnScreen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // On every Show of the box, records whether the advice window's native window is visible at
    // that moment; returning false lets the event go on as usual.
    if (watched == FormMsg && event->type() == QEvent::Show)
      adviceOnScreen << (advice_.windowHandle() != nullptr && advice_.windowHandle()->isVisible());
    return false;
  }

 private:
  TFormSorry& advice_;
};

// The ending texts carry the deadline three days after kNow, the ended texts the day before it;
// each dealer variant adds one closing line.
const QString kEndingWithDealer = QStringLiteral(
    "提醒|体验新版|高级会员将于 2024-05-23 到期!\r\n\r\n升级新版客户端继续使用增值服务!\r\n"
    "或者咨询经销商以确保正常使用!");
const QString kEndingWithoutDealer =
    QStringLiteral("提醒|体验新版|高级会员将于 2024-05-23 到期!\r\n\r\n升级新版客户端继续使用增值服务!");
const QString kEndedWithDealer = QStringLiteral(
    "提醒|体验新版|高级会员已于 2024-05-19 到期!\r\n\r\n升级新版客户端继续使用增值服务!\r\n"
    "或者咨询经销商以确保正常使用!");
const QString kEndedWithoutDealer =
    QStringLiteral("提醒|体验新版|高级会员已于 2024-05-19 到期!\r\n\r\n升级新版客户端继续使用增值服务!");
// The near text comes for rebates from 6001 to 9999, the reached text from 10000 on, as the rows
// of remindersAtAnOpening show.
const QString kRebateNear =
    QStringLiteral("恭喜|马上行动|您即将获得免费的定位包!\r\n\r\n赶紧多多登记车辆并开通定位吧!");
const QString kRebateReached =
    QStringLiteral("恭喜|立即领取|您已经获得免费的定位包!\r\n\r\n快把这个好消息告诉您的朋友们吧!");

}  // namespace

// The tests share one message box, the portal base URL, a browser opener that records addresses
// into opened_ and a clock that reads now_; initTestCase installs these, cleanupTestCase removes
// them, and init resets the settings file, opened_, now_ and the company before every test
// function.
class TFormSorryTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void cleanupTestCase();
  void init();
  void windowIsACompactModelessFrameOnTop();
  void aBannerOfTheThreeIsShownAtRandom();
  void resourcesAreFoundWithoutRegardToCase_data();
  void resourcesAreFoundWithoutRegardToCase();
  void aLeftClickOnThePictureOpensThePortal_data();
  void aLeftClickOnThePictureOpensThePortal();
  void remindersAtAnOpening_data();
  void remindersAtAnOpening();
  void remindersComeBeforeTheWindow();
  void endingComesAtEveryOpeningTheOthersOnceInSevenDays();

 private:
  // Opens a new advice window the way the fleet window does and waits until its showing is
  // over (the reminders answered).
  std::unique_ptr<TFormSorry> open();

  // Owns the box whose address is put into the global FormMsg; it lives as long as the test
  // object.
  std::unique_ptr<TFormMsg> box_;
  // The addresses given to the browser opener, in order, in place of a browser opening them.
  QStringList opened_;
  // What the installed clock returns; a test may move it, and init puts it back to kNow.
  platform::LocalTime now_ = kNow;
};

void TFormSorryTest::initTestCase() {
  box_ = std::make_unique<TFormMsg>();
  FormMsg = box_.get();
  Korvane::SetPortalBaseUrl("http://portal.test");
  SetBrowserOpener([this](const std::string& address) { opened_ << QString::fromStdString(address); });
  // The clock reads now_ at each call, so a test that moves now_ changes the time of the next
  // opening at once.
  Korvane::SetClock([this] { return platform::FromLocalTime(now_); });
}

void TFormSorryTest::cleanupTestCase() {
  // Each hook is reset before FormMsg is cleared, leaving no global pointing at the box that goes
  // with the test object.
  Korvane::SetClock({});
  SetBrowserOpener({});
  Korvane::SetCompany(nullptr);
  FormMsg = nullptr;
}

void TFormSorryTest::init() {
  // Without the file every test starts as a first use, with no stored reminder dates.
  std::filesystem::remove(SettingsFilePath());
  opened_.clear();
  now_ = kNow;
  NewCompany();
}

std::unique_ptr<TFormSorry> TFormSorryTest::open() {
  auto advice = std::make_unique<TFormSorry>();
  // By the time show() returns the reminder boxes have come and been answered, as
  // remindersComeBeforeTheWindow checks, so the caller's BoxAnswers already holds them.
  advice->show();
  return advice;
}

// ---- Frame and picture ---------------------------------------------------------------------

void TFormSorryTest::windowIsACompactModelessFrameOnTop() {
  // A partner gets no reminders, so the window opens without any box.
  Korvane::Company()->is_partner = true;
  const auto advice = open();
  QCOMPARE(advice->windowTitle(), QStringLiteral("使用建议"));
  QCOMPARE(advice->Label_title->text(), QStringLiteral("使用建议"));
  QCOMPARE(advice->size(), QSize(446, 418));
  QVERIFY(advice->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  QVERIFY(!advice->isModal());
  QVERIFY(advice->isVisible());
  QCOMPARE(advice->Panel_top->height(), 29);
  QVERIFY(advice->Img_min->isHidden());
  QCOMPARE(advice->Panel1->parentWidget(), advice->Panel_main);
  QCOMPARE(advice->Image1->parentWidget(), advice->Panel1);
  // The picture fills its panel exactly.
  QCOMPARE(advice->Image1->geometry(), advice->Panel1->rect());
  QCOMPARE(advice->Image1->cursor().shape(), Qt::PointingHandCursor);
  // The whole banner fits the window.
  QVERIFY(advice->Panel1->width() >= 430 && advice->Panel1->height() >= 380);
}

void TFormSorryTest::aBannerOfTheThreeIsShownAtRandom() {
  Korvane::Company()->is_partner = true;
  QList<QImage> banners;
  for (int n = 1; n <= 3; ++n) {
    // Every banner is 430 by 380, which is why Panel1 must be at least that large.
    const QImage banner = LoadResourcePicture(QStringLiteral("BANNER_%1").arg(n), QStringLiteral("JPGTYPE")).toImage();
    QCOMPARE(banner.size(), QSize(430, 380));
    banners << banner;
  }
  // The three must differ, or the comparison below could not tell which banner was shown.
  QVERIFY(banners[0] != banners[1] && banners[1] != banners[2] && banners[0] != banners[2]);
  std::set<int> seen;
  // Each of 60 openings misses a given banner with 2/3: all three show but for a chance of
  // less than 1e-10.
  for (int i = 0; i < 60; ++i) {
    const auto advice = open();
    const int n = advice->bannerNumber();
    QVERIFY(n >= 1 && n <= 3);
    // bannerNumber counts from 1, hence the index n - 1.
    QCOMPARE(advice->Image1->pixmap().toImage(), banners[n - 1]);
    seen.insert(n);
  }
  QCOMPARE(seen, (std::set<int>{1, 2, 3}));
}

void TFormSorryTest::resourcesAreFoundWithoutRegardToCase_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("type");
  QTest::addColumn<bool>("found");
  // The window asks in lower case while the resources are stored in upper case; a fourth number or
  // another type finds nothing.
  QTest::newRow("as the window asks") << "banner_2"
                                      << "jpgtype" << true;
  QTest::newRow("as stored") << "BANNER_2"
                             << "JPGTYPE" << true;
  QTest::newRow("mixed") << "Banner_2"
                         << "JpgType" << true;
  QTest::newRow("no fourth banner") << "banner_4"
                                    << "jpgtype" << false;
  QTest::newRow("another type") << "banner_2"
                                << "png" << false;
}

void TFormSorryTest::resourcesAreFoundWithoutRegardToCase() {
  QFETCH(QString, name);
  QFETCH(QString, type);
  QFETCH(bool, found);
  const QPixmap picture = LoadResourcePicture(name, type);
  QCOMPARE(!picture.isNull(), found);
  // A found picture must be the very banner the stored name gives, not just any picture.
  if (found) QCOMPARE(picture.toImage(), LoadResourcePicture("BANNER_2", "JPGTYPE").toImage());
}

void TFormSorryTest::aLeftClickOnThePictureOpensThePortal_data() {
  QTest::addColumn<int>("button");
  QTest::addColumn<bool>("releasedOutside");
  QTest::addColumn<bool>("opens");
  QTest::newRow("left click") << int(Qt::LeftButton) << false << true;
  QTest::newRow("right click") << int(Qt::RightButton) << false << false;
  // The release at (-20, -20) lies outside the picture, so press and release make no click.
  QTest::newRow("left button released outside") << int(Qt::LeftButton) << true << false;
}

void TFormSorryTest::aLeftClickOnThePictureOpensThePortal() {
  QFETCH(int, button);
  QFETCH(bool, releasedOutside);
  QFETCH(bool, opens);
  Korvane::Company()->is_partner = true;
  const auto advice = open();
  // Waits until the window can take mouse input before pressing on it.
  QTRY_VERIFY(advice->isActiveWindow() || advice->windowHandle()->isExposed());
  const QPoint inside = advice->Image1->rect().center();
  QTest::mousePress(advice->Image1, Qt::MouseButton(button), {}, inside);
  QTest::mouseRelease(advice->Image1, Qt::MouseButton(button), {}, releasedOutside ? QPoint(-20, -20) : inside);
  // PortalUrl with two empty arguments is the portal's start page; only a left press and release
  // inside the picture open it, and only once.
  QCOMPARE(opened_, opens ? QStringList{QString::fromStdString(Korvane::PortalUrl("", ""))} : QStringList());
  // The address logs in with the company's token, t0k from NewCompany, under the base URL set in
  // initTestCase.
  if (opens) QVERIFY(opened_[0].startsWith(QStringLiteral("http://portal.test/user/login_by_api?token=t0k")));
  // Opening the portal leaves the window shown.
  QVERIFY(advice->isVisible());
}

// ---- Reminders -----------------------------------------------------------------------------

void TFormSorryTest::remindersAtAnOpening_data() {
  QTest::addColumn<bool>("partner");
  QTest::addColumn<QString>("deadline");
  QTest::addColumn<bool>("dealer");
  QTest::addColumn<int>("rebate");
  QTest::addColumn<QString>("memberBefore");  // membershipnotify; "" for none
  QTest::addColumn<QString>("rebateBefore");  // rebatenotify; "" for none
  QTest::addColumn<QStringList>("boxes");     // "caption|button|text"
  QTest::addColumn<QStringList>("opened");    // portal pages the buttons opened ("" the start)
  QTest::addColumn<QString>("memberAfter");   // "today" for the day of the test
  QTest::addColumn<QString>("rebateAfter");

  // Deadlines relative to kNow, 20 May 2024 10:00: three days ahead, the day before, and a year
  // ahead.
  const QString in3Days = QStringLiteral("2024-05-23 00:00:00");
  const QString yesterday = QStringLiteral("2024-05-19 00:00:00");
  const QString inAYear = QStringLiteral("2025-05-20 00:00:00");
  // Stands for whatever the user's short date format makes of kNow, resolved through Today() when
  // compared.
  const QString today = QStringLiteral("today");
  const QStringList none;

  QTest::newRow("partner: the picture and nothing else") << true << in3Days << true << 10000 << ""
                                                         << "" << none << none << ""
                                                         << "";
  // Never reminded: the ending box comes, its button opens the start page, and both dates become
  // today, the rebate date too although a rebate of 0 shows no message.
  QTest::newRow("three days before the deadline, never reminded")
      << false << in3Days << true << 0 << ""
      << "" << QStringList{kEndingWithDealer} << QStringList{""} << today << today;
  // The ending box comes at every opening whatever the stored date, but the dates are rewritten
  // only when due, so yesterday's stay.
  QTest::newRow("three days before the deadline, reminded yesterday")
      << false << in3Days << true << 0 << "2024/05/19"
      << "2024/05/19" << QStringList{kEndingWithDealer} << QStringList{""} << "2024/05/19"
      << "2024/05/19";
  QTest::newRow("ending, without a dealer")
      << false << in3Days << false << 0 << "2024/05/19"
      << "2024/05/19" << QStringList{kEndingWithoutDealer} << QStringList{""} << "2024/05/19"
      << "2024/05/19";
  // Seven days before the deadline counts to the second: 27 May 10:00:00 is exactly seven days
  // after kNow and gives the ending box, while 10:00:01 in the next row gives none.
  QTest::newRow("exactly seven days before the deadline")
      << false << "2024-05-27 10:00:00" << false << 0 << "2024/05/19"
      << "2024/05/19"
      << QStringList{QStringLiteral(
             "提醒|体验新版|高级会员将于 2024-05-27 到期!\r\n\r\n升级新版客户端继续使用增值服务!")}
      << QStringList{""} << "2024/05/19"
      << "2024/05/19";
  QTest::newRow("a second more than seven days before the deadline")
      << false << "2024-05-27 10:00:01" << false << 0 << "2024/05/19"
      << "2024/05/19" << none << none << "2024/05/19"
      << "2024/05/19";
  // A deadline equal to now is neither ahead nor past, so no box; the membership date is still
  // written as today because none was stored.
  QTest::newRow("the deadline this very second: neither ending nor ended")
      << false << "2024-05-20 10:00:00" << false << 0 << ""
      << "2024/05/19" << none << none << today << "2024/05/19";
  // After the deadline the ended box waits for seven whole days since the last reminder: from 16
  // May that is 4, so nothing comes.
  QTest::newRow("deadline yesterday, reminded four days ago") << false << yesterday << true << 0 << "2024/05/16"
                                                              << "2024/05/16" << none << none << "2024/05/16"
                                                              << "2024/05/16";
  // From 12 May it is 8 days, so the ended box comes and membershipnotify becomes today; with a
  // rebate of 0 the 16 May rebate date is not yet due and stays.
  QTest::newRow("deadline yesterday, reminded eight days ago")
      << false << yesterday << true << 0 << "2024/05/12"
      << "2024/05/16" << QStringList{kEndedWithDealer} << QStringList{""} << today << "2024/05/16";
  QTest::newRow("ended, without a dealer")
      << false << yesterday << false << 0 << ""
      << "2024/05/16" << QStringList{kEndedWithoutDealer} << QStringList{""} << today << "2024/05/16";
  // 14 May to kNow is 6 whole days and 13 May to kNow is 7, the point where the ended box comes
  // and both dates, the rebate one too, are renewed.
  QTest::newRow("six whole days since the reminder: not yet") << false << yesterday << true << 0 << "2024/05/14"
                                                              << "2024/05/14" << none << none << "2024/05/14"
                                                              << "2024/05/14";
  QTest::newRow("seven whole days since the reminder: due")
      << false << yesterday << true << 0 << "2024/05/13"
      << "2024/05/13" << QStringList{kEndedWithDealer} << QStringList{""} << today << today;
  // A deadline without a time still reads as a date, and 19 May lies before kNow, so the ended box
  // comes.
  QTest::newRow("a deadline given as a date alone")
      << false << "2024-05-19" << false << 0 << ""
      << "2024/05/16" << QStringList{kEndedWithoutDealer} << QStringList{""} << today << "2024/05/16";
  // No message is due, yet the dates never stored are still written as today.
  QTest::newRow("a deadline a year away: no message, the date stored") << false << inAYear << true << 0 << ""
                                                                       << "" << none << none << today << today;
  // The rebate thresholds: 6000 shows nothing, 6001 and 9999 the near message whose button opens
  // no page, 10000 the reached message whose button opens account_rebates.
  QTest::newRow("rebate 6000: no message, the date stored") << false << inAYear << true << 6000 << "2024/05/19"
                                                            << "" << none << none << "2024/05/19" << today;
  QTest::newRow("rebate 6001: a package is near") << false << inAYear << true << 6001 << "2024/05/19"
                                                  << "" << QStringList{kRebateNear} << none << "2024/05/19" << today;
  QTest::newRow("rebate 9999: a package is near") << false << inAYear << true << 9999 << "2024/05/19"
                                                  << "" << QStringList{kRebateNear} << none << "2024/05/19" << today;
  QTest::newRow("rebate 10000: the package is there")
      << false << inAYear << true << 10000 << "2024/05/19"
      << "" << QStringList{kRebateReached} << QStringList{"account_rebates"} << "2024/05/19" << today;
  // 17 May is three days before kNow, so the reached message is held back and its date kept.
  QTest::newRow("rebate 10000, congratulated three days ago") << false << inAYear << true << 10000 << "2024/05/19"
                                                              << "2024/05/17" << none << none << "2024/05/19"
                                                              << "2024/05/17";
  // The membership box comes before the rebate box, and the opened pages follow in the same order.
  QTest::newRow("ending and a rebate message, in this order")
      << false << in3Days << true << 6001 << ""
      << "" << QStringList{kEndingWithDealer, kRebateNear} << QStringList{""} << today << today;
  QTest::newRow("ended and the rebate package, in this order")
      << false << yesterday << true << 12000 << ""
      << "" << QStringList{kEndedWithDealer, kRebateReached} << QStringList{"", "account_rebates"} << today << today;
  // Dates written with dashes read like those with slashes: four days back nothing is due, eight
  // days back both messages come and both dates are rewritten in the user's short date format.
  QTest::newRow("dates written with \"-\", four days ago") << false << yesterday << true << 10000 << "2024-05-16"
                                                           << "2024-05-16" << none << none << "2024-05-16"
                                                           << "2024-05-16";
  QTest::newRow("dates written with \"-\", eight days ago")
      << false << yesterday << true << 10000 << "2024-05-12"
      << "2024-05-12" << QStringList{kEndedWithDealer, kRebateReached} << QStringList{"", "account_rebates"} << today
      << today;
  QTest::newRow("dates written with \"/\" and one digit, four days ago")
      << false << yesterday << true << 10000 << "2024/5/16"
      << "2024/5/16" << none << none << "2024/5/16"
      << "2024/5/16";
  // Neither "gestern" nor "0" reads as a date, so both reminders count as never given.
  QTest::newRow("a stored date that is no date counts as never reminded")
      << false << yesterday << true << 10000 << "gestern"
      << "0" << QStringList{kEndedWithDealer, kRebateReached} << QStringList{"", "account_rebates"} << today << today;
  // An empty deadline gives no membership box and leaves membershipnotify unwritten, unlike the
  // year-away deadline above where a missing date is written as today.
  QTest::newRow("an empty deadline: no membership reminder, the rebate one still")
      << false << "" << true << 10000 << ""
      << "" << QStringList{kRebateReached} << QStringList{"account_rebates"} << "" << today;
  // A deadline that is no date likewise keeps the stored membership date as it was.
  QTest::newRow("a deadline that is not a date: the same")
      << false << "永久有效" << true << 6001 << "2024/05/01"
      << "" << QStringList{kRebateNear} << none << "2024/05/01" << today;
}

void TFormSorryTest::remindersAtAnOpening() {
  QFETCH(bool, partner);
  QFETCH(QString, deadline);
  QFETCH(bool, dealer);
  QFETCH(int, rebate);
  QFETCH(QString, memberBefore);
  QFETCH(QString, rebateBefore);
  QFETCH(QStringList, boxes);
  QFETCH(QStringList, opened);
  QFETCH(QString, memberAfter);
  QFETCH(QString, rebateAfter);
  Korvane::TCompany& company = *Korvane::Company();
  company.is_partner = partner;
  company.membership_use_deadline = deadline.toStdString();
  // An empty contact number is what makes the company have no dealer.
  company.partner_contact_number = dealer ? kDealerPhone : "";
  company.rebate = rebate;
  Store("membershipnotify", memberBefore);
  Store("rebatenotify", rebateBefore);

  // The answers object has to exist before the window opens, so that it records and answers the
  // boxes of this opening.
  BoxAnswers answers;
  const auto advice = open();
  QCOMPARE(Boxes(answers), boxes);
  QStringList pages;
  // Each expected page goes through PortalUrl the same way the window builds it, with an empty
  // second argument.
  for (const QString& page : opened) pages << QString::fromStdString(Korvane::PortalUrl(page.toStdString(), ""));
  QCOMPARE(opened_, pages);
  QCOMPARE(Stored("membershipnotify"), memberAfter == QStringLiteral("today") ? Today() : memberAfter);
  QCOMPARE(Stored("rebatenotify"), rebateAfter == QStringLiteral("today") ? Today() : rebateAfter);
  // Once the reminders are over the window is still shown and has picked a banner.
  QVERIFY(advice->isVisible());
  QVERIFY(advice->bannerNumber() >= 1);
}

void TFormSorryTest::remindersComeBeforeTheWindow() {
  Korvane::TCompany& company = *Korvane::Company();
  company.membership_use_deadline = "2024-05-19 00:00:00";
  company.rebate = 10000;
  BoxAnswers answers;
  // Built and shown in two steps so the filter is in place before show(); both boxes then find the
  // window not yet visible, and it is visible after show() returns.
  TFormSorry advice;
  BoxMoments moments(advice);
  advice.show();
  QCOMPARE(answers.boxes().size(), 2);
  QCOMPARE(moments.adviceOnScreen, (QList<bool>{false, false}));
  QVERIFY(advice.windowHandle()->isVisible());
}

// Walks one company through several openings with the clock and the settings file carried over
// between them, checking which boxes each opening brings.
void TFormSorryTest::endingComesAtEveryOpeningTheOthersOnceInSevenDays() {
  Korvane::TCompany& company = *Korvane::Company();
  company.partner_contact_number = kDealerPhone;
  company.rebate = 10000;
  // Each call opens a new window with its own BoxAnswers and returns only that opening's boxes;
  // the window is destroyed at once, as the returned pointer is dropped.
  const auto openingBoxes = [this] {
    BoxAnswers answers;
    open();
    return Boxes(answers);
  };
  company.membership_use_deadline = "2024-05-23 00:00:00";
  QCOMPARE(openingBoxes(), (QStringList{kEndingWithDealer, kRebateReached}));
  // With the deadline three days off the ending box repeats at every opening, while the rebate box
  // waits for its seven days.
  QCOMPARE(openingBoxes(), QStringList{kEndingWithDealer});
  QCOMPARE(openingBoxes(), QStringList{kEndingWithDealer});

  // A new settings file, so the ended case starts as never reminded.
  std::filesystem::remove(SettingsFilePath());
  company.membership_use_deadline = "2024-05-19 00:00:00";
  QCOMPARE(openingBoxes(), (QStringList{kEndedWithDealer, kRebateReached}));
  // A second opening on the same day: the ended box and the rebate box are both held back.
  QCOMPARE(openingBoxes(), QStringList());
  // Six days later still nothing; a week later both come again and the dates move on.
  now_ = {2024, 5, 26, 23, 59, 59};
  // The stored date is 20 May at its start: at 26 May 23:59:59 only 6 whole days have passed, at
  // midnight of the 27th it is 7.
  QCOMPARE(openingBoxes(), QStringList());
  now_ = {2024, 5, 27, 0, 0, 0};
  QCOMPARE(openingBoxes(), (QStringList{kEndedWithDealer, kRebateReached}));
  // Both dates move on to the new day, in the user's short date format.
  QCOMPARE(Stored("membershipnotify"), QString::fromStdString(platform::FormatShortDate({2024, 5, 27})));
  QCOMPARE(Stored("rebatenotify"), QString::fromStdString(platform::FormatShortDate({2024, 5, 27})));
}

VANDREL_QTEST_MAIN(TFormSorryTest)
#include "TFormSorry_test.moc"
