/*
 * Counts the reviews falling on each coming day by playing every schedule forward as if each
 * review were graded good.
 */
#include "schedule.forecast.h"

#include "schedule.step.h"

#include <QDateTime>

#include <algorithm>

QList<qint64> forecastLoad(const QList<Schedule> &schedules, const QDate &today, int days,
                           const ScheduleChoice &choice)
{
    QList<qint64> load(std::max(days, 0), 0);
    for (Schedule schedule : schedules) {
        // Items without a positive interval are not counted.
        if (schedule.interval <= 0)
            continue;
        QDate due = QDate::fromString(schedule.due(), Qt::ISODate);
        if (!due.isValid())
            due = today;
        // Overdue items count on day 0.
        for (qint64 ahead = std::max<qint64>(today.daysTo(due), 0); ahead < days;) {
            ++load[ahead];
            // Reviewed at noon of the day it counted on.
            const QDateTime at(today.addDays(ahead), QTime(12, 0), Qt::UTC);
            const FoldStep good{at.toMSecsSinceEpoch(), {}, forecastGrade, at.toString(Qt::ISODateWithMs),
                                std::nullopt, qint64(Fsrs::Rating::good)};
            schedule = nextSchedule(schedule, good, choice);
            // At least one day on, so the loop ends. Due in 2 days with a next interval of 3, an
            // item counts on days 2 and 5.
            ahead += std::max<qint64>(schedule.interval, 1);
        }
    }
    return load;
}
