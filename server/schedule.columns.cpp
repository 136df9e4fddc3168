/*
 * Holds the column order that a schedule's SQL text and its bound values share. The text is built
 * from the list, while read and values repeat the order by hand, so a new column needs the same
 * position in all three.
 */
#include "schedule.columns.h"

#include <QStringList>

namespace ScheduleColumns {
namespace {

const QStringList columns{QStringLiteral("grade"),       QStringLiteral("interval"),  QStringLiteral("repetition"),
                          QStringLiteral("ease"),        QStringLiteral("last_change"),
                          QStringLiteral("stability"),   QStringLiteral("difficulty")};

} // namespace

QString names(const QString &prefix)
{
    QStringList named;
    for (const QString &column : columns)
        named.append(prefix + column);
    return named.join(QStringLiteral(", "));
}

QString assignments()
{
    // The separator gives " = ?" to each name but the last, which the appended piece covers: a and
    // b become "a = ?, b = ?".
    return columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?");
}

Schedule read(const QSqlQuery &query, int first)
{
    // Columns are found by offset alone: with first 2, grade is column 2 and difficulty column 8.
    Schedule schedule{query.value(first).toLongLong(), query.value(first + 1).toLongLong(),
                      query.value(first + 2).toLongLong(), query.value(first + 3).toDouble(),
                      query.value(first + 4).toString()};
    schedule.stability = query.value(first + 5).toDouble();
    schedule.difficulty = query.value(first + 6).toDouble();
    return schedule;
}

QVariantList values(const Schedule &schedule)
{
    return {schedule.grade,      schedule.interval,  schedule.repetition, schedule.ease,
            schedule.lastChange, schedule.stability, schedule.difficulty};
}

} // namespace ScheduleColumns
