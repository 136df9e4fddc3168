#pragma once

#include "day.streaks.h"
#include "db/practicechanges.db.h"

#include <QDate>
#include <QList>
#include <QTimeZone>
#include <map>

// The items practised on each local day as the daily goal counts them:
// distinct items with a grade, Listen's left out (study by ear). An undone
// grade has already left the journal.
class GoalDays
{
public:
    static GoalDays of(const QList<PracticeChange> &journal, const QTimeZone &zone);

    int on(const QDate &day) const;
    // Days with at least `goal` items, counted as the journal's streaks are:
    // today joins the current run once it reaches the goal.
    DayStreaks streaks(int goal, const QDate &today) const;

private:
    std::map<QDate, int> m_items;
};
