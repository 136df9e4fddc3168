#pragma once

#include "schedule.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// A schedule as the tables hold it: `practices` under these column names,
// a journal row the schedule it replaced under the same names after "prev_".
namespace ScheduleColumns {

// "grade, interval, repetition, ease, last_change, stability, difficulty",
// each name after `prefix`.
QString names(const QString &prefix = {});
// "grade = ?, interval = ?, …" in the same order, for an UPDATE.
QString assignments();

// The schedule in the query's columns from `first` on, in that order.
Schedule read(const QSqlQuery &query, int first);
// Its values to bind, in that order.
QVariantList values(const Schedule &schedule);

} // namespace ScheduleColumns
