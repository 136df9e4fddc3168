// A change of schedule on the real kardia-server: "PUT user/settings" for a
// user whose 1,000 listed items have 100,000 grade events between them, each
// answer waiting for every item to be refolded and written in one
// transaction. Rounds alternate adaptive and classic.
#include "database.h"
#include "item.draft.h"
#include "journal.store.h"
#include "library.store.h"
#include "practice.store.h"
#include "settings.store.h"
#include "filled.server.h"
#include "test_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>

namespace {

constexpr int items = 1'000;
constexpr int events = 100'000;
const QString email = QStringLiteral("bench@example.org");

// Through the server's own stores while it is stopped: each item graded in
// turn, a review a few days after the last, with what was recalled; every
// tenth is study.
bool fill(const QString &dataDir)
{
    StoppedServer stopped(dataDir, email);
    if (stopped.userId == 0)
        return false;
    Transaction transaction(stopped.database);
    QList<qint64> itemIds;
    for (int i = 0; i < items; ++i) {
        ItemDraft draft;
        draft.title = QStringLiteral("Bench %1").arg(i);
        draft.content = QStringLiteral("Graded a hundred times.");
        itemIds.append(stopped.library.create(draft, stopped.userId).item.id());
        stopped.practices.add(stopped.userId, itemIds.constLast());
    }
    const QDateTime start(QDate(2023, 1, 2), QTime(8, 0), Qt::UTC);
    for (int n = 0; n < events; ++n) {
        GradeEvent event{QUuid::createUuid().toString(QUuid::WithoutBraces), itemIds.at(n % items), 1 + n % 6,
                         start.addSecs(qint64(n / items) * 3 * 86400 + n % items).toString(Qt::ISODateWithMs)};
        if (n % 10 != 9)
            event.recall = double((n * 37) % 101) / 100;
        stopped.journal.grade(stopped.userId, event);
    }
    transaction.commit();
    return true;
}

void switchHundredThousandEvents(benchmark::State &state)
{
    QTemporaryDir dir;
    TestServer server;
    if (const auto problem = startFilled(server, dir.path(), email, fill)) {
        state.SkipWithError(qPrintable(*problem));
        return;
    }
    const auto cookie = server.signIn(email);
    bool adaptive = false;
    double adaptiveMs = 0;
    double classicMs = 0;
    for (auto _ : state) {
        adaptive = !adaptive;
        QElapsedTimer timer;
        timer.start();
        const auto reply = server.request("PUT", QStringLiteral("user/settings"),
                                          adaptive ? R"({"schedule":"adaptive"})" : R"({"schedule":"classic"})", cookie);
        (adaptive ? adaptiveMs : classicMs) += double(timer.nsecsElapsed()) / 1e6;
        if (reply.status != 200)
            state.SkipWithError("the switch was refused");
    }
    const double rounds = double(state.iterations()) / 2;
    state.counters["toAdaptiveMs"] = adaptiveMs / rounds;
    state.counters["toClassicMs"] = classicMs / rounds;
}
BENCHMARK(switchHundredThousandEvents)->Unit(benchmark::kMillisecond)->Iterations(6);

} // namespace
