/*
 * Walks the ascending days once, counting a run that starts again at 1 after a gap.
 */
#include "day.streaks.h"

#include <algorithm>

DayStreaks DayStreaks::of(const QList<QDate> &days, const QDate &today)
{
    DayStreaks streaks;
    int run = 0;
    QDate previous;
    for (const QDate &day : days) {
        if (day > today)
            break;
        run = previous.isValid() && previous.daysTo(day) == 1 ? run + 1 : 1;
        streaks.longest = std::max(streaks.longest, run);
        previous = day;
    }
    // With today the 10th, a last day of the 9th still counts (1 day), the 8th does not (2).
    if (previous.isValid() && previous.daysTo(today) <= 1)
        streaks.current = run;
    return streaks;
}
