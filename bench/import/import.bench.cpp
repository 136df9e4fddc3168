/*
 * Measures an import through the screen's own logic, from opening a CSV file to the last item
 * added, against a local server. Each round writes a new list, waits for the preview, then adds it
 * all. The rounds share one account, so their lists must not overlap, or later rounds would have
 * fewer lines to add. A round that falls short ends the run without results.
 */
#include "blocking_wait.h"
#include "client_fixture.h"
#include "log_capture.h"
#include "test_server.h"

#include "bible.books.h"
#include "http/http.user.h"
#include "screens/import/import.screen.h"
#include "services/authenticated.service.h"
#include "services/practice.service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Genesis has 1,533 verses and each round uses up 500, so three rounds are the most this list can
// serve.
constexpr int rounds = 3;
constexpr int lines = 1000;

// Round r's list: verses of Genesis not used by an earlier round, then texts.
QByteArray list(int round)
{
    QStringList rows;
    const BibleBook &genesis = bibleBooks().first();
    int n = 0;
    for (int chapter = 1; chapter <= genesis.chapterCount && rows.size() < lines / 2; ++chapter) {
        for (int verse = 1; verse <= genesis.versesPerChapter[chapter - 1] && rows.size() < lines / 2; ++verse) {
            // n counts all verses passed, also the skipped ones: round 1 skips 1 * 1000 / 2 = 500
            // and starts with the 501st.
            if (n++ >= round * lines / 2)
                rows.append(u"Gen %1:%2"_s.arg(chapter).arg(verse));
        }
    }
    // The round number keeps the titles apart between rounds. The text is quoted because it
    // contains a comma.
    for (int i = 1; i <= lines / 2; ++i)
        rows.append(u"Saying %1.%2,\"Words of saying %2, to be learnt by heart.\",Sayings; Bulk"_s.arg(round).arg(i));
    return rows.join(u'\n').toUtf8();
}

// Runs the event loop until the screen reports `done`. Not QTest::qWaitFor,
// which sleeps 10 ms between its turns and would time its own naps.
template<typename Done>
void waitFor(ImportScreen &screen, Done done)
{
    QEventLoop loop;
    QObject::connect(&screen, &ImportScreen::changed, &loop, [&] {
        if (done())
            loop.quit();
    });
    // Checked before entering the loop: if the work is already finished, no further signal may
    // come to end it.
    if (!done())
        loop.exec();
}

} // namespace

int main(int argc, char **argv)
{
    // A data folder of its own: no passage is cached from an earlier run.
    QTemporaryDir data;
    // Set before the application starts, so that every later lookup of the data folder finds the
    // temporary one.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QCoreApplication app(argc, argv);
    TestServer server;
    if (!server.start())
        return 1;
    startClient(server.baseUrl());
    const QString email = u"bench@example.org"_s;
    blockingWait(HttpUser::emailAuthLink(email));
    if (!blockingWait(AuthenticatedService::g().signIn(email, server.latestCode(email))).data)
        return 1;
    blockingWait(PracticeService::g().getAll());
    QTemporaryDir files;

    QList<qint64> totals;
    QList<qint64> readings;
    qsizetype requests = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString path = files.filePath(u"list%1.csv"_s.arg(round));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(list(round)) < 0)
            return 1;
        // Closing flushes the buffer, so the screen reads the whole file.
        out.close();
        ImportScreen screen;
        // Getting the screen ready happens before the timer starts and is not measured.
        if (!QTest::qWaitFor([&] { return screen.ready(); }, 10000))
            return 1;
        LogCapture log;
        QElapsedTimer timer;
        timer.start();
        screen.openFile(QUrl::fromLocalFile(path));
        waitFor(screen, [&] { return !screen.reading(); });
        readings.append(timer.elapsed());
        if (screen.addableCount() != lines) {
            std::fprintf(stdout, "round %d: %d lines to add, not %d\n", round, screen.addableCount(), lines);
            return 1;
        }
        screen.add();
        waitFor(screen, [&] { return !screen.adding(); });
        // The timer was not restarted, so a total includes the reading time.
        totals.append(timer.elapsed());
        if (screen.result() != u"Added 1,000 items."_s) {
            std::fprintf(stdout, "round %d: %s\n", round, qPrintable(screen.result()));
            return 1;
        }
        const QStringList messages = log.messages();
        // The capture is new in each round, so this counts one import; the report shows the last
        // round's number.
        requests = std::count_if(messages.cbegin(), messages.cend(), [](const QString &m) { return m.startsWith(u"auth: "_s); });
    }
    std::sort(totals.begin(), totals.end());
    std::sort(readings.begin(), readings.end());
    std::fprintf(stdout, "1,000 lines (500 passages, 500 texts), %lld HTTP requests per import\n", qint64(requests));
    std::fprintf(stdout, "file read and previewed: median %lld ms\n", readings[rounds / 2]);
    std::fprintf(stdout, "read, previewed and added in batches: median %lld ms, best %lld ms, worst %lld ms (%d runs)\n",
                 totals[rounds / 2], totals.first(), totals.last(), rounds);
    return 0;
}
