/*
 * Turns the journal of graded practices and the current schedules into the totals and day-by-day
 * series for the charts. The function from makes one pass over the journal and one over the
 * schedules, while loadUnder and monthRecallOf work apart from it on rows that also carry event
 * ids and recall details. The current time and zone come in through the clock, and nothing is
 * stored between calls.
 */
#include "practice.stats.h"

#include "day.streaks.h"
#include "due.state.h"
#include "globals/dev.global.h"
#include "schedule.fold.h"
#include "schedule.forecast.h"

#include <algorithm>
#include <QHash>
#include <set>

PracticeStats PracticeStats::from(const QList<PracticeChange> &journal, const QList<Practice> &schedules,
                                  const ScheduleClock &clock)
{
    PracticeStats stats;
    const QDate today = clock.today();
    LocalDays localDays(clock.zone);

    // On a Wednesday this goes back 2 days to Monday and then 364 more; with today included,
    // yearCounts gets 367 places.
    stats.yearStart = today.addDays(-(today.dayOfWeek() - 1) - 52 * 7);
    stats.yearCounts.fill(0, stats.yearStart.daysTo(today) + 1);
    stats.monthStart = today.addDays(-(monthDays - 1));
    stats.monthByMode.fill({}, monthDays);

    std::set<QDate> days;
    for (const PracticeChange &row : journal) {
        // A row without a readable time belongs to no day, so it is counted as unreadable and left
        // out of the other figures.
        const auto day = localDays.dayOf(row.schedule().lastChange);
        if (!day) {
            ++stats.unreadable;
            continue;
        }
        ++stats.practices;
        days.insert(*day);
        // Rows outside the year still count towards practices and the streaks; only the chart's
        // index is limited.
        if (const qint64 i = stats.yearStart.daysTo(*day); i >= 0 && i < stats.yearCounts.size())
            ++stats.yearCounts[i];
        const qint64 inMonth = stats.monthStart.daysTo(*day);
        // Grades 1 to 6 become indexes 0 to 5. A grade of 0 or 7 stays out of this series.
        const qint64 mode = row.schedule().grade - 1;
        if (inMonth >= 0 && inMonth < monthDays && mode >= 0 && mode < modeCount)
            ++stats.monthByMode[inMonth][mode];
    }
    // One empty place per day; the shares themselves come from monthRecallOf, which gets the word
    // counts.
    stats.monthRecall.fill(std::nullopt, monthDays);
    if (stats.unreadable > 0)
        d(QStringLiteral("%1 journal rows have a time that cannot be read; the charts leave them out")
              .arg(stats.unreadable));
    // The set has merged several practices of one day and hands the days over in ascending order.
    const DayStreaks streaks = DayStreaks::of(QList<QDate>(days.cbegin(), days.cend()), today);
    stats.currentStreak = streaks.current;
    stats.longestStreak = streaks.longest;

    stats.forecast.fill(0, forecastDays);
    for (const Practice &practice : schedules) {
        // Interval 0 is new, 20 still learning and 21 mature.
        if (practice.schedule().interval <= 0)
            ++stats.fresh;
        else if (practice.schedule().interval < matureInterval)
            ++stats.learning;
        else
            ++stats.mature;
        // Index 0 is today and 13 the last day; items due later are not counted.
        if (const qint64 ahead = today.daysTo(Due::forecastDay(practice, today, localDays)); ahead < forecastDays)
            ++stats.forecast[ahead];
    }
    return stats;
}

QList<qint64> PracticeStats::loadUnder(const ScheduleChoice &choice, const QList<JournalRow> &journal,
                                       const QList<qint64> &listed, const ScheduleClock &clock, int days)
{
    // Seeded with the listed ids, so journal rows of other items find no place and are skipped.
    QHash<qint64, QList<FoldStep>> steps;
    for (const qint64 id : listed)
        steps.insert(id, {});
    for (const JournalRow &row : journal) {
        const auto it = steps.find(row.change.itemId());
        const Schedule &after = row.change.schedule();
        if (it != steps.end())
            it->append({utcMSecsOf(after.lastChange), row.eventId, after.grade, after.lastChange, row.recall, {}});
    }
    QList<Schedule> schedules;
    schedules.reserve(steps.size());
    // Each item is folded from an empty Schedule, so the intervals it reached under another choice
    // do not carry over.
    for (auto it = steps.begin(); it != steps.end(); ++it) {
        if (!it->isEmpty())
            schedules.append(foldSchedule(Schedule(), *it, choice));
    }
    return forecastLoad(schedules, clock.now.toUTC().date(), days, choice);
}

QList<std::optional<double>> PracticeStats::monthRecallOf(const QList<JournalRow> &journal, const ScheduleClock &clock)
{
    const QDate monthStart = clock.today().addDays(-(monthDays - 1));
    LocalDays localDays(clock.zone);
    QList<std::pair<qint64, qint64>> words(monthDays, {0, 0}); // from memory, in all
    for (const JournalRow &row : journal) {
        const RecallDetail &detail = row.detail;
        if (!detail.fromMemory || !detail.words || *detail.words <= 0)
            continue;
        const auto day = localDays.dayOf(row.change.schedule().lastChange);
        // An unreadable time gives -1 and is dropped by the range check below.
        const qint64 inMonth = day ? monthStart.daysTo(*day) : -1;
        if (inMonth < 0 || inMonth >= monthDays)
            continue;
        words[inMonth].first += *detail.fromMemory;
        words[inMonth].second += *detail.words;
    }
    QList<std::optional<double>> shares;
    shares.reserve(monthDays);
    // The words are summed before dividing: 8 of 10 and 10 of 40 on one day give 18 of 50, or
    // 0.36, not the mean of the two shares.
    for (const auto &[fromMemory, all] : words)
        shares.append(all > 0 ? std::optional(double(fromMemory) / double(all)) : std::nullopt);
    return shares;
}
