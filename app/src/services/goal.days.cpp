/*
 * Turns the practice journal into a count of distinct items per local day, from which one day's
 * count or the streaks of days that reach a goal are read.
 */
#include "goal.days.h"

#include "schedule.clock.h"

#include <QSet>

GoalDays GoalDays::of(const QList<PracticeChange> &journal, const QTimeZone &zone)
{
    // A set per day counts an item once: grades for items 7, 7 and 9 on one day give 2.
    std::map<QDate, QSet<qint64>> items;
    LocalDays localDays(zone);
    for (const PracticeChange &row : journal) {
        if (const auto day = localDays.dayOf(row.schedule().lastChange))
            items[*day].insert(row.itemId());
    }
    GoalDays days;
    for (const auto &[day, ids] : items)
        days.m_items.emplace(day, int(ids.size()));
    return days;
}

int GoalDays::on(const QDate &day) const
{
    const auto it = m_items.find(day);
    return it == m_items.end() ? 0 : it->second;
}

DayStreaks GoalDays::streaks(int goal, const QDate &today) const
{
    QList<QDate> reached;
    for (const auto &[day, count] : m_items) {
        if (count >= goal)
            reached.append(day);
    }
    return DayStreaks::of(reached, today);
}
