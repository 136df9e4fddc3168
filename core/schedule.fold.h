#pragma once

#include "schedule.step.h"

#include <QList>

// The order every fold uses: by time, ties by id.
bool foldsBefore(const FoldStep &a, const FoldStep &b);

// Sorts the steps into fold order (stable, so equal keys keep theirs).
void sortForFold(QList<FoldStep> &steps);

// An item's schedule: the steps of its events, in fold order, from `start`.
// `steps` is sorted in place.
Schedule foldSchedule(Schedule start, QList<FoldStep> &steps, const ScheduleChoice &choice);

// The schedule after each step of `steps`, already in fold order.
QList<Schedule> foldTrail(Schedule start, const QList<FoldStep> &steps, const ScheduleChoice &choice);
