// The usage-advice window "使用建议": one of three pictures that advertise the newer client
// version, a click on it opening the web portal signed in; while it opens it reminds ordinary
// (non-partner) companies of the end of their membership and congratulates them on their
// rebate points. The fleet window creates one, places it and shows it modeless; the user
// closes it with the frame's close button.
//
// The membership-ending message comes at every opening in the last seven days before the
// deadline. The membership-ended message and the rebate messages come at most once in seven
// days: the day each of these reminders was last due is kept in section KORVANE
// (`membershipnotify`, `rebatenotify`). A deadline that is empty or not a date skips both
// membership reminders and leaves `membershipnotify` as it is; the rebate reminder still runs.
#pragma once

#include <QLabel>
#include <QWidget>
#include <optional>
#include <string>

#include "shell/TFormBase.h"
#include "platform/platform.h"

namespace Korvane {
class TCompany;
}

class QEvent;

class TFormSorry : public TFormBase {
  Q_OBJECT

 public:
  explicit TFormSorry(QWidget* parent = nullptr);

  QWidget* Panel1;
  QLabel* Image1;  // the banner; a left click opens the portal

  // Set by readReminderDates at every showing.
  bool membershipDue = false;
  bool rebateDue = false;

  // The banner of the last showing, 1 to 3; 0 before the first showing.
  int bannerNumber() const { return bannerNumber_; }

  // Reads both stored reminder dates and sets membershipDue and rebateDue.
  void readReminderDates();
  // Stores today's date as the day the reminder `kind` ("member" or "rebate") was last due.
  void storeReminderDate(const std::string& kind);
  // A stored reminder date in the form the user's locale writes, or in the other of the forms
  // with "/" and "-"; none for "0" (never reminded) and any text that is not a date.
  static std::optional<platform::LocalTime> parseStoredDate(const std::string& text);

 public slots:
  void Image1Click();

 protected:
  void FormCreate() override;
  // The picture, then the reminders: their message boxes come before the window itself.
  void FormShow() override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Esc closes the window, as its close button does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void buildContent();
  void showBanner();
  void remindOfMembership(const Korvane::TCompany& company, const platform::LocalTime& deadline,
                          const platform::LocalTime& now);
  void remindOfRebate(int rebate);

  int bannerNumber_ = 0;
};
