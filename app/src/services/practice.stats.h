#pragma once

#include "db/practicechanges.db.h"
#include "db/practices.db.h"
#include "http/http.history.h"
#include "schedule.choice.h"
#include "schedule.clock.h"

#include <QList>
#include <array>
#include <optional>

// The series of the Stats tab, from the journal of graded practices and the
// current schedules, in the user's local days.
struct PracticeStats
{
    static constexpr int modeCount = 6;
    static constexpr int monthDays = 30;
    static constexpr int forecastDays = 14;
    // Days before the stage counts an item as mature.
    static constexpr qint64 matureInterval = 21;

    // A year of days as whole weeks: from the Monday 52 weeks before this
    // week's to today, one count per day.
    QDate yearStart;
    QList<int> yearCounts;
    // Consecutive local days with at least one practice; today counts once it
    // has one, so a streak that ended yesterday is still current.
    int currentStreak = 0;
    int longestStreak = 0;
    // The last 30 days (today last), each day's practices by mode index.
    QDate monthStart;
    QList<std::array<int, modeCount>> monthByMode;
    // The last 30 days (today last): the share of words typed or spoken from
    // memory, none on a day without such a practice.
    QList<std::optional<double>> monthRecall;
    // The next 30 days' reviews under each schedule, side by side.
    static constexpr int loadDays = 30;
    QList<qint64> classicLoad;
    QList<qint64> adaptiveLoad;
    // Items by stage: new (interval 0), learning (< 21 days), mature.
    int fresh = 0;
    int learning = 0;
    int mature = 0;
    // Items due on each of the next 14 days, today (with the overdue) first.
    QList<int> forecast;
    // Journal rows counted, and those whose time could not be read.
    qint64 practices = 0;
    qint64 unreadable = 0;

    static PracticeStats from(const QList<PracticeChange> &journal, const QList<Practice> &schedules,
                              const ScheduleClock &clock);
    // Reviews falling due on each of the next `days` days if the items listed
    // followed `choice`: each item's journal folded anew under it, every
    // review then answered Good. Items never practised are left out.
    static QList<qint64> loadUnder(const ScheduleChoice &choice, const QList<JournalRow> &journal,
                                   const QList<qint64> &listed, const ScheduleClock &clock, int days);
    // monthRecall from the journal's rows.
    static QList<std::optional<double>> monthRecallOf(const QList<JournalRow> &journal, const ScheduleClock &clock);
};
