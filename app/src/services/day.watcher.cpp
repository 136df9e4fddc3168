#include "day.watcher.h"

#include "globals/dev.global.h"

#include <algorithm>

using namespace std::chrono_literals;

DayWatcher::DayWatcher(Clock clock, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_today(m_clock().today())
{
    m_midnight.setSingleShot(true);
    // A coarse timer may fire up to 5 % early, which is over an hour here.
    m_midnight.setTimerType(Qt::PreciseTimer);
    connect(&m_midnight, &QTimer::timeout, this, [this] {
        check();
        armMidnight(); // also when it fired a little early and the day is the same
    });
    m_minute.setInterval(1min);
    connect(&m_minute, &QTimer::timeout, this, &DayWatcher::check);
    m_minute.start();
    armMidnight();
}

void DayWatcher::check()
{
    const QDate today = m_clock().today();
    if (today == m_today)
        return;
    d(QStringLiteral("the local day is now %1").arg(today.toString(Qt::ISODate)));
    m_today = today;
    armMidnight();
    Q_EMIT dayChanged(today);
}

std::chrono::milliseconds DayWatcher::untilNextDay(const ScheduleClock &clock)
{
    const QDateTime now = clock.now.toTimeZone(clock.zone);
    const QDateTime next = now.date().addDays(1).startOfDay(clock.zone);
    return std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(next)));
}

void DayWatcher::armMidnight()
{
    // A moment past midnight, so the clock reads the new day when it fires.
    m_midnight.start(untilNextDay(m_clock()) + 500ms);
}
