#include "schedule.fold.h"

#include <algorithm>
#include <cmath>

Schedule superMemo2(const Schedule &schedule, qint64 grade, QString at)
{
    Schedule next{.grade = grade, .lastChange = std::move(at)};
    if (grade < 3) {
        next.interval = 1;
        next.repetition = 0;
    } else {
        if (schedule.repetition == 0)
            next.interval = 1;
        else if (schedule.repetition == 1)
            next.interval = 6;
        else
            next.interval = std::llround(double(schedule.interval) * schedule.ease);
        next.repetition = schedule.repetition + 1;
    }
    const double miss = double(5 - grade);
    next.ease = std::max(schedule.ease + (0.1 - miss * (0.08 + miss * 0.02)), minimumEase);
    return next;
}

bool foldsBefore(const FoldStep &a, const FoldStep &b)
{
    return a.atMSecs != b.atMSecs ? a.atMSecs < b.atMSecs : a.id < b.id;
}

void sortForFold(QList<FoldStep> &steps)
{
    std::stable_sort(steps.begin(), steps.end(), foldsBefore);
}

Schedule foldSchedule(Schedule start, QList<FoldStep> &steps)
{
    sortForFold(steps);
    for (const FoldStep &step : std::as_const(steps))
        start = superMemo2(start, step.grade, step.at);
    return start;
}

QList<Schedule> foldTrail(Schedule start, const QList<FoldStep> &steps)
{
    QList<Schedule> trail;
    trail.reserve(steps.size());
    for (const FoldStep &step : steps)
        trail.append(start = superMemo2(start, step.grade, step.at));
    return trail;
}
