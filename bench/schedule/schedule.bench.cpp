// The practice list of 10,000 items arranged by due state (states, order,
// chips and summary), and every Stats series from a journal of 100,000 rows
// over a year and those 10,000 schedules.
#include "screens/practice/due.rows.h"
#include "services/practice.stats.h"

#include <benchmark/benchmark.h>

namespace {

// A fixed moment keeps the due states the same whatever day the bench runs; it is 12:00 in Berlin,
// then at UTC+1.
const ScheduleClock clock{QDateTime(QDate(2024, 3, 10), QTime(11, 0), Qt::UTC), QTimeZone("Europe/Berlin")};

// Days count back from the clock and minutes then count forward: 1 day and 90 minutes give 9
// March, 12:30 UTC.
QString stampDaysAgo(int days, int minutes)
{
    return clock.now.addDays(-days).addSecs(minutes * 60).toString(Qt::ISODateWithMs);
}

QList<PracticeWithItemWithTags> practiceList(int items)
{
    QList<PracticeWithItemWithTags> list;
    list.reserve(items);
    for (int n = 0; n < items; ++n) {
        // Every seventh item has interval 0; the rest scatter over 0 to 199, since 37 shares no
        // factor with 200. Item 8 gets 296 % 200 = 96.
        const qint64 interval = n % 7 == 0 ? 0 : (n * 37) % 200;
        const Practice practice(0, n, Schedule{1 + n % 6, interval, 3, 2.5, stampDaysAgo(n % 120, n % 1440)});
        const Item item(n, QStringLiteral("Saying %1").arg(n), QStringLiteral("Plain text %1").arg(n),
                        stampDaysAgo(400, 0), 0);
        list.append({practice, ItemWithTags{item, {}, {}, {}}});
    }
    return list;
}

QList<PracticeChange> journal(int rows)
{
    QList<PracticeChange> list;
    list.reserve(rows);
    for (int n = 0; n < rows; ++n) // spread over the last year, oldest first
        list.append(PracticeChange(n, n % 10'000, Schedule{1 + n % 6, 1, 1, 2.5, stampDaysAgo(365 - int(qint64(n) * 365 / rows), n % 1440)}));
    return list;
}

void orderTenThousandItems(benchmark::State &state)
{
    const auto list = practiceList(10'000);
    for (auto _ : state) {
        DueRows rows = DueRows::arrange(list, clock);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(orderTenThousandItems)->Unit(benchmark::kMillisecond);

void statsFromHundredThousandRows(benchmark::State &state)
{
    const auto rows = journal(100'000);
    QList<Practice> schedules;
    // The schedules are copied out before the loop, so building the list is not timed.
    for (const auto &entry : practiceList(10'000))
        schedules.append(entry.practice);
    for (auto _ : state) {
        PracticeStats stats = PracticeStats::from(rows, schedules, clock);
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK(statsFromHundredThousandRows)->Unit(benchmark::kMillisecond);

} // namespace
