// Folding grade events into a schedule with foldSchedule, sorting included:
// 10,000 events of one item, 10,000 events of one user over 100 items (split
// by item, then each folded), the server's refold of 10,000 (sort and
// foldTrail), and 100,000 events of one item with the process's peak
// resident memory, to show a long history folds without running short; all
// under SuperMemo-2. Then, under both schedules, the refold of a whole list
// that a change of schedule makes (1,000 items, 100,000 events) and the due
// load of the next 30 days for 1,000 items.
#include "schedule.fold.h"
#include "schedule.forecast.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>

#include <sys/resource.h>

namespace {

const qint64 startMSecs = QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch();
constexpr qint64 yearMSecs = 365LL * 24 * 3600 * 1000;

// The peak resident memory of this process so far, in MiB.
double peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // ru_maxrss is in kB on Linux
}

QString uuidFrom(std::mt19937_64 &random)
{
    QByteArray bytes(16, Qt::Uninitialized);
    for (int i = 0; i < 16; i += 8) {
        const quint64 value = random();
        std::memcpy(bytes.data() + i, &value, 8);
    }
    bytes[6] = char((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = char((bytes[8] & 0x3f) | 0x80); // variant 1
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

// `count` events over a year, in the order they might arrive from several
// devices (shuffled); a tenth share their millisecond with another, so ties
// are broken by id. Nine in ten say how much was recalled; the rest are study.
QList<GradeEvent> events(int count, int items, std::uint64_t seed = 7)
{
    std::mt19937_64 random(seed);
    QList<GradeEvent> list;
    list.reserve(count);
    qint64 lastAt = startMSecs;
    for (int n = 0; n < count; ++n) {
        const qint64 at = n % 10 == 9 ? lastAt : startMSecs + qint64(random() % yearMSecs);
        lastAt = at;
        GradeEvent event{uuidFrom(random), n % items, qint64(1 + random() % 6),
                         QDateTime::fromMSecsSinceEpoch(at, Qt::UTC).toString(Qt::ISODateWithMs)};
        if (n % 10 != 3)
            event.recall = double(random() % 1001) / 1000;
        list.append(event);
    }
    std::shuffle(list.begin(), list.end(), random);
    return list;
}

QList<FoldStep> stepsOf(const QList<GradeEvent> &events)
{
    QList<FoldStep> steps;
    steps.reserve(events.size());
    for (const GradeEvent &event : events)
        steps.append(FoldStep::of(event));
    return steps;
}

void foldOneItem(benchmark::State &state)
{
    const QList<FoldStep> arrived = stepsOf(events(int(state.range(0)), 1));
    for (auto _ : state) {
        state.PauseTiming();
        QList<FoldStep> steps = arrived;
        steps.detach(); // the copy is not what is timed
        state.ResumeTiming();
        benchmark::DoNotOptimize(foldSchedule(Schedule{}, steps, ScheduleChoice{}));
        state.PauseTiming();
        steps = {};
        state.ResumeTiming();
    }
    state.counters["events"] = double(arrived.size());
}
BENCHMARK(foldOneItem)->Arg(10'000)->Unit(benchmark::kMillisecond);

// A user's events as they came, split by item and each item folded.
void foldOneUserHundredItems(benchmark::State &state)
{
    const QList<FoldStep> arrived = stepsOf(events(int(state.range(0)), 100));
    QList<qint64> itemOf;
    for (qsizetype n = 0; n < arrived.size(); ++n)
        itemOf.append(n % 100);
    for (auto _ : state) {
        QHash<qint64, QList<FoldStep>> byItem;
        byItem.reserve(100);
        for (qsizetype n = 0; n < arrived.size(); ++n)
            byItem[itemOf[n]].append(arrived[n]);
        for (auto it = byItem.begin(); it != byItem.end(); ++it)
            benchmark::DoNotOptimize(foldSchedule(Schedule{}, it.value(), ScheduleChoice{}));
    }
    state.counters["events"] = double(arrived.size());
}
BENCHMARK(foldOneUserHundredItems)->Arg(10'000)->Unit(benchmark::kMillisecond);

// What the server's refold does once the rows are read: sort, then the
// schedule after every step.
void trailOneItem(benchmark::State &state)
{
    const QList<FoldStep> arrived = stepsOf(events(int(state.range(0)), 1));
    for (auto _ : state) {
        state.PauseTiming();
        QList<FoldStep> steps = arrived;
        steps.detach();
        state.ResumeTiming();
        sortForFold(steps);
        benchmark::DoNotOptimize(foldTrail(Schedule{}, steps, ScheduleChoice{}));
    }
}
BENCHMARK(trailOneItem)->Arg(10'000)->Unit(benchmark::kMillisecond);

// 100,000 events of one item folded; the peak memory counts the events,
// their steps and the copy each round sorts.
void foldHundredThousand(benchmark::State &state)
{
    const double peakBefore = peakRssMiB();
    const QList<GradeEvent> list = events(int(state.range(0)), 1, 11);
    const QList<FoldStep> arrived = stepsOf(list);
    for (auto _ : state) {
        state.PauseTiming();
        QList<FoldStep> steps = arrived;
        steps.detach();
        state.ResumeTiming();
        benchmark::DoNotOptimize(foldSchedule(Schedule{}, steps, ScheduleChoice{}));
        state.PauseTiming();
        steps = {}; // freeing is not folding
        state.ResumeTiming();
    }
    state.counters["events"] = double(arrived.size());
    state.counters["peakRssMiB"] = peakRssMiB();
    state.counters["peakBeforeMiB"] = peakBefore;
}
BENCHMARK(foldHundredThousand)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(10);

const ScheduleChoice classic{};
const ScheduleChoice adaptive{ScheduleChoice::Kind::adaptive, ScheduleChoice::defaultTargetRecall};

const ScheduleChoice &choiceOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? classic : adaptive;
}

// Each item's steps of 100,000 events over 1,000 items, already apart.
QList<QList<FoldStep>> listSteps()
{
    const QList<GradeEvent> list = events(100'000, 1'000, 13);
    QList<QList<FoldStep>> byItem(1'000);
    for (const GradeEvent &event : list)
        byItem[event.itemId].append(FoldStep::of(event));
    return byItem;
}

// What a change of schedule does once the rows are read: every item of the
// list sorted and its trail folded (arg 0 classic, 1 adaptive).
void refoldThousandItems(benchmark::State &state)
{
    const QList<QList<FoldStep>> arrived = listSteps();
    for (auto _ : state) {
        state.PauseTiming();
        QList<QList<FoldStep>> steps = arrived;
        for (QList<FoldStep> &item : steps)
            item.detach();
        state.ResumeTiming();
        for (QList<FoldStep> &item : steps) {
            sortForFold(item);
            benchmark::DoNotOptimize(foldTrail(Schedule{}, item, choiceOf(state)));
        }
    }
    state.counters["events"] = 100'000;
}
BENCHMARK(refoldThousandItems)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The reviews falling due on each of the next 30 days for 1,000 items, each
// answered Good as it comes (arg 0 classic, 1 adaptive); the schedules are
// the fold of a year of events under the same schedule.
void forecastThirtyDays(benchmark::State &state)
{
    QList<QList<FoldStep>> byItem = listSteps();
    QList<Schedule> schedules;
    for (QList<FoldStep> &item : byItem)
        schedules.append(foldSchedule(Schedule{}, item, choiceOf(state)));
    const QDate today = QDateTime::fromMSecsSinceEpoch(startMSecs + yearMSecs, Qt::UTC).date();
    QList<qint64> load;
    for (auto _ : state)
        benchmark::DoNotOptimize(load = forecastLoad(schedules, today, 30, choiceOf(state)));
    state.counters["reviews"] = double(std::accumulate(load.cbegin(), load.cend(), qint64(0)));
}
BENCHMARK(forecastThirtyDays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
