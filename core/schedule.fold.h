#pragma once

#include "grade.event.h"
#include "schedule.h"

#include <QList>

// SuperMemo-2 never lets the ease fall below this.
inline constexpr double minimumEase = 1.3;

// One SuperMemo-2 step from a schedule, graded at the time given: a grade
// below 3 starts the repetitions again; the ease moves with every grade.
Schedule superMemo2(const Schedule &schedule, qint64 grade, QString at);

// An event as the fold needs it: its order key and grade.
struct FoldStep
{
    qint64 atMSecs = 0;
    QString id;
    qint64 grade = 0;
    QString at;

    static FoldStep of(const GradeEvent &event) { return {event.atMSecs(), event.id, event.grade, event.at}; }
};

// The order every fold uses: by time, ties by id.
bool foldsBefore(const FoldStep &a, const FoldStep &b);

// Sorts the steps into fold order (stable, so equal keys keep theirs).
void sortForFold(QList<FoldStep> &steps);

// An item's schedule: the steps of its events, in fold order, from `start`.
// `steps` is sorted in place.
Schedule foldSchedule(Schedule start, QList<FoldStep> &steps);

// The schedule after each step of `steps`, already in fold order.
QList<Schedule> foldTrail(Schedule start, const QList<FoldStep> &steps);
