#pragma once

#include "db/practices.db.h"
#include "schedule.clock.h"

#include <QList>

// Where an item stands in the schedule, in the user's local calendar days.
struct DueState
{
    enum class Kind { overdue, dueToday, fresh, later };

    Kind kind = Kind::fresh;
    QDate dueDay;    // the day the next review falls on (today for new items)
    qint64 days = 0; // overdue: days late; later: days ahead; else 0

    bool isDue() const { return kind == Kind::overdue || kind == Kind::dueToday; }
    friend bool operator==(const DueState &, const DueState &) = default;
};

namespace Due {

// Longer than anyone keeps a schedule: a larger interval is a corrupt row.
constexpr qint64 maxIntervalDays = 36500;

// Next review = the local day of the last change + interval days. Interval 0
// is new and due now. An unreadable last change or an interval out of range
// counts as due today, with a log line saying why.
DueState stateOf(const Practice &practice, const ScheduleClock &clock);
// The same for a whole list, reading the time stamps through one LocalDays.
QList<DueState> statesOf(const QList<Practice> &practices, const ScheduleClock &clock);

// The day the forecast counts the item on: overdue items today, the interval
// clamped to 0…maxIntervalDays; none for an unreadable last change, which the
// forecast counts today as well.
QDate forecastDay(const Practice &practice, const QDate &today, LocalDays &days);

// "Overdue 4 days", "Due today", "New", "Tomorrow", "In 6 days".
QString chipText(const DueState &state);

// Row indices in list order: overdue (most overdue first), due today, new,
// then later by due day; ties keep the given order.
QList<int> order(const QList<DueState> &states);

// "3 due · 2 new · 12 later"; empty for an empty list.
QString summary(const QList<DueState> &states);

// The practice modes by index (Look Over 0 … Type 5): a new item starts with
// Look Over; otherwise the mode after the one whose grade was given last
// (grade g is mode index g - 1), Type staying Type.
int suggestedModeIndex(const Practice &practice);
// The mode whose grade was given last; -1 before the first grade.
int lastModeIndex(const Practice &practice);

} // namespace Due
