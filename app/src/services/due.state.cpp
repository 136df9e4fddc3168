/*
 * Turns a practice's interval and last change into a due state, and due states into chip texts, a
 * list order and a summary. stateOf() and statesOf() both go through stateIn(), which compares
 * calendar days rather than times. Rows with unusable values are logged and counted as due today,
 * so they stay in the list. The mode functions at the end use the grade and interval alone.
 */
#include "due.state.h"

#include "globals/dev.global.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr int modeCount = 6;

DueState dueNow(const QDate &today)
{
    return {DueState::Kind::dueToday, today, 0};
}

QString countOf(qint64 n, const QString &one, const QString &many)
{
    return QString::number(n) + u' ' + (n == 1 ? one : many);
}

DueState stateIn(const Practice &practice, const QDate &today, LocalDays &days)
{
    // Tested first, so a new item's last change is not read and cannot be reported as unreadable.
    if (practice.schedule().interval == 0)
        return {DueState::Kind::fresh, today, 0};
    if (practice.schedule().interval < 0 || practice.schedule().interval > Due::maxIntervalDays) {
        d(QStringLiteral("item %1 has an interval of %2 days; counted as due now")
              .arg(practice.itemId())
              .arg(practice.schedule().interval));
        return dueNow(today);
    }
    const auto changedOn = days.dayOf(practice.schedule().lastChange);
    if (!changedOn) {
        d(QStringLiteral("item %1 has a last change that cannot be read (\"%2\"); counted as due now")
              .arg(practice.itemId())
              .arg(practice.schedule().lastChange));
        return dueNow(today);
    }
    const QDate dueDay = changedOn->addDays(practice.schedule().interval);
    // Changed on 1 March with interval 3, an item is due on 4 March. On 6 March this gives -2,
    // which is overdue by 2 days; on 4 March 0; on 3 March 1.
    const qint64 ahead = today.daysTo(dueDay);
    if (ahead < 0)
        return {DueState::Kind::overdue, dueDay, -ahead};
    if (ahead == 0)
        return {DueState::Kind::dueToday, dueDay, 0};
    return {DueState::Kind::later, dueDay, ahead};
}

} // namespace

namespace Due {

DueState stateOf(const Practice &practice, const ScheduleClock &clock)
{
    LocalDays days(clock.zone);
    return stateIn(practice, clock.today(), days);
}

QList<DueState> statesOf(const QList<Practice> &practices, const ScheduleClock &clock)
{
    LocalDays days(clock.zone);
    // Read once, so the whole list is judged by the same day even if midnight passes meanwhile.
    const QDate today = clock.today();
    QList<DueState> states;
    states.reserve(practices.size());
    for (const Practice &practice : practices)
        states.append(stateIn(practice, today, days));
    return states;
}

QDate forecastDay(const Practice &practice, const QDate &today, LocalDays &days)
{
    const auto changedOn = days.dayOf(practice.schedule().lastChange);
    // Unlike stateIn(), a too large interval is cut rather than counted as due: 50000 becomes
    // 36500, while -5 becomes 0 and gives today.
    const qint64 interval = std::clamp<qint64>(practice.schedule().interval, 0, maxIntervalDays);
    if (interval == 0 || !changedOn)
        return today;
    return std::max(today, changedOn->addDays(interval));
}

QString chipText(const DueState &state)
{
    switch (state.kind) {
    case DueState::Kind::overdue:
        return QStringLiteral("Overdue ") + countOf(state.days, QStringLiteral("day"), QStringLiteral("days"));
    case DueState::Kind::dueToday:
        return QStringLiteral("Due today");
    case DueState::Kind::fresh:
        return QStringLiteral("New");
    case DueState::Kind::later:
        return state.days == 1 ? QStringLiteral("Tomorrow")
                               : QStringLiteral("In ") + countOf(state.days, QStringLiteral("day"), QStringLiteral("days"));
    }
    return {};
}

QList<int> order(const QList<DueState> &states)
{
    QList<int> rows(states.size());
    std::iota(rows.begin(), rows.end(), 0);
    // Overdue days count down, later days count up: one key sorts both.
    const auto key = [&states](int row) {
        const DueState &state = states.at(row);
        const qint64 within = state.kind == DueState::Kind::overdue ? -state.days
                              : state.kind == DueState::Kind::later  ? state.days
                                                                     : 0;
        // Kind's declaration order is the list order, so reordering the enum reorders the list.
        // Overdue by 5 and by 2 days give (0, -5) and (0, -2), so the longer overdue comes first.
        return std::pair(int(state.kind), within);
    };
    std::stable_sort(rows.begin(), rows.end(), [&key](int a, int b) { return key(a) < key(b); });
    return rows;
}

QString summary(const QList<DueState> &states)
{
    if (states.isEmpty())
        return {};
    qint64 due = 0;
    qint64 fresh = 0;
    for (const DueState &state : states) {
        due += state.isDue();
        fresh += state.kind == DueState::Kind::fresh;
    }
    // Whatever is neither due nor new is later, so the three numbers add up to the size of the
    // list.
    const qint64 later = states.size() - due - fresh;
    return QStringLiteral("%1 due · %2 new · %3 later").arg(due).arg(fresh).arg(later);
}

int suggestedModeIndex(const Practice &practice)
{
    if (practice.schedule().interval == 0 || practice.schedule().grade <= 0)
        return 0;
    // Grade 3 came from mode index 2, so index 3 is next; grades of 5 and above stay at index 5.
    return int(std::min<qint64>(practice.schedule().grade, modeCount - 1));
}

int lastModeIndex(const Practice &practice)
{
    if (practice.schedule().grade <= 0)
        return -1;
    // Grade 3 gives index 2; a grade above 6 is cut to 6 and gives the last index, 5.
    return int(std::min<qint64>(practice.schedule().grade, modeCount) - 1);
}

} // namespace Due
