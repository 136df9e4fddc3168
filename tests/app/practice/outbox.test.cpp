// Changes to the practice list wait in the user's state file until the real
// kardia-server takes them; the list opens offline from its snapshot; the
// state file survives restarts; a damaged one is kept aside whole, one that
// cannot be opened now is tried again, a newer version's is only read.
#include "blocking_wait.h"
#include "client_fixture.h"
#include "db.fixture.h"
#include "fault_server.h"
#include "server.practices.h"
#include "test_server.h"

#include "db/db.exception.h"
#include "db/journal.snapshot.h"
#include "db/outbox.h"
#include "db/practice.list.dao.h"
#include "db/practices.dao.h"
#include "db/recordings.index.h"
#include "db/user.store.h"
#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "http/http.item.h"
#include "http/http.tag.h"
#include "http/http.user.h"
#include "screens/practice/action.handler.h"
#include "screens/practice/practice.items.model.h"
#include "services/authenticated.service.h"
#include "services/kept.recordings.h"
#include "services/list.snapshot.h"
#include "services/nav.service.h"
#include "services/outbox.service.h"
#include "services/practice.journal.h"
#include "services/practice.service.h"
#include "services/user.settings.h"
#include "services/waiting.replay.h"
#include "storage/storage.container.h"

#include "app.startup.h"
#include "schedule.fold.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace std::chrono_literals;

namespace {

const QString reader = QStringLiteral("outbox@example.org");

QList<qint64> idsOf(const QList<PracticeWithItemWithTags> &list)
{
    QList<qint64> ids;
    for (const auto &entry : list)
        ids.append(entry.itemWithTags.item.id());
    return ids;
}

// A grade event's body for the item, given now.
QString gradeBody(qint64 itemId)
{
    return WaitingReplay::gradeBody({QUuid::createUuid().toString(QUuid::WithoutBraces), itemId, 4,
                                     QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)});
}

QStringList kindsOf(const QList<OutboxEntry> &entries)
{
    QStringList kinds;
    for (const OutboxEntry &entry : entries)
        kinds.append(storedName(entry.kind));
    return kinds;
}

void removeStateFiles()
{
    QDir folder(documentsDirectory());
    for (const QString &name : folder.entryList({QStringLiteral("state-*")}, QDir::Files))
        folder.remove(name);
}

// Empties the user's state in place: the registered services keep it open.
void clearState(qint64 userId)
{
    UserStore state(userId, UserStore::filePathFor(userId));
    blockingWait(state.open());
    blockingWait(state.database().run([](SqlConnection &c) {
        c.exec(QStringLiteral("DELETE FROM outbox"));
        c.exec(QStringLiteral("DELETE FROM snapshot"));
        c.exec(QStringLiteral("DELETE FROM recordings"));
        c.exec(QStringLiteral("DELETE FROM meta WHERE key = 'snapshot_taken'"));
    }));
}

QString writeFile(const QString &name)
{
    const QString path = QDir(documentsDirectory()).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("audio");
    return path;
}

// Every file set aside from the state at `path`, "-wal" and "-shm" included.
QStringList asideFiles(const QString &path)
{
    const QFileInfo file(path);
    return file.dir().entryList({file.fileName() + QStringLiteral(".unreadable-*")}, QDir::Files);
}

// The copies set aside, without their "-wal" and "-shm".
QStringList keptAside(const QString &path)
{
    QStringList copies = asideFiles(path);
    copies.removeIf([](const QString &name) { return name.endsWith(u"-wal") || name.endsWith(u"-shm"); });
    return copies;
}

const QStringList fileEndings{QString(), QStringLiteral("-wal"), QStringLiteral("-shm")};

// No state at `path`, nor anything set aside from one.
void forgetState(const QString &path)
{
    UserStore::remove(path);
    for (const QString &aside : asideFiles(path))
        QFile::remove(QFileInfo(path).dir().filePath(aside));
}

QByteArray digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// A state of `writer` at `path` as a crash leaves it: what `inFile` wrote is
// in the file, what `inWal` wrote only in its "-wal" (the "-shm" beside it).
bool writeCrashed(qint64 writer, const QString &path, const std::function<void(UserStore &)> &inFile,
                  const std::function<void(UserStore &)> &inWal)
{
    const QString source = QDir(documentsDirectory()).filePath(QStringLiteral("crashed-source.sqlite"));
    UserStore::remove(source);
    {
        UserStore state(writer, source);
        blockingWait(state.open());
        inFile(state);
        blockingWait(state.database().run([](SqlConnection &c) {
            c.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            c.scalar(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        }));
        inWal(state);
        for (const QString &ending : fileEndings) {
            QFile::remove(path + ending);
            if (!QFile::copy(source + ending, path + ending))
                return false;
        }
    }
    UserStore::remove(source);
    return QFileInfo(path + QStringLiteral("-wal")).size() > 0;
}

// Two waiting grades in the file, a third only in the "-wal", and a snapshot
// that spreads over pages of its own.
bool writeCrashedWithThreeWaiting(qint64 writer, const QString &path)
{
    const auto grades = [](int count) {
        return [count](UserStore &state) {
            for (int i = 0; i < count; ++i)
                blockingWait(Outbox(state).add(ChangeKind::grade, 5, gradeBody(5)));
        };
    };
    return writeCrashed(
        writer, path,
        [&](UserStore &state) {
            grades(2)(state);
            blockingWait(state.database().run([](SqlConnection &c) {
                for (int i = 0; i < 200; ++i)
                    c.exec(QStringLiteral("INSERT INTO snapshot (position, item_id, entry) VALUES (?, ?, ?)"),
                           {i, i, QString(900, u's')});
            }));
        },
        grades(1));
}

// Overwrites one page of the snapshot, far from the outbox's.
bool damagePage(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.size() > 40 * 4096 && file.seek(30 * 4096)
        && file.write(QByteArray(4096, '\xff')) == 4096;
}

QStringList messagesOf(const QSignalSpy &spy)
{
    QStringList messages;
    for (const QList<QVariant> &arguments : spy)
        messages.append(arguments.first().toString());
    return messages;
}

// The schedule only: the server keeps its own user id and time format.
struct Steps
{
    qint64 grade, interval, repetition;
    double ease;
    friend bool operator==(const Steps &, const Steps &) = default;
};

Steps scheduleOf(const Practice &p)
{
    const Schedule &s = p.schedule();
    return {s.grade, s.interval, s.repetition, s.ease};
}

} // namespace

namespace QTest {
template<>
char *toString(const Steps &s)
{
    return qstrdup(QStringLiteral("grade %1 interval %2 repetition %3 ease %4")
                       .arg(s.grade).arg(s.interval).arg(s.repetition).arg(s.ease).toUtf8().constData());
}
} // namespace QTest

// One run of the app's list services over the signed-in user's state file.
struct Run
{
    Run()
    {
        startRun();
        blockingWait(outbox->ready());
    }
    std::unique_ptr<OutboxService> outbox = std::make_unique<OutboxService>();
    std::unique_ptr<PracticeService> practice = std::make_unique<PracticeService>(nullptr, outbox.get());

    QList<OutboxEntry> pending() const { return blockingWait(outbox->pending()); }
    void settle() const { QTRY_VERIFY(!outbox->sending()); }
};

class OutboxTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    FaultServer m_faults;
    QNetworkCookie m_cookie;
    QDateTime m_testStarted;
    QList<ItemWithTags> m_poems;
    ItemWithTags m_passage;

    qint64 userId() const { return AuthenticatedService::g().user()->id; }

    QList<PracticeWithItemWithTags> serverList() const { return serverPracticeList(m_server, m_cookie); }
    std::optional<Practice> serverPractice(qint64 itemId) const { return serverPracticeOf(m_server, m_cookie, itemId); }
    void seed(qint64 itemId) const
    {
        QCOMPARE(m_server.request("POST", QStringLiteral("practice/Create"), QByteArray::number(itemId), m_cookie).status,
                 200);
    }
    // The server's journal rows of the item given since this test began, oldest first.
    QList<QJsonObject> historyOf(qint64 itemId) const
    {
        QList<QJsonObject> rows;
        const TestServer::Reply reply = m_server.request(
            "GET", QStringLiteral("practice/History?since=") + m_testStarted.toString(Qt::ISODateWithMs), {}, m_cookie);
        for (const QJsonValue &row : QJsonDocument::fromJson(reply.body).object().value(QStringLiteral("rows")).toArray()) {
            if (row.toObject().value(QStringLiteral("itemId")).toInteger() == itemId)
                rows.append(row.toObject());
        }
        return rows;
    }
    void clearServerList() const
    {
        for (const auto &entry : serverList())
            m_server.request("DELETE", QStringLiteral("practice/Delete/%1").arg(entry.practice.itemId()), {}, m_cookie);
    }

private Q_SLOTS:
    void initTestCase()
    {
        removeStateFiles();
        QVERIFY(m_server.start());
        QVERIFY(m_faults.listen());
        startClient(m_server.baseUrl());
        blockingWait(HttpUser::emailAuthLink(reader));
        QVERIFY(blockingWait(AuthenticatedService::g().signIn(reader, m_server.latestCode(reader))).data);
        m_cookie = cookieJar().cookiesForUrl(m_server.baseUrl()).first();
        const QList<Tag> tags = blockingWait(HttpTag::get()).value();
        for (const Tag &tag : tags) {
            const QList<QJsonObject> records = blockingWait(HttpItem::getItemsWithTagsJsonByTagId(tag.id())).value();
            for (const QJsonObject &json : records) {
                const ItemWithTags item = ItemWithTags::fromJson(json);
                const bool bible = std::any_of(item.tags.cbegin(), item.tags.cend(), isBibleTag);
                if (bible && item.item.title() == QStringLiteral("John 3:16"))
                    m_passage = item;
                else if (!bible && !std::any_of(m_poems.cbegin(), m_poems.cend(),
                                                [&](const ItemWithTags &p) { return p.item.id() == item.item.id(); }))
                    m_poems.append(item);
            }
        }
        QVERIFY(m_poems.size() >= 3);
        QVERIFY(m_passage.item.id() > 0);
    }

    void init()
    {
        m_testStarted = QDateTime::currentDateTimeUtc();
        httpClient().setBaseUrl(m_server.baseUrl());
        httpClient().setTimeouts(300s, 200s);
        m_faults.clearRequests();
        clearServerList();
        clearState(userId());
    }

    void changesWaitThroughFaultsAndReachTheServerInOrder_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::newRow("unreachable") << QByteArray("unreachable");
        QTest::newRow("503") << QByteArray("503");
        QTest::newRow("500") << QByteArray("500");
        QTest::newRow("429") << QByteArray("429");
        QTest::newRow("time-out") << QByteArray("time-out");
        QTest::newRow("a proxy's 404 page") << QByteArray("404");
    }

    // Added, graded, added and removed while the server fails; after a
    // restart with the server back it holds every change, in order.
    void changesWaitThroughFaultsAndReachTheServerInOrder()
    {
        QFETCH(QByteArray, fault);
        const ItemWithTags kept = m_poems.at(0);
        const ItemWithTags dropped = m_poems.at(1);
        std::optional<Practice> graded;
        {
            Run run;
            QCOMPARE(blockingWait(run.practice->getAll()).size(), 0);
            for (const QByteArray &path : {QByteArray("practice/Create"), QByteArray("practice/Grade"),
                                           "practice/Delete/" + QByteArray::number(dropped.item.id())}) {
                if (fault == "time-out")
                    m_faults.stall(path);
                else if (fault != "unreachable")
                    m_faults.answer(path, FaultServer::response(fault.toInt(), "<html><body>busy</body></html>"));
            }
            httpClient().setBaseUrl(fault == "unreachable" ? FaultServer::unreachableUrl() : m_faults.baseUrl());
            httpClient().setTimeouts(300ms, 300ms);

            blockingWait(run.practice->add(kept, true));
            blockingWait(run.practice->updatePractice(kept.item.id(), 4));
            blockingWait(run.practice->add(dropped, true));
            blockingWait(run.practice->remove(dropped.item.id()));
            run.settle();
            graded = run.practice->getItem(kept.item.id())->practice;
            QCOMPARE(kindsOf(run.pending()), (QStringList{"create", "grade", "create", "delete"}));
            QCOMPARE(run.outbox->waiting(), 4);
            QVERIFY(run.pending().first().attempts >= 1);
        }

        httpClient().setBaseUrl(m_server.baseUrl());
        Run restarted;
        QCOMPARE(restarted.outbox->waiting(), 4);
        const QList<PracticeWithItemWithTags> list = blockingWait(restarted.practice->getAll());
        QCOMPARE(idsOf(list), QList<qint64>{kept.item.id()});
        QCOMPARE(restarted.outbox->waiting(), 0);
        QCOMPARE(idsOf(serverList()), QList<qint64>{kept.item.id()});
        QCOMPARE(scheduleOf(*serverPractice(kept.item.id())), scheduleOf(*graded));
    }

    void refusalsAreShownOnceAndDropped_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("403") << 403 << true << true;
        QTest::newRow("404") << 404 << true << true;
        QTest::newRow("400") << 400 << true << true;
        QTest::newRow("408") << 408 << true << false;
        QTest::newRow("503") << 503 << true << false;
        QTest::newRow("a proxy's 404") << 404 << false << false;
        QTest::newRow("a proxy's 403") << 403 << false << false;
    }

    // A refused change leaves the outbox with the server's reason, once; the
    // next change goes on. A change that waits blocks the ones behind it. A
    // 4xx the server did not mark as its own keeps the change.
    void refusalsAreShownOnceAndDropped()
    {
        QFETCH(int, status);
        QFETCH(bool, marked);
        QFETCH(bool, dropped);
        httpClient().setBaseUrl(m_faults.baseUrl());
        m_faults.answer("practice/Grade",
                        marked ? FaultServer::response(status, R"({"error":"not on your list"})",
                                                       {{"Content-Type", "application/json"}, {"Kardia-Refusal", "1"}})
                               : FaultServer::response(status, "<html><body>not on your list</body></html>"));
        m_faults.answer("practice/Delete/7", FaultServer::response(200, ""));
        Run run;
        QSignalSpy refused(run.outbox.get(), &OutboxService::refused);
        blockingWait(run.outbox->enqueue(ChangeKind::grade, 7, gradeBody(7)));
        blockingWait(run.outbox->enqueue(ChangeKind::remove, 7, QString()));
        run.settle();

        QCOMPARE(run.outbox->waiting(), dropped ? 0 : 2);
        QCOMPARE(refused.size(), dropped ? 1 : 0);
        if (dropped)
            QVERIFY(refused.first().first().toString().endsWith(QLatin1String(": not on your list")));
        QList<QByteArray> paths;
        for (const auto &request : m_faults.requests())
            paths.append(request.path);
        QCOMPARE(paths.contains("practice/Delete/7"), dropped);
        if (dropped)
            QCOMPARE(paths.count("practice/Grade"), 1);
    }

    // The server unreachable at start: the list is the snapshot of the last
    // load, graded offline; once the server answers, the grade reaches it
    // and the list is loaded afresh, with nothing for the user to do.
    void offlineStartOpensTheSnapshot()
    {
        seed(m_poems.at(2).item.id());
        seed(m_passage.item.id());
        QList<PracticeWithItemWithTags> online;
        {
            Run run;
            online = blockingWait(run.practice->getAll());
            QCOMPARE(online.size(), 2);
            QVERIFY(!run.practice->loadFailed());
        }

        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        Run offline;
        QSignalSpy changed(offline.practice.get(), &PracticeService::changed);
        const QList<PracticeWithItemWithTags> list = blockingWait(offline.practice->getAll());
        QCOMPARE(idsOf(list), idsOf(online));
        QVERIFY(list.at(1).itemWithTags.content().contains(QLatin1String("For God so loved the world")));
        QCOMPARE(list.at(1).itemWithTags.copyright, online.at(1).itemWithTags.copyright);
        QVERIFY(offline.practice->loadFailed());
        QVERIFY(offline.practice->offlineSince().has_value());

        const qint64 id = m_poems.at(2).item.id();
        blockingWait(offline.practice->updatePractice(id, 5));
        offline.settle();
        QCOMPARE(offline.outbox->waiting(), 1);
        const Practice graded = offline.practice->getItem(id)->practice;

        // A later offline start shows the grade that waits.
        {
            Run again;
            QCOMPARE(scheduleOf(blockingWait(again.practice->getAll()).at(0).practice), scheduleOf(graded));
        }

        httpClient().setBaseUrl(m_server.baseUrl());
        QTRY_VERIFY_WITH_TIMEOUT(!offline.practice->loadFailed(), 15000);
        QCOMPARE(offline.outbox->waiting(), 0);
        QCOMPARE(scheduleOf(*serverPractice(id)), scheduleOf(graded));
        QVERIFY(!offline.practice->offlineSince());
        // The fresh list is announced once it is stored, a moment after the state clears.
        QTRY_VERIFY(changed.size() >= 1);
    }

    // A list that would not load and a grade that could not be sent wait on
    // one loop: their failures make one round with one wait, and when the
    // server answers again both go at once, not each after its own timer.
    void aFailedLoadAndAWaitingGradeShareOneRetry()
    {
        const qint64 id = m_poems.at(1).item.id();
        seed(id);
        {
            Run online;
            QCOMPARE(blockingWait(online.practice->getAll()).size(), 1);
        }
        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        Run run;
        QCOMPARE(blockingWait(run.practice->getAll()).size(), 1);
        QVERIFY(run.practice->loadFailed());
        blockingWait(run.practice->updatePractice(id, 4));
        run.settle();
        QCOMPARE(run.outbox->waiting(), 1);
        RetryLoop &loop = run.outbox->retries();
        QVERIFY(loop.planned());
        QVERIFY(loop.failed() <= RetryLoop::delayAfter(0)); // still the first round

        httpClient().setBaseUrl(m_server.baseUrl());
        Q_EMIT httpClient().requestSucceeded();
        QVERIFY(!loop.planned());
        QTRY_VERIFY_WITH_TIMEOUT(!run.practice->loadFailed() && run.outbox->waiting() == 0,
                                 int(std::chrono::milliseconds(RetryLoop::delayAfter(0)).count()) - 500);
        QCOMPARE(historyOf(id).size(), 1);
    }

    // A list that failed to load is not an empty list: adding an item the
    // server already lists keeps the server's schedule, here and there.
    void failedLoadNeverOverwritesAServerSchedule()
    {
        const ItemWithTags item = m_poems.at(0);
        seed(item.item.id());
        const QByteArray update = QStringLiteral(R"({"itemId":%1,"grade":5,"interval":6,"repetition":2,"ease":2.6,"lastChange":"2026-01-02T03:04:05"})")
                                      .arg(item.item.id()).toUtf8();
        QCOMPARE(m_server.request("POST", QStringLiteral("practice/Update"), update, m_cookie).status, 200);
        const Steps kept = scheduleOf(*serverPractice(item.item.id()));

        m_faults.answer("practice/Get", FaultServer::response(500, "down"));
        httpClient().setBaseUrl(m_faults.baseUrl());
        Run run;
        QCOMPARE(blockingWait(run.practice->getAll()).size(), 0);
        QVERIFY(run.practice->loadFailed());
        QVERIFY(!run.practice->offlineSince());

        httpClient().setBaseUrl(m_server.baseUrl());
        blockingWait(run.practice->add(item, true));
        QTRY_COMPARE(run.outbox->waiting(), 0);
        QCOMPARE(scheduleOf(*serverPractice(item.item.id())), kept);
        // The list may be reloading meanwhile: the entry is looked up each time.
        const auto listed = [&] {
            const auto entry = run.practice->getItem(item.item.id());
            return entry ? std::optional(scheduleOf(entry->practice)) : std::nullopt;
        };
        QTRY_COMPARE(listed(), std::optional(kept));
    }

    // A grade committed by a process that is killed right after the screen
    // left: the outbox holds it, and the next run sends it.
    void gradeOutlivesAKilledProcess()
    {
        const qint64 id = m_poems.at(0).item.id();
        seed(id);
        // The snapshot the child opens offline holds the item.
        const auto snapshotHolds = [id] {
            blockingWait(PracticeService::g().reload());
            const auto taken = blockingWait(ListSnapshot::read(*OutboxService::g().state()));
            return taken && idsOf(taken->list).contains(id);
        };
        QVERIFY(QTest::qWaitFor(snapshotHolds, 10000));
        const Steps before = scheduleOf(*serverPractice(id));
        StorageContainer::flush();
        closeDatabase(); // the child rebuilds this run's store for its own run

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("KARDIA_GRADE_AND_KILL"), QString::number(id));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return child.readAllStandardOutput().contains("graded"); }, 30000));
        child.kill();
        QVERIFY(child.waitForFinished());
        blockingWait(initDatabase());

        QCOMPARE(kindsOf(blockingWait(OutboxService::g().pending())), QStringList{QStringLiteral("grade")});
        QCOMPARE(scheduleOf(*serverPractice(id)), before);
        blockingWait(OutboxService::g().sendNow());
        QCOMPARE(blockingWait(OutboxService::g().pending()).size(), 0);
        const Steps after = scheduleOf(*serverPractice(id));
        QCOMPARE(after.grade, 4);
        QCOMPARE(after.repetition, before.repetition + 1);
    }

    // Two quick removals act on their own items, whatever rows they had.
    void quickRemovalsHideTheirOwnCards()
    {
        for (int i = 0; i < 3; ++i)
            seed(m_poems.at(i).item.id());
        // The handler uses the registered service.
        PracticeService &registered = PracticeService::g();
        blockingWait(registered.reload());
        QList<ItemWithTags> items;
        for (const auto &entry : blockingWait(registered.getAll()))
            items.append(entry.itemWithTags);
        QCOMPARE(items.size(), 3);
        PracticeItemsModel model;
        model.setItems(items);
        auto second = ActionHandler::handle(RowAction::remove, items.at(1), model);
        auto third = ActionHandler::handle(RowAction::remove, items.at(2), model);
        blockingWait(std::move(second));
        blockingWait(std::move(third));
        QCOMPARE(model.items().size(), 1);
        QCOMPARE(model.items().first().item.id(), items.at(0).item.id());
    }

    // Once the server created the item, a local failure does not undo that:
    // the item comes back (no second create is invited) and exists once.
    void createdItemSurvivesALocalFailure()
    {
        Run run;
        column(QStringLiteral("DROP TABLE practice_changes"));
        column(QStringLiteral("DROP TABLE practices"));
        const QString title = QStringLiteral("Kept once %1").arg(QDateTime::currentMSecsSinceEpoch());
        const ItemWithTags draft{Item(0, title, QStringLiteral("Words to keep."), QStringLiteral("2026-05-01T09:30:12"), 0),
                                 {m_poems.at(0).tags.first()}, {}, {}};
        const std::optional<ItemWithTags> created = blockingWait(run.practice->create(draft));
        QVERIFY(created);
        QVERIFY(created->item.id() > 0);
        QCOMPARE(created->item.title(), title);
        const auto listed = serverList();
        QCOMPARE(std::count_if(listed.cbegin(), listed.cend(),
                               [&](const auto &e) { return e.itemWithTags.item.title() == title; }),
                 1);
    }

    // The user's recording outlasts the run; a new one replaces the old
    // file; removing the item from practice deletes it.
    void recordingsLast()
    {
        const qint64 id = m_poems.at(0).item.id();
        seed(id);
        const QString first = writeFile(QStringLiteral("first.m4a"));
        const QString second = writeFile(QStringLiteral("second.m4a"));
        blockingWait(KeptRecordings::keep(id, first));
        QCOMPARE(blockingWait(KeptRecordings::find(id)), first);

        startRun(); // the next run's store starts empty
        QCOMPARE(blockingWait(KeptRecordings::find(id)), first);
        blockingWait(KeptRecordings::keep(id, second));
        QVERIFY(!QFile::exists(first));
        QCOMPARE(blockingWait(KeptRecordings::find(id)), second);

        PracticeService &registered = PracticeService::g();
        blockingWait(registered.reload());
        QVERIFY(registered.contains(id));
        blockingWait(registered.remove(id));
        QVERIFY(!QFile::exists(second));
        QCOMPARE(blockingWait(KeptRecordings::find(id)), std::nullopt);
    }

    void unreadableStateIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::newRow("garbage") << QByteArray("garbage");
        QTest::newRow("truncated") << QByteArray("truncated");
        QTest::newRow("another user's") << QByteArray("foreign");
    }

    // Kept aside and logged; a fresh state begins and takes changes.
    void unreadableStateIsKeptAside()
    {
        QFETCH(QByteArray, damage);
        const qint64 user = 900001;
        const QString path = UserStore::filePathFor(user);
        for (const qint64 id : {user, user + 1})
            UserStore::remove(UserStore::filePathFor(id));
        for (const QString &aside : keptAside(path))
            QFile::remove(QFileInfo(path).dir().filePath(aside));
        if (damage == "garbage") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'x'));
        } else {
            const qint64 writer = damage == "foreign" ? user + 1 : user;
            {
                UserStore state(writer, path);
                blockingWait(state.open());
                for (int i = 0; i < 200; ++i)
                    blockingWait(Outbox(state).add(ChangeKind::grade, i, QString(900, u'g')));
                blockingWait(state.database().run([](SqlConnection &c) { c.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")); }));
            }
            if (damage == "truncated")
                QVERIFY(QFile::resize(path, 3 * 4096));
        }

        UserStore state(user, path);
        blockingWait(state.open());
        QCOMPARE(keptAside(path).size(), 1);
        QCOMPARE(blockingWait(Outbox(state).count()), 0);
        blockingWait(Outbox(state).add(ChangeKind::remove, 1, QString()));
        QCOMPARE(blockingWait(Outbox(state).count()), 1);
    }

    // Two openings of one new file at once (a second start, a quick change of
    // user): each finds it made, neither takes it for damaged.
    void simultaneousOpeningsShareTheState()
    {
        for (int round = 0; round < 20; ++round) {
            const qint64 user = 900100 + round;
            const QString path = UserStore::filePathFor(user);
            UserStore::remove(path);
            UserStore first(user, path);
            UserStore second(user, path);
            QCoro::Task<> opening = first.open();
            blockingWait(second.open());
            blockingWait(std::move(opening));
            QVERIFY2(keptAside(path).isEmpty(), qPrintable(keptAside(path).join(u' ')));
            blockingWait(Outbox(first).add(ChangeKind::grade, 1, gradeBody(1)));
            QCOMPARE(blockingWait(Outbox(second).count()), 1);
        }
    }

    // The state survives: a change committed is there for the next open.
    void committedChangesOutliveTheConnection()
    {
        const QString path = UserStore::filePathFor(900003);
        UserStore::remove(path);
        {
            UserStore state(900003, path);
            blockingWait(state.open());
            blockingWait(Outbox(state).add(ChangeKind::grade, 3, gradeBody(3)));
            QCOMPARE(blockingWait(state.database().run([](SqlConnection &c) {
                         return c.scalar(QStringLiteral("PRAGMA journal_mode")).toString();
                     })),
                     QStringLiteral("wal"));
            QCOMPARE(blockingWait(state.database().run([](SqlConnection &c) {
                         return c.scalar(QStringLiteral("PRAGMA synchronous")).toInt();
                     })),
                     2); // FULL
        }
        UserStore reopened(900003, path);
        blockingWait(reopened.open());
        QCOMPARE(kindsOf(blockingWait(Outbox(reopened).all())), QStringList{QStringLiteral("grade")});
        QVERIFY(keptAside(path).isEmpty());
    }

    // The app killed after the server took a grade but before the entry
    // left: the grade goes again, and the server keeps it once.
    void aGradeSentTwiceCountsOnce()
    {
        const qint64 id = m_poems.at(0).item.id();
        seed(id);
        Run run;
        blockingWait(run.practice->getAll());
        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        blockingWait(run.practice->updatePractice(id, 5));
        run.settle();
        const QList<OutboxEntry> waiting = run.pending();
        QCOMPARE(kindsOf(waiting), QStringList{QStringLiteral("grade")});
        // What the first send delivered before the answer was lost.
        QCOMPARE(m_server.request("POST", QStringLiteral("practice/Grade"), waiting.first().body.toUtf8(), m_cookie).status,
                 200);

        httpClient().setBaseUrl(m_server.baseUrl());
        blockingWait(run.outbox->sendNow());
        QCOMPARE(run.outbox->waiting(), 0);
        QCOMPARE(historyOf(id).size(), 1);
        QCOMPARE(scheduleOf(*serverPractice(id)), scheduleOf(run.practice->getItem(id)->practice));
    }

    // The grade's event is written before the card moves: when it cannot be
    // written, nothing moves and the user is told; undo the same.
    void aGradeNotKeptMovesNothing()
    {
        const qint64 id = m_poems.at(1).item.id();
        seed(id);
        Run run;
        blockingWait(run.practice->getAll());
        const GradedPractice graded = blockingWait(run.practice->updatePractice(id, 4));
        const Practice shown = run.practice->getItem(id)->practice;
        const Practice cached = blockingWait(db().practicesDao().get(id));
        blockingWait(run.outbox->state()->database().run(
            [](SqlConnection &c) { c.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON outbox BEGIN SELECT RAISE(ABORT, 'disk says no'); END")); }));

        try {
            blockingWait(run.practice->updatePractice(id, 6));
            QFAIL("the grade was reported as saved");
        } catch (const std::exception &error) {
            QVERIFY2(QString::fromUtf8(error.what()).startsWith(QStringLiteral("the grade was not saved")), error.what());
        }
        try {
            blockingWait(run.practice->undoPractice(graded));
            QFAIL("the undo was reported as saved");
        } catch (const std::exception &error) {
            QVERIFY2(QString::fromUtf8(error.what()).startsWith(QStringLiteral("the grade was not taken back")), error.what());
        }
        QCOMPARE(run.practice->getItem(id)->practice, shown);
        QCOMPARE(blockingWait(db().practicesDao().get(id)), cached);
        blockingWait(run.outbox->state()->database().run([](SqlConnection &c) { c.exec(QStringLiteral("DROP TRIGGER refuse")); }));
    }

    // "Save as my copy" answered by the server but the answer lost: the
    // grades that waited for the original reach the copy, and the next load
    // shows the copy once.
    void aCopyWhoseAnswerWasLostKeepsItsGrades()
    {
        const ItemWithTags original = m_poems.at(2);
        seed(original.item.id());
        Run run;
        blockingWait(run.practice->getAll());
        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        blockingWait(run.practice->updatePractice(original.item.id(), 5));
        run.settle();
        QCOMPARE(run.outbox->waiting(), 1);
        // The copy the server made while the app heard nothing back.
        QJsonObject draft{{QStringLiteral("item"), QJsonObject{{QStringLiteral("id"), original.item.id()},
                                                                {QStringLiteral("title"), QStringLiteral("My own words")},
                                                                {QStringLiteral("content"), QStringLiteral("Words of my own.")}}},
                          {QStringLiteral("tags"), QJsonArray{}}};
        const TestServer::Reply copied = m_server.request("POST", QStringLiteral("item/Copy"),
                                                          QJsonDocument(draft).toJson(QJsonDocument::Compact), m_cookie);
        QCOMPARE(copied.status, 200);
        const qint64 copyId = QJsonDocument::fromJson(copied.body).object().value(QStringLiteral("item")).toObject().value(QStringLiteral("id")).toInteger();

        httpClient().setBaseUrl(m_server.baseUrl());
        blockingWait(run.practice->reload());
        QCOMPARE(run.outbox->waiting(), 0);
        QCOMPARE(idsOf(blockingWait(run.practice->getAll())), QList<qint64>{copyId});
        QCOMPARE(historyOf(copyId).size(), 1);
        QCOMPARE(scheduleOf(run.practice->getItem(copyId)->practice).grade, 5);
        QCOMPARE(scheduleOf(*serverPractice(copyId)), scheduleOf(run.practice->getItem(copyId)->practice));
    }

    // Under the adaptive schedule the app steps its grades itself with the
    // server's own step: grades given offline show here exactly as the
    // server folds them once they reach it, to the last digit.
    void adaptiveGradesFoldAlikeHereAndOnTheServer()
    {
        const qint64 id = m_poems.at(0).item.id();
        seed(id);
        const ScheduleChoice adaptive{ScheduleChoice::Kind::adaptive, 0.85};
        QCOMPARE(m_server.request("PUT", QStringLiteral("user/settings"),
                                  QJsonDocument(adaptive.toJson()).toJson(QJsonDocument::Compact), m_cookie).status,
                 200);
        const auto backToClassic = qScopeGuard([this] {
            m_server.request("PUT", QStringLiteral("user/settings"), R"({"schedule":"classic"})", m_cookie);
        });
        Run run;
        UserSettings settings(nullptr, run.outbox.get());
        QTRY_COMPARE(settings.choice(), adaptive); // as the server keeps it for the user
        blockingWait(run.practice->getAll());
        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        GradedPractice last;
        for (const double recall : {0.97, 0.7, 0.4, 1.0}) {
            last = blockingWait(run.practice->updatePractice(id, 5, PracticeOutcome{recall, {}}));
            // The next grade falls in a later millisecond: the server orders them as given here.
            const qint64 given = utcMSecsOf(last.after.schedule().lastChange);
            QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > given);
        }
        run.settle();
        const Schedule here = run.practice->getItem(id)->practice.schedule();
        QCOMPARE(here, last.after.schedule());
        QVERIFY(here.stability > 0);
        // Offline, the choice is the one last known, kept in the user's state file.
        UserSettings offline(nullptr, run.outbox.get());
        QTRY_COMPARE(offline.choice(), adaptive);

        httpClient().setBaseUrl(m_server.baseUrl());
        blockingWait(run.outbox->sendNow());
        QCOMPARE(run.outbox->waiting(), 0);
        QCOMPARE(historyOf(id).size(), 4);
        QCOMPARE(serverPractice(id)->schedule(), here);
    }

    // Two computers, separate data folders, one user: each grades the same
    // item while the server cannot be reached. Once it can, both show the
    // server's schedule, the fold of both grades; the journal has both.
    void twoDevicesConverge()
    {
        const qint64 id = m_poems.at(0).item.id();
        seed(id);
        Run here;
        blockingWait(here.practice->getAll());
        const Practice start = here.practice->getItem(id)->practice;

        QTemporaryDir otherData;
        QVERIFY(otherData.isValid());
        blockingWait(HttpUser::emailAuthLink(reader));
        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), otherData.path());
        environment.insert(QStringLiteral("KARDIA_GRADE_ON_ANOTHER_DEVICE"), QString::number(id));
        environment.insert(QStringLiteral("KARDIA_SIGN_IN_CODE"), m_server.latestCode(reader));
        environment.insert(QStringLiteral("KARDIA_SERVER"), m_server.baseUrl().toString());
        other.setProcessEnvironment(environment);
        other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        other.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(other.waitForStarted());

        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        const GradedPractice mine = blockingWait(here.practice->updatePractice(id, 5));
        QByteArray said;
        QVERIFY(QTest::qWaitFor([&] { said += other.readAllStandardOutput(); return said.contains("graded"); }, 60000));

        httpClient().setBaseUrl(m_server.baseUrl());
        other.write("online\n");
        blockingWait(here.practice->reload());
        QTRY_VERIFY_WITH_TIMEOUT(other.state() == QProcess::NotRunning, 60000);
        QCOMPARE(other.exitStatus(), QProcess::NormalExit);
        QCOMPARE(other.exitCode(), 0);
        said += other.readAllStandardOutput();
        blockingWait(here.practice->reload()); // after the other device's grade

        const QList<QJsonObject> rows = historyOf(id);
        QCOMPARE(rows.size(), 2);
        Schedule expected = start.schedule();
        QList<QJsonObject> inOrder = rows;
        std::sort(inOrder.begin(), inOrder.end(), [](const QJsonObject &a, const QJsonObject &b) {
            return a.value(QStringLiteral("lastChange")).toString() < b.value(QStringLiteral("lastChange")).toString();
        });
        for (const QJsonObject &row : inOrder)
            expected = superMemo2(expected, row.value(QStringLiteral("grade")).toInteger(), row.value(QStringLiteral("lastChange")).toString());
        const Steps folded = scheduleOf(Practice(0, id, expected));
        QCOMPARE(scheduleOf(*serverPractice(id)), folded);
        QCOMPARE(scheduleOf(here.practice->getItem(id)->practice), folded);
        const QByteArray otherSchedule = said.mid(said.indexOf("schedule ")).trimmed();
        QCOMPARE(otherSchedule, QStringLiteral("schedule %1 %2 %3 %4").arg(folded.grade).arg(folded.interval)
                                    .arg(folded.repetition).arg(folded.ease).toUtf8());
        QCOMPARE(mine.after.schedule().grade, 5);

        const PracticeJournal journal = blockingWait(PracticeJournal::load());
        const QString since = m_testStarted.toString(Qt::ISODateWithMs);
        QCOMPARE(std::count_if(journal.rows.cbegin(), journal.rows.cend(),
                               [&](const JournalRow &row) {
                                   return row.change.itemId() == id && row.change.schedule().lastChange >= since;
                               }),
                 2);
    }

    // A list still loading when its user signs out is dropped when it comes:
    // the next user to sign in in the same run never sees it.
    void aListForAUserWhoLeftIsDropped()
    {
        const qint64 id = m_poems.at(0).item.id();
        seed(id);
        const QByteArray readersList = m_server.request("GET", QStringLiteral("practice/Get"), {}, m_cookie).body;
        Run run;
        m_faults.stall("practice/Get");
        httpClient().setBaseUrl(m_faults.baseUrl());
        QCoro::Task<QList<PracticeWithItemWithTags>> loading = run.practice->getAll();
        QTRY_VERIFY(std::any_of(m_faults.requests().cbegin(), m_faults.requests().cend(),
                                [](const FaultServer::Request &r) { return r.path == "practice/Get"; }));

        blockingWait(AuthenticatedService::g().logout());
        m_faults.answer("user/authenticate",
                        FaultServer::response(200, R"({"id":900777,"email":"next@example.org","name":""})",
                                              {{"Content-Type", "application/json"},
                                               {"Set-Cookie", "token=next; Path=/; HttpOnly"}}));
        QVERIFY(blockingWait(AuthenticatedService::g().signIn(QStringLiteral("next@example.org"), QStringLiteral("1234"))).data);
        m_faults.release("practice/Get", FaultServer::response(200, readersList, {{"Content-Type", "application/json"}}));
        m_faults.answer("practice/Get", FaultServer::response(200, "[]", {{"Content-Type", "application/json"}}));
        QCOMPARE(blockingWait(std::move(loading)).size(), 0);

        QCOMPARE(blockingWait(run.practice->getAll()).size(), 0);
        QVERIFY(!run.practice->contains(id));
        QCOMPARE(blockingWait(db().practiceListDao().getAll()).size(), 0);

        // The reader again, for the tests after this one.
        blockingWait(AuthenticatedService::g().logout());
        httpClient().setBaseUrl(m_server.baseUrl());
        blockingWait(HttpUser::emailAuthLink(reader));
        QVERIFY(blockingWait(AuthenticatedService::g().signIn(reader, m_server.latestCode(reader))).data);
        m_cookie = cookieJar().cookiesForUrl(m_server.baseUrl()).first();
    }

    // A file from an earlier version keeps its outbox and is brought up to
    // date: it gains the journal, and its waiting rows become grade events,
    // an undo naming the grade it takes back by the grade's new id.
    void earlierStateIsBroughtUpToDate()
    {
        const QString path = UserStore::filePathFor(900004);
        UserStore::remove(path);
        {
            UserStore state(900004, path);
            blockingWait(state.open());
            blockingWait(state.database().run([](SqlConnection &c) {
                c.exec(QStringLiteral("DROP TABLE journal"));
                const QString row = QStringLiteral(R"({"userId":0,"itemId":4,"grade":5,"interval":1,"repetition":1,"ease":2.6,"lastChange":"2026-03-01T10:00:00.000Z"})");
                for (const QString &kind : {QStringLiteral("update"), QStringLiteral("undo")})
                    c.exec(QStringLiteral("INSERT INTO outbox (kind, item_id, body, created, next_attempt) VALUES (?, 4, ?, '', '')"),
                           {kind, row});
                c.exec(QStringLiteral("PRAGMA user_version = 1"));
            }));
        }
        const QDateTime taken = QDateTime::fromString(QStringLiteral("2024-03-10T08:00:00.000Z"), Qt::ISODateWithMs);
        {
            UserStore state(900004, path);
            blockingWait(state.open());
            const QList<OutboxEntry> waiting = blockingWait(Outbox(state).all());
            QCOMPARE(kindsOf(waiting), (QStringList{QStringLiteral("grade"), QStringLiteral("undo")}));
            const std::optional<GradeEvent> grade = WaitingReplay::gradeOf(waiting.at(0));
            QVERIFY(grade);
            QCOMPARE(grade->grade, 5);
            QCOMPARE(grade->at, QStringLiteral("2026-03-01T10:00:00.000Z"));
            QCOMPARE(WaitingReplay::undoneEventOf(waiting.at(1)), grade->id);
            blockingWait(JournalSnapshot(state).replace(taken, {QStringLiteral("{\"a\":1}"), QStringLiteral("{\"b\":2}")}));
        }
        UserStore reopened(900004, path);
        blockingWait(reopened.open());
        const auto kept = blockingWait(JournalSnapshot(reopened).load());
        QVERIFY(kept);
        QCOMPARE(kept->taken, taken);
        QCOMPARE(kept->rows, (QStringList{QStringLiteral("{\"a\":1}"), QStringLiteral("{\"b\":2}")}));
    }

    void damagedStateIsSetAsideWhole_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<QString>("told");
        QTest::newRow("garbage") << QByteArray("garbage") << QStringLiteral("Waiting changes could not be read");
        // Its outbox's pages are in the -wal.
        QTest::newRow("truncated") << QByteArray("truncated") << QStringLiteral("3 waiting changes could not be read");
        QTest::newRow("a damaged page") << QByteArray("page") << QStringLiteral("3 waiting changes could not be read");
        QTest::newRow("another user's") << QByteArray("foreign") << QStringLiteral("3 waiting changes could not be read");
        // SQLite would delete the -wal on beginning a fresh file there.
        QTest::newRow("a -wal without its file") << QByteArray("orphan") << QStringLiteral("Waiting changes could not be read");
    }

    // The file moves aside with its -wal and -shm under one new name, the
    // -wal's newest entries with it (counted among what waited); the user is
    // told once; a fresh state begins and takes changes.
    void damagedStateIsSetAsideWhole()
    {
        QFETCH(QByteArray, damage);
        QFETCH(QString, told);
        const qint64 user = 900050;
        const QString path = UserStore::filePathFor(user);
        forgetState(path);
        QVERIFY(writeCrashedWithThreeWaiting(damage == "foreign" ? user + 1 : user, path));
        if (damage == "garbage") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8192, 'x'));
        } else if (damage == "truncated") {
            QVERIFY(QFile::resize(path, 3 * 4096));
        } else if (damage == "page") {
            QVERIFY(damagePage(path));
        } else if (damage == "orphan") {
            QVERIFY(QFile::remove(path));
        }
        QStringList before;
        QByteArray digests[3];
        for (int i = 0; i < 3; ++i) {
            digests[i] = digestOf(path + fileEndings[i]);
            if (QFile::exists(path + fileEndings[i]))
                before.append(fileEndings[i]);
        }
        httpClient().setBaseUrl(FaultServer::unreachableUrl());

        OutboxService outbox;
        QSignalSpy notices(&outbox, &OutboxService::notice);
        blockingWait(outbox.openFor(user));
        QVERIFY(outbox.state());
        QCOMPARE(messagesOf(notices), QStringList{told});
        QStringList files = asideFiles(path);
        QVERIFY(!files.isEmpty());
        const QString aside = QFileInfo(path).dir().filePath(QString(files.first()).remove(QRegularExpression(QStringLiteral("-(wal|shm)$"))));
        QStringList moved;
        for (const QString &ending : before)
            moved.append(QFileInfo(aside + ending).fileName());
        moved.sort();
        QCOMPARE(files, moved);
        // The file and its -wal as they were; the -shm is only an index of the -wal.
        QCOMPARE(digestOf(aside), digests[0]);
        QCOMPARE(digestOf(aside + fileEndings[1]), digests[1]);

        QCOMPARE(outbox.waiting(), 0);
        blockingWait(outbox.enqueue(ChangeKind::remove, 7, QString()));
        QCOMPARE(kindsOf(blockingWait(outbox.pending())), QStringList{QStringLiteral("delete")});
        QCOMPARE(messagesOf(notices), QStringList{told});
    }

    void failedSetAsideLeavesEveryFile_data()
    {
        QTest::addColumn<QString>("stuck");
        QTest::newRow("the file") << QString();
        QTest::newRow("its -wal") << QStringLiteral("-wal");
        QTest::newRow("its -shm") << QStringLiteral("-shm");
    }

    // When one of the files of a damaged state cannot be moved, none is
    // moved and none deleted: the open fails and every byte stays in place.
    void failedSetAsideLeavesEveryFile()
    {
        QFETCH(QString, stuck);
        const qint64 user = 900060;
        const QString path = UserStore::filePathFor(user);
        forgetState(path);
        QVERIFY(writeCrashedWithThreeWaiting(user, path));
        QVERIFY(damagePage(path));
        const QByteArray file = digestOf(path);
        const QByteArray journal = digestOf(path + fileEndings[1]);

        QStringList tried;
        UserStore state(user, path, [&](const QString &from, const QString &to) {
            tried.append(from);
            return from != path + stuck && QFile::rename(from, to);
        });
        QVERIFY_THROWS_EXCEPTION(DatabaseDamagedException, blockingWait(state.open()));
        QVERIFY(tried.contains(path + stuck));
        QCOMPARE(digestOf(path), file);
        QCOMPARE(digestOf(path + fileEndings[1]), journal);
        QVERIFY(QFile::exists(path + fileEndings[2]));
        QCOMPARE(asideFiles(path), QStringList());
    }

    void stateThatCannotBeOpenedIsTriedAgain_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("locked by another connection") << true;
        QTest::newRow("not a file it can open") << false;
    }

    // Locked beyond the open's own wait, or in the way of an I/O error:
    // nothing is set aside, no change can be made and the user is told so
    // once; each successful request tries again, and once the file opens
    // what waited in it is sent.
    void stateThatCannotBeOpenedIsTriedAgain()
    {
        QFETCH(bool, locked);
        const qint64 user = 900040;
        const QString path = UserStore::filePathFor(user);
        const QString away = path + QStringLiteral(".away");
        forgetState(path);
        const qint64 itemId = m_poems.at(0).item.id();
        {
            UserStore state(user, path);
            blockingWait(state.open());
            blockingWait(Outbox(state).add(ChangeKind::add, itemId, QString::number(itemId)));
        }
        const QString holderName = QStringLiteral("holder");
        {
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holderName);
            if (locked) {
                holder.setDatabaseName(path);
                QVERIFY(holder.open());
                QVERIFY(QSqlQuery(holder).exec(QStringLiteral("BEGIN EXCLUSIVE")));
            } else {
                QVERIFY(QFile::rename(path, away));
                QVERIFY(QDir().mkdir(path));
            }
        }
        auto release = qScopeGuard([&] {
            QSqlDatabase::database(holderName, false).close();
            QSqlDatabase::removeDatabase(holderName);
            if (QFileInfo(path).isDir()) {
                QDir().rmdir(path);
                QFile::rename(away, path);
            }
        });

        OutboxService outbox;
        QSignalSpy notices(&outbox, &OutboxService::notice);
        QSignalSpy opened(&outbox, &OutboxService::opened);
        const QStringList unsaved{QStringLiteral(
            "Changes cannot be saved on this computer right now; they will be when the file can be opened.")};
        blockingWait(outbox.openFor(user));
        QVERIFY(!outbox.state());
        QCOMPARE(messagesOf(notices), unsaved);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 blockingWait(outbox.enqueue(ChangeKind::remove, itemId, QString())));

        opened.clear();
        QVERIFY(blockingWait(HttpTag::get()).has_value());
        // Other requests of the run may try it too.
        QTRY_VERIFY_WITH_TIMEOUT(!opened.isEmpty(), 30000);
        QVERIFY(!outbox.state());
        QCOMPARE(messagesOf(notices), unsaved);
        QCOMPARE(asideFiles(path), QStringList());

        release.dismiss();
        {
            QSqlDatabase holder = QSqlDatabase::database(holderName, false);
            if (locked)
                QVERIFY(QSqlQuery(holder).exec(QStringLiteral("ROLLBACK")));
            holder.close();
        }
        QSqlDatabase::removeDatabase(holderName);
        if (!locked) {
            QVERIFY(QDir().rmdir(path));
            QVERIFY(QFile::rename(away, path));
        }
        QVERIFY(blockingWait(HttpTag::get()).has_value());
        QTRY_VERIFY_WITH_TIMEOUT(outbox.state(), 30000);
        QTRY_COMPARE(outbox.waiting(), 0);
        QVERIFY(idsOf(serverList()).contains(itemId));
        QCOMPARE(messagesOf(notices), unsaved);
        QCOMPARE(asideFiles(path), QStringList());
    }

    // A newer version's file, its newest rows only in its -wal, opens read
    // only: an offline start shows the list it keeps and the journal reads;
    // no change can be made and nothing waiting is sent; neither the file nor
    // its -wal changes by a byte.
    void newerStateIsOnlyRead()
    {
        const qint64 user = 900070;
        const QString path = UserStore::filePathFor(user);
        forgetState(path);
        const qint64 itemId = m_poems.at(0).item.id();
        seed(itemId);
        const QList<PracticeWithItemWithTags> list = serverList();
        QCOMPARE(idsOf(list), QList<qint64>{itemId});
        const QDateTime taken = QDateTime::fromString(QStringLiteral("2025-05-01T08:00:00.000Z"), Qt::ISODateWithMs);
        const QStringList rows{QStringLiteral("{\"a\":1}")};
        QVERIFY(writeCrashed(
            user, path,
            [&](UserStore &state) {
                blockingWait(ListSnapshot::replace(state, list));
                blockingWait(JournalSnapshot(state).replace(taken, rows));
                blockingWait(Outbox(state).add(ChangeKind::grade, itemId, gradeBody(itemId)));
            },
            [&](UserStore &state) {
                blockingWait(state.database().run([](SqlConnection &c) { c.exec(QStringLiteral("PRAGMA user_version = 4")); }));
                blockingWait(Outbox(state).add(ChangeKind::grade, itemId, gradeBody(itemId)));
            }));
        const QByteArray file = digestOf(path);
        const QByteArray journal = digestOf(path + fileEndings[1]);
        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        {
            OutboxService outbox;
            QSignalSpy notices(&outbox, &OutboxService::notice);
            blockingWait(outbox.openFor(user));
            QVERIFY(outbox.state());
            QVERIFY(outbox.state()->readOnly());
            QCOMPARE(messagesOf(notices), QStringList{QStringLiteral(
                "This data was saved by a newer version of Kardia; changes made here cannot be saved.")});
            QCOMPARE(outbox.waiting(), 2);
            QVERIFY(!outbox.sending());

            PracticeService practice(nullptr, &outbox);
            QCOMPARE(idsOf(blockingWait(practice.getAll())), QList<qint64>{itemId});
            QVERIFY(practice.offlineSince().has_value());
            const auto journalKept = blockingWait(JournalSnapshot(*outbox.state()).load());
            QVERIFY(journalKept);
            QCOMPARE(journalKept->rows, rows);

            QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                     blockingWait(outbox.enqueue(ChangeKind::remove, itemId, QString())));
            // A writer that does not ask first is refused by the file itself.
            QVERIFY_THROWS_EXCEPTION(DatabaseException, blockingWait(JournalSnapshot(*outbox.state()).replace(taken, {})));
            QVERIFY(!outbox.sending());
            QCOMPARE(outbox.waiting(), 2);
        }
        QCOMPARE(digestOf(path), file);
        QCOMPARE(digestOf(path + fileEndings[1]), journal);
        QCOMPARE(asideFiles(path), QStringList());
    }

    // What the app's state service has to tell waits for the window (the
    // state may open before it shows), then shows once in its snackbar.
    void noticesWaitForTheWindow()
    {
        Navigator *navigator = NavService::g().navigator();
        QVERIFY(!navigator->mounted());
        QSignalSpy shown(navigator, &Navigator::snackbarRequested);
        const QString message = QStringLiteral("Waiting changes could not be read");
        Q_EMIT OutboxService::g().notice(message);
        QVERIFY(shown.isEmpty());
        navigator->attachView();
        const auto detach = qScopeGuard([navigator] { navigator->detachView(); });
        QTRY_COMPARE(shown.size(), 1);
        QCOMPARE(shown.first().first().toString(), message);
        Q_EMIT OutboxService::g().notice(message);
        QCOMPARE(shown.size(), 2);
    }
};

namespace {

// The child of gradeOutlivesAKilledProcess: a run that starts offline on the
// signed-in user's state, grades the item, says so and waits to be killed.
int gradeAndWaitToBeKilled(qint64 itemId)
{
    blockingWait(initDatabase());
    blockingWait(initHttpClient());
    httpClient().setBaseUrl(FaultServer::unreachableUrl());
    registerNavService();
    AuthenticatedService &authenticated = registerAuthenticatedService();
    blockingWait(authenticated.init());
    if (!authenticated.isAuthenticated())
        return 2;
    blockingWait(initServices());
    blockingWait(OutboxService::g().ready());
    const auto listed = blockingWait(PracticeService::g().getAll());
    if (!PracticeService::g().contains(itemId)) {
        const auto taken = blockingWait(ListSnapshot::read(*OutboxService::g().state()));
        qWarning() << "child: not listed; listed" << idsOf(listed) << "snapshot"
                   << (taken ? idsOf(taken->list) : QList<qint64>{-1}) << "pending"
                   << kindsOf(blockingWait(OutboxService::g().pending()));
        return 3;
    }
    blockingWait(PracticeService::g().updatePractice(itemId, 4));
    std::fputs("graded\n", stdout);
    std::fflush(stdout);
    return QCoreApplication::exec();
}

// The other device of twoDevicesConverge: signs in with its own data
// folder, loads the list, grades the item offline, says so, then waits to be
// told the server is back, sends, reloads and prints the schedule it shows.
int gradeOnAnotherDevice(qint64 itemId)
{
    const QUrl server(qEnvironmentVariable("KARDIA_SERVER"));
    blockingWait(initDatabase());
    blockingWait(initHttpClient());
    httpClient().setBaseUrl(server);
    registerNavService();
    AuthenticatedService &authenticated = registerAuthenticatedService();
    blockingWait(authenticated.init());
    if (!blockingWait(authenticated.signIn(reader, qEnvironmentVariable("KARDIA_SIGN_IN_CODE"))).data)
        return 2;
    blockingWait(initServices());
    blockingWait(OutboxService::g().ready());
    blockingWait(PracticeService::g().getAll());
    if (!PracticeService::g().contains(itemId))
        return 3;
    httpClient().setBaseUrl(FaultServer::unreachableUrl());
    blockingWait(PracticeService::g().updatePractice(itemId, 3));
    std::fputs("graded\n", stdout);
    std::fflush(stdout);
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return 4;
    httpClient().setBaseUrl(server);
    // A retry begun before the server came back may still be failing.
    for (int round = 0; round < 10 && OutboxService::g().waiting() > 0; ++round)
        blockingWait(OutboxService::g().sendNow());
    if (OutboxService::g().waiting() != 0)
        return 5;
    blockingWait(PracticeService::g().reload());
    const Schedule shown = PracticeService::g().getItem(itemId)->practice.schedule();
    std::printf("schedule %lld %lld %lld %s\n", shown.grade, shown.interval, shown.repetition,
                qPrintable(QString::number(shown.ease)));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (const QByteArray itemId = qgetenv("KARDIA_GRADE_AND_KILL"); !itemId.isEmpty())
        return gradeAndWaitToBeKilled(itemId.toLongLong());
    if (const QByteArray itemId = qgetenv("KARDIA_GRADE_ON_ANOTHER_DEVICE"); !itemId.isEmpty())
        return gradeOnAnotherDevice(itemId.toLongLong());
    OutboxTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "outbox.test.moc"
