// Time of the three list answers of the real kardia-server as the library
// and a user's practice list grow: "practice/Get", "item/getByTag/{id}" and
// "tag/get", each over loopback on a freshly started server (the library
// answers are cached after their first request, so every round restarts it),
// then "practice/Get" once more on the running server.
//
//   lists_bench [ITEMS...]        default: 1000 10000 50000
//
// Every item carries the tag "bench" (shared by all, like "Bible") and a tag
// of its own, and is on the user's practice list, so each answer holds ITEMS
// entries (tag/get ITEMS + 1 tags beside the seed's).

#include "database.h"
#include "item.draft.h"
#include "library.store.h"
#include "practice.store.h"
#include "filled.server.h"
#include "test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int rounds = 3;
const QString email = QStringLiteral("bench@example.org");

// Fills the library in one transaction through the server's own stores,
// while the server is stopped.
bool fill(const QString &dataDir, int items)
{
    StoppedServer stopped(dataDir, email);
    if (stopped.userId == 0)
        return false;
    Transaction transaction(stopped.database);
    for (int n = 0; n < items; ++n) {
        ItemDraft draft;
        draft.title = QStringLiteral("Saying %1").arg(n);
        draft.content = QStringLiteral("Plain text number %1, to be learnt by heart.").arg(n);
        draft.tags = {{0, QStringLiteral("bench")}, {0, QStringLiteral("bench %1").arg(n)}};
        stopped.practices.add(stopped.userId, stopped.library.create(draft, stopped.userId).item.id());
    }
    transaction.commit();
    return true;
}

struct Timing
{
    qint64 milliseconds = -1; // -1: no 200 answer
    qsizetype entries = 0;
};

Timing timeGet(const TestServer &server, const QString &path, const QNetworkCookie &cookie)
{
    QElapsedTimer timer;
    timer.start();
    const auto reply = server.request("GET", path, {}, cookie);
    const qint64 elapsed = timer.elapsed();
    if (reply.status != 200)
        return {};
    return {elapsed, QJsonDocument::fromJson(reply.body).array().size()};
}

qint64 benchTagId(const TestServer &server, const QNetworkCookie &cookie)
{
    const auto reply = server.request("GET", QStringLiteral("tag/get"), {}, cookie);
    for (const auto &tag : QJsonDocument::fromJson(reply.body).array()) {
        if (tag[QStringLiteral("title")].toString() == QStringLiteral("bench"))
            return tag[QStringLiteral("id")].toInteger();
    }
    return 0;
}

QString figure(const QList<Timing> &timings)
{
    QList<qint64> times;
    for (const auto &timing : timings) {
        if (timing.milliseconds < 0)
            return QStringLiteral("failed");
        times.append(timing.milliseconds);
    }
    std::sort(times.begin(), times.end());
    return QStringLiteral("%1 ms").arg(times.at(times.size() / 2));
}

bool measure(int items)
{
    QTemporaryDir dir;
    TestServer server;
    if (!server.start(dir.path()) || !server.signIn(email).name().startsWith("token"))
        return false;
    server.stop();
    QElapsedTimer filling;
    filling.start();
    if (!fill(dir.path(), items))
        return false;
    const qint64 filled = filling.elapsed();

    const QStringList paths = {QStringLiteral("practice/Get"), QStringLiteral("item/getByTag/%1"), QStringLiteral("tag/get"),
                               QStringLiteral("practice/Get")};
    QList<QList<Timing>> timings(paths.size());
    QList<qsizetype> entries(paths.size());
    for (int round = 0; round < rounds; ++round) {
        if (!server.start(dir.path()))
            return false;
        const auto cookie = server.signIn(email);
        const qint64 tagId = benchTagId(server, cookie);
        // The tag list above filled the cache of "tag/get": start again.
        if (!server.restart())
            return false;
        for (int p = 0; p < paths.size(); ++p) {
            const QString path = paths.at(p).contains(u'%') ? paths.at(p).arg(tagId) : paths.at(p);
            const auto timing = timeGet(server, path, cookie);
            timings[p].append(timing);
            entries[p] = timing.entries;
        }
        server.stop();
    }
    std::printf("%7d %14s %14s %14s %14s   (%lld/%lld/%lld entries; filled in %lld ms)\n", items,
                qPrintable(figure(timings[0])), qPrintable(figure(timings[1])), qPrintable(figure(timings[2])),
                qPrintable(figure(timings[3])), qint64(entries[0]), qint64(entries[1]), qint64(entries[2]), filled);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const auto &argument : app.arguments().mid(1))
        sizes.append(argument.toInt());
    if (sizes.isEmpty())
        sizes = {1000, 10000, 50000};

    std::printf("kardia-server list answers over loopback, median of %d runs on a fresh server, %d cores\n", rounds,
                QThread::idealThreadCount());
    std::printf("%7s %14s %14s %14s %14s\n", "items", "practice/Get", "item/getByTag", "tag/get", "again warm");
    for (const int items : sizes) {
        if (items <= 0 || !measure(items)) {
            std::fprintf(stderr, "could not measure %d items\n", items);
            return 1;
        }
    }
    return 0;
}
