// "practice/History" of the real kardia-server for a user with 100,000
// journal rows: every page, over loopback, from the first request to the
// last byte of the last page.
#include "database.h"
#include "journal.store.h"
#include "practice.store.h"
#include "library.store.h"
#include "settings.store.h"
#include "item.draft.h"
#include "filled.server.h"
#include "test_server.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int rows = 100'000;
const QString email = QStringLiteral("bench@example.org");

// Through the server's own stores while it is stopped: one listed item
// graded `rows` times.
bool fill(const QString &dataDir)
{
    // A `userId` of 0 ends the fill before anything is written, and the false return goes back
    // through `startFilled`.
    StoppedServer stopped(dataDir, email);
    if (stopped.userId == 0)
        return false;
    // One transaction spans the item, its list entry and all the journal rows, so the appends
    // share a single commit instead of each paying for its own.
    Transaction transaction(stopped.database);
    ItemDraft draft;
    draft.title = QStringLiteral("Bench");
    draft.content = QStringLiteral("Graded again and again.");
    const qint64 itemId = stopped.library.create(draft, stopped.userId).item.id();
    stopped.practices.add(stopped.userId, itemId);
    const QDateTime start(QDate(2023, 3, 10), QTime(8, 0), Qt::UTC);
    for (int n = 0; n < rows; ++n) {
        PracticeUpdate update;
        update.itemId = itemId;
        // Grade cycles through 1 to 6, interval 1 to 30 and repetition 0 to 8, straight from `n`
        // without folding any schedule: row 31 gets grade 2, interval 2, repetition 4.
        update.schedule.grade = 1 + n % 6;
        update.schedule.interval = 1 + n % 30;
        update.schedule.repetition = n % 9;
        // At 315 s apart the rows span just under a year: the last, n = 99,999, falls 364 days
        // 13:54:45 after the start.
        update.schedule.lastChange = start.addSecs(qint64(n) * 315).toString(Qt::ISODateWithMs);
        stopped.journal.append(stopped.userId, update);
    }
    transaction.commit();
    return true;
}

void historyOfHundredThousandRows(benchmark::State &state)
{
    QTemporaryDir dir;
    TestServer server;
    if (const auto problem = startFilled(server, dir.path(), email, fill)) {
        state.SkipWithError(qPrintable(*problem));
        return;
    }
    const auto cookie = server.signIn(email);
    qint64 received = 0;
    for (auto _ : state) {
        // Starting again from zero keeps the count to one full walk, so `received` can be compared
        // with `rows` after the loop.
        received = 0;
        QString after;
        for (;;) {
            const auto reply = server.request("GET", QStringLiteral("practice/History") + (after.isEmpty() ? QString() : QStringLiteral("?after=") + after), {}, cookie);
            const QJsonObject page = QJsonDocument::fromJson(reply.body).object();
            received += page[QStringLiteral("rows")].toArray().size();
            // A failed reply ends the walk early; the short count then shows up in the check after
            // the loop.
            if (reply.status != 200 || page[QStringLiteral("next")].isNull())
                break;
            after = page[QStringLiteral("next")].toString();
        }
    }
    state.counters["rows"] = double(received);
    if (received != rows)
        state.SkipWithError("not every row came");
}
BENCHMARK(historyOfHundredThousandRows)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
