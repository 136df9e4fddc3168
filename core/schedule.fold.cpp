/*
 * Runs an item's steps through nextSchedule, each starting from the result before it. foldSchedule
 * sorts first and keeps the last result; foldTrail keeps them all and relies on the caller's
 * order.
 */
#include "schedule.fold.h"

#include <algorithm>

bool foldsBefore(const FoldStep &a, const FoldStep &b)
{
    return a.atMSecs != b.atMSecs ? a.atMSecs < b.atMSecs : a.id < b.id;
}

void sortForFold(QList<FoldStep> &steps)
{
    std::stable_sort(steps.begin(), steps.end(), foldsBefore);
}

Schedule foldSchedule(Schedule start, QList<FoldStep> &steps, const ScheduleChoice &choice)
{
    sortForFold(steps);
    for (const FoldStep &step : std::as_const(steps))
        start = nextSchedule(start, step, choice);
    return start;
}

QList<Schedule> foldTrail(Schedule start, const QList<FoldStep> &steps, const ScheduleChoice &choice)
{
    QList<Schedule> trail;
    trail.reserve(steps.size());
    // The assignment carries the result into the next step as it is stored.
    for (const FoldStep &step : steps)
        trail.append(start = nextSchedule(start, step, choice));
    return trail;
}
