/*
 * Measures how long a fresh run takes to get the practice list from a local server into memory and
 * the local database. The account is seeded once; each round then calls startRun(), makes a new
 * service and times a single getAll(). The requests are counted from the captured log.
 */
#include "blocking_wait.h"
#include "client_fixture.h"
#include "db.fixture.h"
#include "log_capture.h"
#include "practice.list.seed.h"
#include "test_server.h"

#include "services/practice.service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using bench::entries;

namespace {

constexpr int rounds = 5;

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestServer server;
    if (!server.start())
        return 1;
    startClient(server.baseUrl());
    const QString email = u"bench@example.org"_s;
    if (!bench::signInAndSeed(server, email)) {
        std::fprintf(stdout, "could not seed the server\n");
        return 1;
    }

    QList<qint64> times;
    qsizetype requests = 0;
    qsizetype listed = 0;
    for (int round = 0; round < rounds; ++round) {
        startRun();
        // Made after startRun(), so what that logs is not counted.
        LogCapture log;
        PracticeService service;
        QElapsedTimer timer;
        timer.start();
        listed = blockingWait(service.getAll()).size();
        times.append(timer.elapsed());
        const QStringList messages = log.messages();
        requests = std::count_if(messages.cbegin(), messages.cend(),
                                 [](const QString &m) { return m.startsWith(u"auth: "_s) || m.startsWith(u"anonymous: "_s); });
        // Checked outside the timing: a list that reached memory but not the database would make
        // the figures meaningless, so the run stops.
        if (column(u"SELECT count(*) FROM items"_s).value(0).toInt() != entries) {
            std::fprintf(stdout, "the local store does not hold the list\n");
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::fprintf(stdout, "practice list: %lld entries (%d passages), %lld HTTP requests per fresh run\n",
                 qint64(listed), entries / 2, qint64(requests));
    // Sorted, five rounds have their median at index 2, the best first and the worst last.
    std::fprintf(stdout, "fresh run to list in memory and in db.sqlite: median %lld ms, best %lld ms, worst %lld ms (%d runs)\n",
                 times[rounds / 2], times.first(), times.last(), rounds);
    return 0;
}
