// 1,000 grades of one item given while the server cannot be reached, then
// the time until the outbox has sent them all to the real kardia-server once
// it can (each one HTTP round trip and one transaction in the user's store,
// strictly in order), with the gaps between deliveries. For comparison: as
// many grades sent straight, without the outbox, and the time this disk
// takes for one fsync (the store commits with synchronous FULL).
//
//   waiting_grades_bench [GRADES]        default: 1000
#include "blocking_wait.h"
#include "client_fixture.h"
#include "fault_server.h"
#include "practice.list.seed.h"
#include "test_server.h"

#include "http/cookie.jar.h"
#include "http/http.item.h"
#include "http/http.practice.h"
#include "services/outbox.service.h"
#include "services/practice.service.h"
#include "services/waiting.replay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <algorithm>
#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The user's journal rows on the server, page by page.
qsizetype journalRows(const TestServer &server, const QNetworkCookie &cookie)
{
    qsizetype rows = 0;
    QString after;
    for (;;) {
        const auto reply = server.request("GET", u"practice/History"_s + (after.isEmpty() ? QString() : u"?after="_s + after), {}, cookie);
        const QJsonObject page = QJsonDocument::fromJson(reply.body).object();
        rows += page[u"rows"_s].toArray().size();
        if (reply.status != 200 || page[u"next"_s].isNull())
            return rows;
        after = page[u"next"_s].toString();
    }
}

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().split(' ').value(0)) : u"?"_s;
}

qint64 percentile(QList<qint64> values, int p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * p / 100)];
}

// Median of `rounds` writes of 4 KiB each followed by fsync, in µs.
qint64 fsyncMicroseconds(const QString &folder, int rounds = 50)
{
    QFile file(QDir(folder).filePath(u"fsync.probe"_s));
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    const QByteArray page(4096, 'x');
    QList<qint64> times;
    for (int n = 0; n < rounds; ++n) {
        file.write(page);
        file.flush();
        QElapsedTimer timer;
        timer.start();
        ::fsync(file.handle());
        times.append(timer.nsecsElapsed() / 1000);
    }
    file.remove();
    return percentile(times, 50);
}

} // namespace

int main(int argc, char **argv)
{
    // A home of its own: the user's store must not meet another run's.
    QTemporaryDir home;
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, QDir(home.path()).filePath(QString::fromLatin1(name)).toUtf8());
    QCoreApplication app(argc, argv);
    const int grades = app.arguments().size() > 1 ? app.arguments().at(1).toInt() : 1000;

    TestServer server;
    if (grades <= 0 || !server.start())
        return 1;
    startClient(server.baseUrl());
    const QString email = u"waiting.bench@example.org"_s;
    if (!bench::signIn(server, email)) {
        std::fprintf(stderr, "could not sign in\n");
        return 1;
    }
    // Signing in started the outbox and the practice list, as in the app.
    OutboxService &outbox = OutboxService::g();
    PracticeService &practices = PracticeService::g();
    blockingWait(outbox.ready());
    const std::optional<ItemWithTags> created = blockingWait(HttpItem::create(
        {Item(0, u"Waiting"_s, u"Graded while the server was away."_s, u"2024-05-01T09:30:12Z"_s, 0), {}, {}, {}}));
    if (!created) {
        std::fprintf(stderr, "could not create the item\n");
        return 1;
    }
    const qint64 itemId = created->item.id();
    blockingWait(practices.reload());
    if (!practices.contains(itemId)) {
        std::fprintf(stderr, "the item is not on the list\n");
        return 1;
    }

    httpClient().setBaseUrl(FaultServer::unreachableUrl());
    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < grades; ++n)
        blockingWait(practices.updatePractice(itemId, 1 + n % 6));
    const qint64 given = timer.elapsed();
    while (outbox.sending())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const int waiting = outbox.waiting();

    int delivered = 0;
    int refused = 0;
    QList<qint64> gaps; // µs between one delivery and the next
    QElapsedTimer sinceLast;
    QObject::connect(&outbox, &OutboxService::delivered, [&] {
        ++delivered;
        gaps.append(sinceLast.nsecsElapsed() / 1000);
        sinceLast.restart();
    });
    QObject::connect(&outbox, &OutboxService::refused, [&] { ++refused; });

    httpClient().setBaseUrl(server.baseUrl());
    timer.restart();
    sinceLast.start();
    int before = outbox.waiting() + 1;
    while (outbox.waiting() > 0 && outbox.waiting() < before) {
        before = outbox.waiting();
        blockingWait(outbox.sendNow());
    }
    const qint64 sent = timer.elapsed();

    const QList<QNetworkCookie> cookies = cookieJar().cookiesForUrl(server.baseUrl());
    const qsizetype rows = cookies.isEmpty() ? -1 : journalRows(server, cookies.first());

    // The same sends without the outbox: the round trips and the server alone.
    timer.restart();
    int straight = 0;
    for (int n = 0; n < grades; ++n) {
        const GradeEvent event{QUuid::createUuid().toString(QUuid::WithoutBraces), itemId, 1 + n % 6,
                               QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)};
        const HttpResponse response = blockingWait(
            HttpPractice::send(OutboxEntry{0, ChangeKind::grade, itemId, WaitingReplay::gradeBody(event), {}, 0, {}, {}}));
        straight += response.statusCode.value_or(0) / 100 == 2 ? 1 : 0;
    }
    const qint64 direct = timer.elapsed();
    std::printf("%d grades of one item given offline in %lld ms; %d waiting\n", grades, given, waiting);
    std::printf("sent once the server is back: %lld ms (%d delivered, %d refused, %d still waiting; %lld journal rows "
                "on the server), %d cores, load %s\n",
                sent, delivered, refused, outbox.waiting(), qint64(rows), QThread::idealThreadCount(),
                qPrintable(loadAverage()));
    std::printf("between deliveries: mean %lld us, p50 %lld us, p99 %lld us, worst %lld us\n",
                delivered > 0 ? sent * 1000 / delivered : 0, percentile(gaps, 50), percentile(gaps, 99), percentile(gaps, 100));
    std::printf("%d more sent straight, without the outbox: %lld ms (%d answered 2xx); one fsync on this disk: %lld us\n",
                grades, direct, straight, fsyncMicroseconds(home.path()));
    return delivered == grades && rows == grades ? 0 : 1;
}
