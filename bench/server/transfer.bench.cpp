// A user's items in and everything out, on the real kardia-server over
// loopback, on SQLite and on PostgreSQL (a throw-away cluster, as the tests
// start one): "item/CreateMany" with 500 new items, a fifth of them Bible
// passages, and "user/export" of 1,000 listed items with 100,000 events.
// Each round's time is the request's, from sending to the last byte.
#include "filled.server.h"
#include "test_postgres.h"
#include "test_server.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int batchItems = 500;
constexpr int rounds = 10;
constexpr int listedItems = 1'000;
constexpr int events = 100'000;
const QString email = QStringLiteral("bench@example.org");

// One cluster for the whole run, started when first needed.
TestPostgres *postgres()
{
    static std::unique_ptr<TestPostgres> cluster;
    static bool started = false;
    if (!cluster) {
        cluster = std::make_unique<TestPostgres>();
        started = cluster->start();
        if (started)
            qputenv("KARDIA_DATABASE_PASSWORD", cluster->password().toUtf8());
    }
    return started ? cluster.get() : nullptr;
}

// Starts the server on a fresh SQLite folder or PostgreSQL database, filled
// by `fill` (through the stopped server's stores) when one is given. The
// reason when that failed.
std::optional<QString> start(bool postgresql, TestServer &server, const QString &dataDir,
                             const std::function<bool(StoppedServer &)> &fill = {})
{
    std::optional<DatabaseAddress> address;
    if (postgresql) {
        static int databases = 0;
        TestPostgres *cluster = postgres();
        if (!cluster)
            return QStringLiteral("PostgreSQL did not start");
        const QString url = cluster->createDatabase(QStringLiteral("bench%1").arg(++databases));
        if (url.isEmpty())
            return cluster->errorString();
        server.setExtraArguments({QStringLiteral("--database"), url});
        address = DatabaseAddress::fromUrl(url);
    }
    if (!fill)
        return server.start(dataDir) ? std::nullopt : std::optional(QStringLiteral("the server did not start"));
    return startFilled(server, dataDir, email, [&](const QString &) {
        if (address) {
            StoppedServer stopped(*address, email);
            return fill(stopped);
        }
        StoppedServer stopped(dataDir, email);
        return fill(stopped);
    });
}

// Round `round`'s body: lines of text with two tags each, and passages the
// library lacks, tagged "Bible".
QByteArray batch(int round)
{
    QJsonArray drafts;
    for (int n = 0; n < batchItems; ++n) {
        QJsonObject item;
        QJsonArray tags{QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("title"), QStringLiteral("Bible")}}};
        if (n % 5 == 0) {
            const int verse = 1 + n / 5;
            item = {{QStringLiteral("title"), QStringLiteral("Ps 119:%1-%2").arg(verse).arg(verse + round)},
                    {QStringLiteral("content"), QStringLiteral("KJV")}};
        } else {
            item = {{QStringLiteral("title"), QStringLiteral("Line %1 of set %2").arg(n).arg(round)},
                    {QStringLiteral("content"), QStringLiteral("The words of line %1, to be learnt by heart.").arg(n)}};
            tags = {QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("title"), QStringLiteral("Imported")}},
                    QJsonObject{{QStringLiteral("id"), 0}, {QStringLiteral("title"), QStringLiteral("Set %1").arg(round)}}};
        }
        drafts.append(QJsonObject{{QStringLiteral("item"), item}, {QStringLiteral("tags"), tags}});
    }
    return QJsonDocument(drafts).toJson(QJsonDocument::Compact);
}

void createManyFiveHundred(benchmark::State &state, bool postgresql)
{
    QTemporaryDir dir;
    TestServer server;
    if (const auto problem = start(postgresql, server, dir.path())) {
        state.SkipWithError(qPrintable(*problem));
        return;
    }
    const auto cookie = server.signIn(email);
    int round = 0;
    for (auto _ : state) {
        const QByteArray body = batch(round++);
        QElapsedTimer timer;
        timer.start();
        const auto reply = server.request("POST", QStringLiteral("item/CreateMany"), body, cookie);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (reply.status != 200 || QJsonDocument::fromJson(reply.body).array().size() != batchItems)
            state.SkipWithError("the batch was refused");
    }
}
BENCHMARK_CAPTURE(createManyFiveHundred, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(rounds);
BENCHMARK_CAPTURE(createManyFiveHundred, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(rounds);

void exportHundredThousandEvents(benchmark::State &state, bool postgresql)
{
    QTemporaryDir dir;
    TestServer server;
    const auto problem = start(postgresql, server, dir.path(),
                               [](StoppedServer &stopped) { return fillGradedList(stopped, listedItems, events); });
    if (problem) {
        state.SkipWithError(qPrintable(*problem));
        return;
    }
    const auto cookie = server.signIn(email);
    qsizetype bytes = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto reply = server.request("GET", QStringLiteral("user/export"), {}, cookie);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        bytes = reply.body.size();
        if (reply.status != 200)
            state.SkipWithError("the export was refused");
    }
    const QJsonObject document = QJsonDocument::fromJson(server.request("GET", QStringLiteral("user/export"), {}, cookie).body).object();
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["events"] = double(document[QStringLiteral("events")].toArray().size());
    state.counters["items"] = double(document[QStringLiteral("practices")].toArray().size());
}
BENCHMARK_CAPTURE(exportHundredThousandEvents, sqlite, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(exportHundredThousandEvents, postgresql, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
