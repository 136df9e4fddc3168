// Reading 10,000 typed references: short and full book names, numbered
// books, ranges across chapters, several parts, versions, and a share of
// misspelt books that go through the search for the closest name.
#include "passage.reference.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

QStringList typedReferences(int count)
{
    const QStringList forms{QStringLiteral("rom 8:28"), QStringLiteral("1 Cor 13:4\u20137"), QStringLiteral("Jn 3:16 WEB"),
                            QStringLiteral("Psalm 119:9-11, 105"), QStringLiteral("Gen 1:1-2:3"), QStringLiteral("Jude 3"),
                            QStringLiteral("I Corinthians 13:4"), QStringLiteral("Song of Songs 2:4"), QStringLiteral("Ps 23"),
                            QStringLiteral("Jhon 3:16")};
    QStringList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(forms.at(i % forms.size()));
    return list;
}

void readTenThousand(benchmark::State &state)
{
    const QStringList references = typedReferences(int(state.range(0)));
    qint64 read = 0;
    for (auto _ : state) {
        for (const QString &reference : references)
            read += PassageReading::of(reference).reference.has_value();
    }
    benchmark::DoNotOptimize(read);
}
BENCHMARK(readTenThousand)->Arg(10'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
