#pragma once

#include "globals/service.registry.h"
#include "schedule.clock.h"

#include <QDate>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

// Tells when the user's local calendar day moves on, so what is due today
// follows the clock: at local midnight, and after the wall clock jumps (the
// computer woke from sleep, the clock or the time zone was set), which a
// check each minute notices: timers stand still while the computer sleeps.
class DayWatcher : public QObject, public Registered<DayWatcher>
{
    Q_OBJECT

public:
    using Clock = std::function<ScheduleClock()>;

    // Tests hand in a clock of their own and call check().
    explicit DayWatcher(Clock clock = &ScheduleClock::system, QObject *parent = nullptr);

    QDate today() const { return m_today; }
    // Compares the clock's day with the last one seen; a different one is
    // announced and the midnight timer set anew.
    void check();

    // From the clock's "now" to the start of the next local day in its zone
    // (23 or 25 hours on a day the clocks change).
    static std::chrono::milliseconds untilNextDay(const ScheduleClock &clock);
    std::chrono::milliseconds midnightTimerInterval() const { return m_midnight.intervalAsDuration(); }

Q_SIGNALS:
    void dayChanged(QDate today);

private:
    void armMidnight();

    Clock m_clock;
    QDate m_today;
    QTimer m_midnight;
    QTimer m_minute;
};
