// The user's state file with a 1,000-item list (half KJV passages) on a local
// kardia-server: prints the second online start (passages from the snapshot),
// the offline start from the snapshot, one outbox commit (p50/p99) and the
// time to send 1,000 waiting grades once the server answers again.
#include "blocking_wait.h"
#include "client_fixture.h"
#include "db.fixture.h"
#include "fault_server.h"
#include "log_capture.h"
#include "practice.list.seed.h"
#include "test_server.h"

#include "services/authenticated.service.h"
#include "services/outbox.service.h"
#include "services/practice.service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using bench::entries;

namespace {

// Counts the requests by their log lines, signed in or anonymous, since the capture was made.
qsizetype requestsIn(const LogCapture &log)
{
    const QStringList messages = log.messages();
    return std::count_if(messages.cbegin(), messages.cend(),
                         [](const QString &m) { return m.startsWith(u"auth: "_s) || m.startsWith(u"anonymous: "_s); });
}

struct Start
{
    qint64 ms;
    qsizetype listed;
    qsizetype requests;
};

// Plays one start of the application with a new service on the shared outbox, so what carries over
// between calls is what was stored, not the service's memory.
Start startOnce(OutboxService &outbox)
{
    startRun();
    LogCapture log;
    PracticeService service(nullptr, &outbox);
    QElapsedTimer timer;
    timer.start();
    const qsizetype listed = blockingWait(service.getAll()).size();
    // Braces evaluate from left to right, so the time is taken before the log is searched.
    return {timer.elapsed(), listed, requestsIn(log)};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestServer server;
    if (!server.start())
        return 1;
    startClient(server.baseUrl());
    const QString email = u"offline.bench@example.org"_s;
    if (!bench::signInAndSeed(server, email)) {
        std::fprintf(stdout, "could not seed the server\n");
        return 1;
    }
    OutboxService &outbox = OutboxService::g();
    blockingWait(outbox.discard()); // no snapshot from an earlier run of the bench
    blockingWait(AuthenticatedService::g().logout());
    bench::signIn(server, email);
    // Waiting here keeps the outbox's own preparation out of the first timing.
    blockingWait(outbox.ready());

    // The order matters: the first start finds no snapshot and leaves the one that the second
    // reads.
    const Start first = startOnce(outbox);
    const Start second = startOnce(outbox);
    std::fprintf(stdout, "online start, no snapshot: %lld ms, %lld entries, %lld requests\n", first.ms,
                 qint64(first.listed), qint64(first.requests));
    std::fprintf(stdout, "online start, passages from the snapshot: %lld ms, %lld entries, %lld requests\n",
                 second.ms, qint64(second.listed), qint64(second.requests));

    // From here no request can succeed, so the list has to come from the snapshot and the grades
    // have to wait in the outbox.
    httpClient().setBaseUrl(FaultServer::unreachableUrl());
    startRun();
    PracticeService offline(nullptr, &outbox);
    QElapsedTimer timer;
    timer.start();
    const QList<PracticeWithItemWithTags> list = blockingWait(offline.getAll());
    std::fprintf(stdout, "offline start from the snapshot to the list in memory: %lld ms, %lld entries\n",
                 timer.elapsed(), qint64(list.size()));

    QList<qint64> commits;
    for (const PracticeWithItemWithTags &entry : list) {
        QElapsedTimer one;
        one.start();
        // Waits for each grade before the next, so a sample covers one whole commit and never a
        // queue of them.
        blockingWait(offline.updatePractice(entry.itemWithTags.item.id(), 4));
        commits.append(one.nsecsElapsed() / 1000);
    }
    std::sort(commits.begin(), commits.end());
    // With 1,000 samples p50 is index 500 and p99 is index 990, which leaves nine slower ones
    // above it. Dividing nanoseconds by 1,000 gave microseconds.
    std::fprintf(stdout, "one grade committed (SM-2 step, local row, outbox): p50 %lld us, p99 %lld us, worst %lld us\n",
                 commits[commits.size() / 2], commits[commits.size() * 99 / 100], commits.last());
    // Lets the event loop run for a moment before the waiting count is read.
    QTest::qWait(100);
    std::fprintf(stdout, "waiting: %d\n", outbox.waiting());

    httpClient().setBaseUrl(server.baseUrl());
    timer.restart();
    // One sendNow() need not empty the outbox, so it is repeated until nothing waits.
    while (outbox.waiting() > 0)
        blockingWait(outbox.sendNow());
    std::fprintf(stdout, "%lld waiting grades sent once the server is back: %lld ms\n", qint64(list.size()),
                 timer.elapsed());
    return 0;
}
