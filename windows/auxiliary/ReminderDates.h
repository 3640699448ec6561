// The date rules of the advice window's reminders: when the membership counts as ending or
// ended, how the stored date of the last reminder is read, and when a reminder is due again.
// Dates are local calendar dates and times; days are counted on the local calendar.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

namespace advice {

// The stored date of a reminder, written as year, month and day in the user's short date
// format of its day. A date written with "/" reads the same as one written with "-", and
// both read on a machine whose locale separator `localeSeparator` is the other one or a third
// one. None for "0" (never reminded) and for any other text that is not a date.
std::optional<platform::LocalTime> ParseStoredDate(std::string text, char localeSeparator);

// Whole days between two local times, counted without sign: a part of a day does not count.
long long WholeDaysBetween(const platform::LocalTime& a, const platform::LocalTime& b);

// A reminder is due when it was never given or was last given more than six whole days ago.
bool ReminderDue(const std::optional<platform::LocalTime>& lastGiven, const platform::LocalTime& now);

// The membership ends within the coming seven days: now is before the deadline and not
// earlier than seven days before it.
bool MembershipEndsWithinAWeek(const platform::LocalTime& deadline, const platform::LocalTime& now);

// The membership has ended: now is after the deadline.
bool MembershipEnded(const platform::LocalTime& deadline, const platform::LocalTime& now);

}  // namespace advice
