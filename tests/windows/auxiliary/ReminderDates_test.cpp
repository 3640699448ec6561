// The date rules of the advice window's reminders on their own: stored dates read whatever
// separator wrote them and whatever separator the locale uses, and whole days counted on the
// local calendar without sign.
#include <QTest>

#include <optional>

#include "QtTestMain.h"
#include "windows/auxiliary/ReminderDates.h"

// Lets std::optional<platform::LocalTime> serve as a QTest data column, which both _data functions
// below need.
Q_DECLARE_METATYPE(std::optional<platform::LocalTime>)

namespace {

// Hour, minute and second default to zero, so a row for a date alone expects a parse at midnight
// of that day.
std::optional<platform::LocalTime> Day(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return platform::LocalTime{year, month, day, hour, minute, second};
}

bool SameTime(const std::optional<platform::LocalTime>& a, const std::optional<platform::LocalTime>& b) {
  // Two empty optionals count as equal, one empty and one set as different; otherwise all six
  // fields must match.
  if (!a || !b) return !a && !b;
  return a->year == b->year && a->month == b->month && a->day == b->day && a->hour == b->hour &&
         a->minute == b->minute && a->second == b->second;
}

}  // namespace

class ReminderDatesTest : public QObject {
  Q_OBJECT

 private slots:
  void storedDatesReadWithEitherSeparator_data();
  void storedDatesReadWithEitherSeparator();
  void wholeDaysBetweenCountsNoPartOfADay_data();
  void wholeDaysBetweenCountsNoPartOfADay();
};

void ReminderDatesTest::storedDatesReadWithEitherSeparator_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<char>("localeSeparator");
  QTest::addColumn<std::optional<platform::LocalTime>>("date");
  const std::optional<platform::LocalTime> never;
  // Each row in the loop is added once per locale separator, showing that slashes and dashes read
  // under any locale and that the stored "0" reads as no date under each.
  for (const char separator : {'/', '-', '.'}) {
    const QString locale = QStringLiteral(" (locale '%1')").arg(QLatin1Char(separator));
    QTest::newRow(qPrintable("slashes" + locale)) << "2024/05/12" << separator << Day(2024, 5, 12);
    QTest::newRow(qPrintable("dashes" + locale)) << "2024-05-12" << separator << Day(2024, 5, 12);
    QTest::newRow(qPrintable("never reminded" + locale)) << "0" << separator << never;
  }
  QTest::newRow("the locale's own dots") << "2024.05.12" << '.' << Day(2024, 5, 12);
  // A dot is taken only when it is the locale's own separator: the same text under a '/' locale
  // gives no date.
  QTest::newRow("dots under another locale") << "2024.05.12" << '/' << never;
  QTest::newRow("one-digit month and day") << "2024/5/2" << '/' << Day(2024, 5, 2);
  QTest::newRow("mixed separators") << "2024/05-12" << '-' << Day(2024, 5, 12);
  QTest::newRow("with a time") << "2024/05/12 08:30:05" << '/' << Day(2024, 5, 12, 8, 30, 5);
  // With ':' as the locale separator the date part still reads by its dashes and the time keeps
  // its colons.
  QTest::newRow("the time keeps its colons") << "2024-05-12 08:30" << ':' << Day(2024, 5, 12, 8, 30);
  QTest::newRow("empty") << "" << '/' << never;
  QTest::newRow("no date") << "gestern" << '/' << never;
  // 2023 is no leap year, so 29 February yields no date.
  QTest::newRow("no such day") << "2023/02/29" << '/' << never;
}

void ReminderDatesTest::storedDatesReadWithEitherSeparator() {
  QFETCH(QString, text);
  QFETCH(char, localeSeparator);
  QFETCH(std::optional<platform::LocalTime>, date);
  QVERIFY(SameTime(advice::ParseStoredDate(text.toStdString(), localeSeparator), date));
}

void ReminderDatesTest::wholeDaysBetweenCountsNoPartOfADay_data() {
  QTest::addColumn<std::optional<platform::LocalTime>>("from");
  QTest::addColumn<std::optional<platform::LocalTime>>("to");
  QTest::addColumn<qlonglong>("days");
  QTest::addColumn<bool>("due");  // a reminder given at `from` is due again at `to`
  QTest::newRow("same day") << Day(2024, 5, 20) << Day(2024, 5, 20, 23, 59, 59) << 0LL << false;
  // The part of the 20th up to 23:59:59 does not count: 14 to 20 May is 6 whole days, one short of
  // due.
  QTest::newRow("six days and a part") << Day(2024, 5, 14) << Day(2024, 5, 20, 23, 59, 59) << 6LL << false;
  QTest::newRow("seven days") << Day(2024, 5, 13) << Day(2024, 5, 20) << 7LL << true;
  // 2024 is a leap year: 27, 28 and 29 February plus 1 to 4 March make 7 days.
  QTest::newRow("over a month and a leap day") << Day(2024, 2, 26) << Day(2024, 3, 4) << 7LL << true;
  QTest::newRow("over the new year") << Day(2023, 12, 28) << Day(2024, 1, 3, 12) << 6LL << false;
  // From 20 May 10:00 back to 30 May 00:00 is 9 days and 14 hours, so 9 whole days; as at least
  // seven, the reminder is due.
  QTest::newRow("a date in the future counts as well") << Day(2024, 5, 30) << Day(2024, 5, 20, 10) << 9LL << true;
}

void ReminderDatesTest::wholeDaysBetweenCountsNoPartOfADay() {
  QFETCH(std::optional<platform::LocalTime>, from);
  QFETCH(std::optional<platform::LocalTime>, to);
  QFETCH(qlonglong, days);
  QFETCH(bool, due);
  // Both orders are checked because the count has no sign.
  QCOMPARE(advice::WholeDaysBetween(*from, *to), days);
  QCOMPARE(advice::WholeDaysBetween(*to, *from), days);
  // In these rows a reminder is due exactly when the count reaches seven.
  QCOMPARE(advice::ReminderDue(from, *to), due);
}

VANDREL_QTEST_MAIN(ReminderDatesTest)
#include "ReminderDates_test.moc"
