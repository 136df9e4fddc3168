#pragma once

#include <QDate>
#include <QList>

// Runs of consecutive local days. The run that reaches today, or yesterday
// while today has none yet, is the current one; days after today (a clock
// that ran ahead elsewhere) belong to no run.
struct DayStreaks
{
    int current = 0;
    int longest = 0;

    // `days` in ascending order, each once.
    static DayStreaks of(const QList<QDate> &days, const QDate &today);
};
