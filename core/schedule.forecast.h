#pragma once

#include "schedule.choice.h"
#include "schedule.h"

#include <QDate>
#include <QList>

// The grade a forecast answers every review with: SuperMemo-2's pass that
// leaves the ease as it is, and Good to the adaptive schedule.
inline constexpr qint64 forecastGrade = 4;

// How many reviews fall due on each of the `days` UTC days from `today`:
// an item counts on the day its schedule falls due (today when overdue),
// is then reviewed that day as answered Good under `choice`, and counts
// again wherever its next review falls within the window. New items
// (interval 0) are not reviews yet and are left out.
QList<qint64> forecastLoad(const QList<Schedule> &schedules, const QDate &today, int days,
                           const ScheduleChoice &choice);
