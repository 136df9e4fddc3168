/*
 * Turns the practice journal and the current schedules into the numbers and sentences the charts
 * show. The constructor starts from empty statistics; load() then awaits the practice list and the
 * journal, refills m_stats and m_goalDays, and emits changed(). The getters reshape those fields
 * for QML at each read and keep no results. Every date goes through m_clock, so a replaced clock
 * moves the whole screen. The label methods take an index into the same lists and return empty
 * text outside them.
 */
#include "stats.screen.h"

#include "globals/dev.global.h"
#include "screens/practice/practice.mode.h"
#include "services/day.watcher.h"
#include "services/practice.journal.h"
#include "services/practice.service.h"
#include "services/user.settings.h"

#include <QLocale>
#include <QVariantMap>
#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

QString practicesText(qint64 n)
{
    return n == 1 ? QStringLiteral("1 practice") : QStringLiteral("%1 practices").arg(n);
}

QString daysText(qint64 n)
{
    return n == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(n);
}

int maxOf(const QList<int> &counts)
{
    // max_element returns the end iterator for an empty list, which must not be dereferenced,
    // hence the 0.
    return counts.isEmpty() ? 0 : *std::max_element(counts.cbegin(), counts.cend());
}

int totalOf(const std::array<int, PracticeStats::modeCount> &counts)
{
    return std::accumulate(counts.cbegin(), counts.cend(), 0);
}

} // namespace

StatsScreen::StatsScreen()
    : Screen(QStringLiteral("stats/StatsScreenView.qml"))
{
    // Statistics over no data, so the getters have something to read before the first load ends,
    // or when no PracticeService is registered and no load starts here.
    m_stats = PracticeStats::from({}, {}, m_clock());
    if (gi.isRegistered<PracticeService>()) {
        // A grade, its undo or a change of the list redraws the charts.
        connect(&PracticeService::g(), &PracticeService::scheduleChanged, this, &StatsScreen::load);
        connect(&PracticeService::g(), &PracticeService::changed, this, &StatsScreen::load);
        // Today's streak, the year's last day and the forecast start anew at midnight.
        if (gi.isRegistered<DayWatcher>())
            connect(&DayWatcher::g(), &DayWatcher::dayChanged, this, &StatsScreen::load);
        // Not awaited: the constructor goes on at the first suspension, and the results arrive
        // later through changed().
        load();
    }
    // A goal changed counts the goal days anew.
    if (gi.isRegistered<UserSettings>())
        connect(&UserSettings::g(), &UserSettings::changed, this, &StatsScreen::changed);
}

QCoro::Task<> StatsScreen::load()
{
    // The screen can be destroyed during either wait, so this is checked after both of them,
    // before a member is touched.
    const auto alive = guard();
    m_loading = true;
    Q_EMIT changed();
    QList<Practice> schedules;
    try {
        const QList<PracticeWithItemWithTags> entries = co_await PracticeService::g().getAll();
        for (const auto &entry : entries)
            schedules.append(entry.practice);
    } catch (const std::exception &error) {
        // A failed list is only logged. schedules then stays empty or part filled, and the charts
        // drawn from the journal still get their data.
        d(QStringLiteral("stats without the practice list: ") + QString::fromUtf8(error.what()));
    }
    if (!alive)
        co_return;
    const PracticeJournal journal = co_await PracticeJournal::load();
    if (!alive)
        co_return;
    m_keptAt = journal.keptAt;
    // The order of the tests matters. "kept" is chosen only when keptAt has a value, which
    // historyProblem() relies on when it dereferences m_keptAt. An incomplete journal without that
    // time is "missing" with no rows and "partial" with some.
    m_history = journal.complete ? QStringLiteral("complete")
                : journal.keptAt ? QStringLiteral("kept")
                : journal.rows.isEmpty() ? QStringLiteral("missing")
                                         : QStringLiteral("partial");
    // This replaces the whole of m_stats, so the recall and load figures below have to be filled
    // in after it.
    m_stats = PracticeStats::from(journal.changes(), schedules, m_clock());
    m_stats.monthRecall = PracticeStats::monthRecallOf(journal.rows, m_clock());
    // No goal is passed in here; goalStreaks() applies it at each read. A changed goal therefore
    // needs only changed(), not another load.
    m_goalDays = GoalDays::of(journal.changes(), m_clock().zone);
    QList<qint64> listed;
    for (const Practice &practice : std::as_const(schedules))
        listed.append(practice.itemId());
    const ScheduleChoice chosen = UserSettings::current();
    // Both kinds are worked out with the same target recall, whichever one the user has chosen, so
    // that the two loads can be compared.
    for (const auto kind : {ScheduleChoice::Kind::classic, ScheduleChoice::Kind::adaptive}) {
        const QList<qint64> load = PracticeStats::loadUnder({kind, chosen.targetRecall}, journal.rows, listed,
                                                            m_clock(), PracticeStats::loadDays);
        (kind == ScheduleChoice::Kind::classic ? m_stats.classicLoad : m_stats.adaptiveLoad) = load;
    }
    // Nothing suspends between the journal's arrival and this point, so QML sees either the old
    // figures or the complete new set.
    m_loading = false;
    Q_EMIT changed();
}

int StatsScreen::dailyGoal() const
{
    return gi.isRegistered<UserSettings>() ? UserSettings::g().dailyGoal() : UserSettings::defaultDailyGoal;
}

DayStreaks StatsScreen::goalStreaks() const
{
    // Worked out at each read from the goal in force and the clock's current day.
    return m_goalDays.streaks(dailyGoal(), m_clock().today());
}

QString StatsScreen::historyProblem() const
{
    if (m_history == QLatin1String("kept"))
        return tr("Your practice history as of %1; it could not be brought up to date just now.")
            .arg(QLocale().toString(m_keptAt->toLocalTime(), QLocale::ShortFormat));
    if (m_history == QLatin1String("partial"))
        return tr("Only part of your practice history could be loaded; the charts show that part.");
    if (m_history == QLatin1String("missing"))
        return tr("Your practice history could not be loaded, so the practice charts are empty for now.");
    return {};
}

QVariantList StatsScreen::yearCounts() const
{
    QVariantList counts;
    counts.reserve(m_stats.yearCounts.size());
    for (int count : m_stats.yearCounts)
        counts.append(count);
    return counts;
}

int StatsScreen::yearMax() const
{
    return maxOf(m_stats.yearCounts);
}

QVariantList StatsScreen::yearMonths() const
{
    QVariantList months;
    // Rounds up so that a part week still counts: 365 days give (365 + 6) / 7 = 53 weeks, while
    // 364 give exactly 52.
    const qsizetype weeks = (m_stats.yearCounts.size() + 6) / 7;
    // Starts at 1 because each week is compared with the one before it, so the first column never
    // gets a label.
    for (qsizetype week = 1; week < weeks; ++week) {
        const QDate monday = m_stats.yearStart.addDays(7 * week);
        // The label goes to the first week whose Monday lies in the new month. With Mondays on 26
        // February and 4 March, "Mar" stands at the second, although 1 March falls in the week of
        // the first.
        if (monday.month() != monday.addDays(-7).month())
            months.append(QVariantMap{{QStringLiteral("week"), week},
                                      {QStringLiteral("label"), QLocale::c().toString(monday, QStringLiteral("MMM"))}});
    }
    return months;
}

QString StatsScreen::dayLabel(int index) const
{
    if (index < 0 || index >= m_stats.yearCounts.size())
        return {};
    const QDate day = m_stats.yearStart.addDays(index);
    // The C locale keeps day and month names in English, like the fixed words around them.
    return QLocale::c().toString(day, QStringLiteral("ddd d MMM yyyy")) + QStringLiteral(": ")
        + practicesText(m_stats.yearCounts.at(index));
}

QString StatsScreen::monthLabel(int index) const
{
    if (index < 0 || index >= m_stats.monthByMode.size())
        return {};
    const auto &counts = m_stats.monthByMode.at(index);
    QStringList parts;
    for (int mode = 0; mode < PracticeStats::modeCount; ++mode) {
        // Modes without practice are left out of the brackets. The same number indexes counts and
        // practiceModes(), so the two must keep one order.
        if (counts[mode] > 0)
            parts.append(QStringLiteral("%1 %2").arg(practiceModes().at(mode).label).arg(counts[mode]));
    }
    QString label = QLocale::c().toString(m_stats.monthStart.addDays(index), QStringLiteral("ddd d MMM")) + u": "_s
        + practicesText(totalOf(counts));
    // A day without practice ends after "0 practices", with no empty brackets.
    if (!parts.isEmpty())
        label += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
    return label;
}

QString StatsScreen::forecastLabel(int index) const
{
    if (index < 0 || index >= m_stats.forecast.size())
        return {};
    // The first entry is today, so an index is also the number of days to add to today's date.
    const QString day = index == 0 ? QStringLiteral("Today")
                                   : QLocale::c().toString(m_clock().today().addDays(index), QStringLiteral("ddd d MMM"));
    return QStringLiteral("%1: %2 due").arg(day).arg(m_stats.forecast.at(index));
}

QVariantList StatsScreen::month() const
{
    QVariantList days;
    for (qsizetype i = 0; i < m_stats.monthByMode.size(); ++i) {
        const auto &counts = m_stats.monthByMode.at(i);
        QVariantList perMode;
        for (int count : counts)
            perMode.append(count);
        const QDate day = m_stats.monthStart.addDays(i);
        const QString label = QLocale::c().toString(day, QStringLiteral("d MMM"));
        // The weekday's letter under each bar, and the date under each Monday.
        const QString weekday = QLocale::c().toString(day, QStringLiteral("ddd")).left(1);
        days.append(QVariantMap{{QStringLiteral("label"), label},
                                {QStringLiteral("axis"), day.dayOfWeek() == 1 ? weekday + u'\n' + label : weekday},
                                {QStringLiteral("counts"), perMode},
                                {QStringLiteral("total"), totalOf(counts)}});
    }
    return days;
}

int StatsScreen::monthMax() const
{
    // The scale follows a day's total over its modes, not the largest single mode: a day with 2
    // and 3 practices counts as 5. With no days it stays 0.
    int most = 0;
    for (const auto &counts : m_stats.monthByMode)
        most = std::max(most, totalOf(counts));
    return most;
}

QVariantList StatsScreen::monthRecall() const
{
    QVariantList days;
    // A day without a share becomes -1, which keeps it apart from a day with a real 0 percent; a
    // share of 0.944 becomes 94.
    for (const std::optional<double> &share : m_stats.monthRecall)
        days.append(share ? int(std::lround(*share * 100)) : -1);
    return days;
}

QString StatsScreen::recallLabel(int index) const
{
    if (index < 0 || index >= m_stats.monthRecall.size())
        return {};
    const QString day = QLocale::c().toString(m_stats.monthStart.addDays(index), QStringLiteral("ddd d MMM"));
    const std::optional<double> share = m_stats.monthRecall.at(index);
    return share ? QStringLiteral("%1: %2 % of words from memory").arg(day).arg(std::lround(*share * 100))
                 : QStringLiteral("%1: nothing typed or spoken").arg(day);
}

QString StatsScreen::recallSummary() const
{
    QList<double> shares;
    for (const std::optional<double> &share : m_stats.monthRecall) {
        if (share)
            shares.append(*share);
    }
    // Has to come before the search for least and most, which would give iterators that cannot be
    // dereferenced on an empty list.
    if (shares.isEmpty())
        return QStringLiteral("Nothing typed or spoken in the last 30 days");
    // Days without a share are already gone, so shares of 0.8, none and 0.95 read "2 days" and "80
    // % to 95 %". A single day gives the same figure twice.
    const auto [least, most] = std::minmax_element(shares.cbegin(), shares.cend());
    const QString days = shares.size() == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(shares.size());
    return QStringLiteral("Words from memory on %1 of typing or speaking: %2 % to %3 %")
        .arg(days).arg(std::lround(*least * 100)).arg(std::lround(*most * 100));
}

QVariantList StatsScreen::loads() const
{
    QVariantList days;
    // Stops at the shorter list so both reads stay in range. The explicit QVariant keeps each pair
    // nested, as [[4, 2], [3, 1]]; appending a bare QVariantList would join its elements on as [4,
    // 2, 3, 1].
    for (qsizetype i = 0; i < m_stats.classicLoad.size() && i < m_stats.adaptiveLoad.size(); ++i)
        days.append(QVariant(QVariantList{m_stats.classicLoad.at(i), m_stats.adaptiveLoad.at(i)})); // one per day
    return days;
}

int StatsScreen::loadMax() const
{
    qint64 most = 0;
    // One maximum over both lists gives the two schedules a common scale.
    for (const QList<qint64> *load : {&m_stats.classicLoad, &m_stats.adaptiveLoad}) {
        for (const qint64 count : *load)
            most = std::max(most, count);
    }
    return int(most);
}

QString StatsScreen::loadLabel(int index) const
{
    if (index < 0 || index >= m_stats.classicLoad.size() || index >= m_stats.adaptiveLoad.size())
        return {};
    const QString day = index == 0 ? QStringLiteral("Today")
                                   : QLocale::c().toString(m_clock().today().addDays(index), QStringLiteral("ddd d MMM"));
    return QStringLiteral("%1: %2 reviews classic, %3 adaptive")
        .arg(day).arg(m_stats.classicLoad.at(index)).arg(m_stats.adaptiveLoad.at(index));
}

QString StatsScreen::loadSummary() const
{
    // The qint64 start value sets the type of the sum; a plain 0 would add up in int.
    const auto total = [](const QList<qint64> &load) { return std::accumulate(load.cbegin(), load.cend(), qint64(0)); };
    return QStringLiteral("Reviews in the next 30 days: %1 under Classic, %2 under Adaptive")
        .arg(total(m_stats.classicLoad)).arg(total(m_stats.adaptiveLoad));
}

QVariantList StatsScreen::modes() const
{
    QVariantList list;
    // QML matches these to the counts of month() by position, so the order has to stay that of
    // practiceModes().
    for (const PracticeModeDetail &detail : practiceModes())
        list.append(QVariantMap{{QStringLiteral("label"), detail.label}, {QStringLiteral("icon"), detail.icon}});
    return list;
}

QVariantList StatsScreen::stages() const
{
    const auto stage = [](const QString &label, int count) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("count"), count}};
    };
    return {stage(QStringLiteral("New"), m_stats.fresh), stage(QStringLiteral("Learning"), m_stats.learning),
            stage(QStringLiteral("Mature"), m_stats.mature)};
}

QVariantList StatsScreen::forecast() const
{
    QVariantList days;
    // Read once, so that all labels count from the same day even if midnight passes during the
    // loop.
    const QDate today = m_clock().today();
    for (qsizetype i = 0; i < m_stats.forecast.size(); ++i) {
        const QString label = i == 0 ? QStringLiteral("Today")
                                     : QLocale::c().toString(today.addDays(i), QStringLiteral("ddd d"));
        days.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("count"), m_stats.forecast.at(i)}});
    }
    return days;
}

int StatsScreen::forecastMax() const
{
    return maxOf(m_stats.forecast);
}

QString StatsScreen::yearSummary() const
{
    const auto practised = std::count_if(m_stats.yearCounts.cbegin(), m_stats.yearCounts.cend(),
                                         [](int count) { return count > 0; });
    const int total = std::accumulate(m_stats.yearCounts.cbegin(), m_stats.yearCounts.cend(), 0);
    // Counts of 0, 3 and 1 give "4 practices on 2 days in the last year; most in one day: 3"; a
    // total of 0 gets its own sentence instead.
    if (total == 0)
        return QStringLiteral("No practice in the last year");
    return QStringLiteral("%1 on %2 in the last year; most in one day: %3")
        .arg(practicesText(total), daysText(practised))
        .arg(yearMax());
}

QString StatsScreen::streakSummary() const
{
    // Each arg() call fills the lowest numbers still open, so the calls must follow the order of
    // the placeholders: %1 and %2, then %3, then %4 and %5.
    return QStringLiteral("Current streak %1, longest %2; daily goal of %3 items reached %4 in a row, longest %5")
        .arg(daysText(m_stats.currentStreak), daysText(m_stats.longestStreak))
        .arg(dailyGoal())
        .arg(daysText(goalStreak()), daysText(longestGoalStreak()));
}

QString StatsScreen::monthSummary() const
{
    // The braces set every sum to zero; without them the additions below would start from
    // indeterminate values.
    std::array<int, PracticeStats::modeCount> byMode{};
    for (const auto &counts : m_stats.monthByMode) {
        for (int mode = 0; mode < PracticeStats::modeCount; ++mode)
            byMode[mode] += counts[mode];
    }
    const int total = totalOf(byMode);
    if (total == 0)
        return QStringLiteral("No practice in the last 30 days");
    QStringList parts;
    for (int mode = 0; mode < PracticeStats::modeCount; ++mode) {
        if (byMode[mode] > 0)
            parts.append(QStringLiteral("%1 %2").arg(practiceModes().at(mode).label).arg(byMode[mode]));
    }
    return QStringLiteral("Last 30 days: %1; %2").arg(practicesText(total), parts.join(QStringLiteral(", ")));
}

QString StatsScreen::stageSummary() const
{
    return QStringLiteral("%1 new, %2 learning, %3 mature").arg(m_stats.fresh).arg(m_stats.learning).arg(m_stats.mature);
}

QString StatsScreen::forecastSummary() const
{
    QStringList parts;
    // Built from forecast() so the sentence uses the same day labels as the chart. Days with
    // nothing due are dropped: counts of 2, 0 and 1 from Sunday the 10th read "Today 2, Tue 12 1".
    const QVariantList days = forecast();
    for (const QVariant &day : days) {
        const QVariantMap map = day.toMap();
        if (map.value(QStringLiteral("count")).toInt() > 0)
            parts.append(QStringLiteral("%1 %2").arg(map.value(QStringLiteral("label")).toString()).arg(map.value(QStringLiteral("count")).toInt()));
    }
    if (parts.isEmpty())
        return QStringLiteral("Nothing due in the next 14 days");
    return QStringLiteral("Due in the next 14 days: ") + parts.join(QStringLiteral(", "));
}
