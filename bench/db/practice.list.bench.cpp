#include "db/database.h"
#include "db/db.exception.h"
#include "db/practice.list.dao.h"
#include "globals/dev.global.h"
#include "raw.practice.list.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

constexpr int entries = 1000;
constexpr int tagCount = 20;
constexpr int rounds = 5;

// What the practice service does with a list from the server or the
// snapshot, then what it does to build the list from the local store.
QCoro::Task<> storeAndRead(Database &database)
{
    const QString stamp = u"2024-05-01T09:30:12Z"_s;
    QList<PracticeListRow> rows;
    for (qint64 id = 1; id <= entries; ++id) {
        QList<Tag> tags;
        for (qint64 tag : {id % tagCount + 1, (id + 1) % tagCount + 1})
            tags << Tag(tag, u"Tag "_s + QString::number(tag), stamp, 0, 5);
        rows.append({Item(id, u"Psalm "_s + QString::number(id), u"The Lord is my shepherd; I shall not want."_s, stamp, 0),
                     tags, Practice(0, id, {0, 0, 0, 2.5, stamp})});
    }
    co_await database.practiceListDao().store(rows);
    if ((co_await database.practiceListDao().getAll()).size() != entries)
        throw DatabaseException(u"the list read back is not the list stored"_s);
}

// QCoro::waitFor never returns when its task throws: stop instead.
QCoro::Task<> storeAndReadOrExit(Database &database)
{
    try {
        co_await storeAndRead(database);
    } catch (const DatabaseException &error) {
        std::fprintf(stderr, "%s\n", error.what());
        std::exit(1);
    }
}

double median(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    devlog::setSink([](const QString &) {}); // the rebuild's log lines are not measured

    // The two paths take turns, so a busy machine slows both alike.
    QList<double> daoTimes;
    QList<double> rawTimes;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        {
            Database database(folder.filePath(u"daos-%1.sqlite"_s.arg(round)));
            QCoro::waitFor(database.run([](SqlConnection &) {})); // opening is not measured
            timer.start();
            QCoro::waitFor(storeAndReadOrExit(database));
        }
        daoTimes << timer.nsecsElapsed() / 1e6;
        {
            RawPracticeList list(folder.filePath(u"raw-%1.sqlite"_s.arg(round)));
            timer.start();
            list.storeAndRead(entries, tagCount);
        }
        rawTimes << timer.nsecsElapsed() / 1e6;
    }
    const double daos = median(daoTimes);
    const double raw = median(rawTimes);

    std::printf("%d practice entries stored and read back (median of %d runs)\n", entries, rounds);
    std::printf("  DAOs on the database worker: %8.1f ms\n", daos);
    std::printf("  raw SQLite C API, one thread: %7.1f ms\n", raw);
    std::printf("  ratio: %.2f\n", daos / raw);
    return 0;
}
