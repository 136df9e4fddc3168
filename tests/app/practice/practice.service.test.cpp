// The practice list against the real kardia-server: taken from the server on a
// fresh run, kept locally and in memory, added to, created, edited, removed,
// graded across a restart, and forgotten when the user signs out.
#include "blocking_wait.h"
#include "client_fixture.h"
#include "db.fixture.h"
#include "fault_server.h"
#include "log_capture.h"
#include "server.practices.h"
#include "test_server.h"

#include "db/database.h"
#include "db/items.dao.h"
#include "db/practices.dao.h"
#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "http/http.item.h"
#include "http/http.tag.h"
#include "http/http.user.h"
#include "services/authenticated.service.h"
#include "services/practice.service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

namespace {

// Signed in once in initTestCase, this user's server list is shared by the cases up to sign-out.
// The second user is used in the last case alone, to show that nothing carries over between
// sessions.
const QString reader = QStringLiteral("reader@example.org");
const QString secondReader = QStringLiteral("second@example.org");

// Keeps the order of the list, so comparing the result directly also checks the order. Where order
// is not promised, the cases wrap both sides in sorted().
QList<qint64> idsOf(const QList<PracticeWithItemWithTags> &list)
{
    QList<qint64> ids;
    for (const auto &entry : list)
        ids.append(entry.itemWithTags.item.id());
    return ids;
}

// Takes its argument by value, so the caller's list keeps its own order and can still be compared
// unsorted.
QList<qint64> sorted(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// column() yields strings, so expected numbers are turned into the same form: {3, 7} becomes {"3",
// "7"}. A single count is compared the same way, as a list of one.
QStringList texts(const QList<qint64> &numbers)
{
    QStringList list;
    for (qint64 n : numbers)
        list.append(QString::number(n));
    return list;
}

// Sorted because the order of tags on an item carries no meaning here; two items with the same
// tags compare equal however they were loaded.
QList<qint64> tagIdsOf(const ItemWithTags &itemWithTags)
{
    QList<qint64> ids;
    for (const Tag &tag : itemWithTags.tags)
        ids.append(tag.id());
    return sorted(ids);
}

// Reads the link table by SQL instead of through a DAO or the service, so it shows what was really
// stored. The query has no ORDER BY, hence the sort before comparing with tagIdsOf().
QList<qint64> localTagIdsOf(qint64 itemId)
{
    QList<qint64> ids;
    for (const QString &id : column(QStringLiteral("SELECT tag_id FROM item_tags WHERE item_id = %1").arg(itemId)))
        ids.append(id.toLongLong());
    return sorted(ids);
}

// Practices compare with their user id, which is 0 in local rows and non-zero in entries from the
// server. Putting the same id on both sides leaves the item and the schedule to be compared.
Practice withUser(const Practice &p, qint64 userId)
{
    return Practice(userId, p.itemId(), p.schedule());
}

} // namespace

// The cases depend on running in the order they are declared. init() empties the local store
// before each one, but the server and its practice list live on, so entries seeded or added by one
// case are still there for the next. The poems used are kept apart by position: 0 and 1 in the
// first case, then 2, 3 and 4.
class PracticeServiceTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    // Stands in for a request counter: the client's requests appear here as messages. init()
    // clears it, and some cases clear it again halfway so that later counts cover just the steps
    // that follow.
    LogCapture m_log;
    QList<Tag> m_tags;
    QNetworkCookie m_cookie; // the app's session, for seeding the server's list

    // Looks in the tags loaded by initTestCase and sends no request, so it can be used while the
    // client points at a fault server. An unknown title gives a default Tag, not a failure.
    Tag tag(const QString &title) const
    {
        const auto it = std::find_if(m_tags.cbegin(), m_tags.cend(), [&](const Tag &t) { return t.title() == title; });
        return it == m_tags.cend() ? Tag() : *it;
    }

    // Asks the server each time and sorts by item id, so that a position such as
    // plainTexts().at(2) means the same item in every case. The items created later are tagged
    // "Comfort" or "Hope", which leaves the positions under "Poetry" unchanged.
    QList<ItemWithTags> library(const QString &tagTitle) const
    {
        QList<ItemWithTags> items;
        const QList<QJsonObject> records = blockingWait(HttpItem::getItemsWithTagsJsonByTagId(tag(tagTitle).id())).value();
        for (const QJsonObject &json : records)
            items.append(ItemWithTags::fromJson(json));
        std::sort(items.begin(), items.end(), [](const auto &a, const auto &b) { return a.item.id() < b.item.id(); });
        return items;
    }

    // Library items that are not passages.
    QList<ItemWithTags> plainTexts() const
    {
        QList<ItemWithTags> items = library(QStringLiteral("Poetry"));
        // Passages get their text by a separate fetch, so they are taken out where a case needs
        // items whose content is already complete.
        items.removeIf([](const ItemWithTags &i) { return std::any_of(i.tags.cbegin(), i.tags.cend(), isBibleTag); });
        return items;
    }

    // Signs the app's client in; later requests carry that user's session.
    void signInApp(const QString &email)
    {
        // The link has to be requested first, because latestCode() then reads the code that the
        // server issued for this address.
        blockingWait(HttpUser::emailAuthLink(email));
        QVERIFY(blockingWait(AuthenticatedService::g().signIn(email, m_server.latestCode(email))).data);
        QVERIFY(AuthenticatedService::g().isAuthenticated());
        // Exactly one cookie is expected for the server. It is copied out of the jar so that
        // requests made through m_server act as the same user as the app; a second sign-in
        // replaces it.
        const QList<QNetworkCookie> cookies = cookieJar().cookiesForUrl(m_server.baseUrl());
        QCOMPARE(cookies.size(), 1);
        m_cookie = cookies.first();
    }

    // Puts an item on the server's list directly with the session cookie, past any
    // PracticeService. The local store and the services therefore know nothing of it until a list
    // is loaded.
    void seed(qint64 itemId)
    {
        QCOMPARE(m_server.request("POST", QStringLiteral("practice/Create"), QByteArray::number(itemId), m_cookie).status,
                 200);
    }

    // The signed-in user's list as the server holds it.
    QList<PracticeWithItemWithTags> serverList() const { return serverPracticeList(m_server, m_cookie); }
    // Empty when the item is not on the server's list, which is also how onServerList() decides.
    std::optional<Practice> serverPractice(qint64 itemId) const { return serverPracticeOf(m_server, m_cookie, itemId); }
    bool onServerList(qint64 itemId) const { return serverPractice(itemId).has_value(); }

    // Counts messages equal to the whole text, not those that merely begin with it. A deletion
    // therefore has to be asked for with its item id, and checks for "no request of this kind" use
    // hasStartingWith() instead.
    qsizetype requests(const QString &message) const { return m_log.messages().count(message); }

private Q_SLOTS:
    // The server must be running before the client is given its address, and the session made here
    // serves the cases until sign-out. The last check makes sure the tags really loaded, since
    // tag() would otherwise quietly return a default Tag.
    void initTestCase()
    {
        QVERIFY(m_server.start());
        startClient(m_server.baseUrl());
        signInApp(reader);
        QVERIFY(gi.isRegistered<PracticeService>());
        m_tags = blockingWait(HttpTag::get()).value();
        QVERIFY(tag(QStringLiteral("Bible")).id() > 0);
    }

    void init()
    {
        // Some cases point the client at an unreachable or faulty server, so the address is put
        // back before each case. The log is cleared last, so that nothing from the restart is
        // counted.
        httpClient().setBaseUrl(m_server.baseUrl());
        startRun(); // each case starts like a new run of the app: an empty local store
        m_log.clear();
    }

    // Server order differs from item order and from the order in which the
    // entries resolve (the passage is fetched, the poems are not).
    void freshRunTakesTheServersList()
    {
        const QList<ItemWithTags> poems = plainTexts();
        QVERIFY(poems.size() >= 2);
        const QList<ItemWithTags> bibleItems = library(QStringLiteral("Bible"));
        const auto john = std::find_if(bibleItems.cbegin(), bibleItems.cend(),
                                       [](const ItemWithTags &i) { return i.item.title() == QStringLiteral("John 3:16"); });
        QVERIFY(john != bibleItems.cend());
        // poems is sorted by id, so taking poems[1] before poems[0] makes this order differ from
        // ascending ids, and the passage in the middle resolves later than its neighbours. Sorting
        // by id or by arrival would both give another result.
        const QList<qint64> order{poems[1].item.id(), john->item.id(), poems[0].item.id()};
        for (qint64 id : order)
            seed(id);

        PracticeService service;
        const QList<PracticeWithItemWithTags> list = blockingWait(service.getAll());
        // Compared without sorting: the entries must come back in the order in which they were
        // seeded.
        QCOMPARE(idsOf(list), order);
        QCOMPARE(requests(QStringLiteral("auth: practice/Get")), 1);

        const ItemWithTags &passage = list[1].itemWithTags;
        QVERIFY(passage.scripture);
        QVERIFY(passage.content().contains(QLatin1String("For God so loved the world")));
        QVERIFY(passage.copyright && !passage.copyright->isEmpty());
        QCOMPARE(list[0].itemWithTags.content(), poems[1].item.content());

        // Stored locally: items, tag links, and practice rows under user id 0
        // (the server sent its own user id).
        QCOMPARE(column(QStringLiteral("SELECT id FROM items ORDER BY id")), texts(sorted(order)));
        for (const PracticeWithItemWithTags &entry : list) {
            const qint64 id = entry.itemWithTags.item.id();
            // The entry in memory keeps the server's user id while the row on disk has 0, so the
            // two are compared only after withUser() has levelled them.
            QVERIFY(entry.practice.userId() != 0);
            QCOMPARE(blockingWait(db().practicesDao().get(id)), withUser(entry.practice, 0));
            QCOMPARE(localTagIdsOf(id), tagIdsOf(entry.itemWithTags));
            QVERIFY(service.contains(id));
        }

        // Another service over the same local store builds the list from it
        // and never asks the server.
        m_log.clear();
        // A new object has no list in memory, so whatever it returns without a request must come
        // from the local store. The order of that list is not checked, hence the sorting on both
        // sides.
        PracticeService fromStore;
        const QList<PracticeWithItemWithTags> local = blockingWait(fromStore.getAll());
        QCOMPARE(sorted(idsOf(local)), sorted(order));
        QCOMPARE(requests(QStringLiteral("auth: practice/Get")), 0);
        for (const PracticeWithItemWithTags &entry : local) {
            // Matched by id and not by position, because the two lists may be in different orders.
            const auto remote = std::find_if(list.cbegin(), list.cend(), [&](const auto &e) {
                return e.itemWithTags.item.id() == entry.itemWithTags.item.id();
            });
            QCOMPARE(entry.practice, withUser(remote->practice, 0));
            QCOMPARE(entry.itemWithTags.content(), remote->itemWithTags.content());
            QCOMPARE(tagIdsOf(entry.itemWithTags), tagIdsOf(remote->itemWithTags));
        }

        // With the local rows gone, the first service still answers: from memory.
        column(QStringLiteral("DELETE FROM item_tags"));
        column(QStringLiteral("DELETE FROM practices"));
        column(QStringLiteral("DELETE FROM items"));
        // Cleared once more so that the check below covers just the last getAll(). It looks for
        // any "auth: " message, so a request for items or tags would fail it as well as one for
        // the list.
        m_log.clear();
        QCOMPARE(sorted(idsOf(blockingWait(service.getAll()))), sorted(order));
        QVERIFY(!m_log.hasStartingWith(QStringLiteral("auth: ")));
    }

    // The Practice tab is built afresh each time it is selected, so a second
    // list can be asked for while the first is still on its way.
    void overlappingCallsOnAFreshRunBothGetTheWholeList()
    {
        // Relies on the three entries seeded by the first case. The expected order comes from the
        // server itself.
        const QList<qint64> expected = idsOf(serverList());
        QVERIFY(expected.size() >= 3);
        PracticeService service;
        auto first = service.getAll();
        // Called before the first result is awaited, so both calls are under way together. One
        // request must serve both, and the row count shows that the items were not stored twice.
        auto second = service.getAll();
        QCOMPARE(idsOf(blockingWait(std::move(first))), expected);
        QCOMPARE(sorted(idsOf(blockingWait(std::move(second)))), sorted(expected));
        QCOMPARE(requests(QStringLiteral("auth: practice/Get")), 1);
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM items")), texts({expected.size()}));
    }

    void unreachableServerIsAskedOncePerRun()
    {
        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        PracticeService service;
        // The snapshot of the last list that loaded, from an earlier case.
        const QList<PracticeWithItemWithTags> offline = blockingWait(service.getAll());
        // The second call gives the same entries, and the request count stays at 1 after two
        // calls: a failed load is not tried again within the run. loadFailed() still tells of the
        // failure although a list was returned.
        QCOMPARE(idsOf(blockingWait(service.getAll())), idsOf(offline));
        QCOMPARE(requests(QStringLiteral("auth: practice/Get")), 1);
        QVERIFY(service.loadFailed());
    }

    void addWithNotifyServer()
    {
        // Positions 0 and 1 are already on the server's list from the first case, so this takes
        // the next poem and checks that it is new there.
        const ItemWithTags item = plainTexts().at(2);
        QVERIFY(!onServerList(item.item.id()));
        PracticeService service;
        QSignalSpy changed(&service, &PracticeService::changed);
        QSignalSpy added(&service, &PracticeService::addedToPractice);

        blockingWait(service.add(item, true));

        const Practice row = blockingWait(db().practicesDao().get(item.item.id()));
        // A new entry starts from this fixed schedule. The time of the last change cannot be known
        // beforehand, so it is copied from the row and in effect left unchecked; the user id is
        // levelled to 0 for the same reason.
        QCOMPARE(withUser(row, 0), Practice(0, item.item.id(), {0, 0, 0, 2.5, row.schedule().lastChange}));
        QCOMPARE(column(QStringLiteral("SELECT id FROM items")), texts({item.item.id()}));
        QCOMPARE(localTagIdsOf(item.item.id()), tagIdsOf(item));
        QCOMPARE(service.getItem(item.item.id()), (PracticeWithItemWithTags{row, item}));
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().first().value<ItemWithTags>(), item);
        QCOMPARE(changed.size(), 1);
        // The request may still be on its way when add() has finished, so the log and the server's
        // list are polled instead of read once.
        QTRY_COMPARE(requests(QStringLiteral("auth: practice/Create")), 1);
        QTRY_VERIFY(onServerList(item.item.id()));
    }

    void addWithoutNotifyingTheServer()
    {
        const ItemWithTags item = plainTexts().at(3);
        PracticeService service;
        QSignalSpy changed(&service, &PracticeService::changed);
        QSignalSpy added(&service, &PracticeService::addedToPractice);
        blockingWait(service.add(item, false));
        QVERIFY(service.contains(item.item.id()));
        // The list did change, so changed() is still emitted. Without the notification there is no
        // addedToPractice() and no practice request.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(added.size(), 0);
        QVERIFY(!m_log.hasStartingWith(QStringLiteral("auth: practice/")));
    }

    void createAnsweredWithNothing()
    {
        FaultServer fault;
        QVERIFY(fault.listen());
        fault.answer("item/Create", FaultServer::response(500, "no item"));
        httpClient().setBaseUrl(fault.baseUrl());
        PracticeService service;
        QSignalSpy changed(&service, &PracticeService::changed);
        // Id 0 marks an item that the server has not yet numbered. The tag comes from the cached
        // list, so building the draft sends nothing to the fault server.
        const ItemWithTags draft{Item(0, QStringLiteral("Draft"), QStringLiteral("Words to keep."),
                                      QStringLiteral("2024-05-01T09:30:12"), 0),
                                 {tag(QStringLiteral("Comfort"))}, {}, {}};

        QCOMPARE(blockingWait(service.create(draft)), std::nullopt);

        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM items")), QStringList{QStringLiteral("0")});
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM practices")), QStringList{QStringLiteral("0")});
        QCOMPARE(changed.size(), 0);
        // The failed creation is the sole request: no retry follows, and nothing is sent to put
        // the missing item on the list.
        QCOMPARE(fault.requests().size(), 1);
        QCOMPARE(fault.requests().first().path, QByteArray("item/Create"));
    }

    void removeGivesTheItemBackAndTellsTheServer()
    {
        const ItemWithTags item = plainTexts().at(4);
        PracticeService service;
        blockingWait(service.add(item, true));
        // Waits until the server has the entry; otherwise the deletion below could reach it before
        // the creation, and the final check would prove nothing.
        QTRY_VERIFY(onServerList(item.item.id()));
        QSignalSpy changed(&service, &PracticeService::changed);
        QSignalSpy removed(&service, &PracticeService::removedFromPractice);

        // An id that is not on the list is an error and not a silent no-op. The checks that follow
        // show that the failed call emitted no signal and left the real entry alone.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, blockingWait(service.remove(item.item.id() + 100000)));
        QCOMPARE(changed.size(), 0);
        QVERIFY(service.contains(item.item.id()));

        blockingWait(service.remove(item.item.id()));

        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().first().value<ItemWithTags>(), item);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!service.contains(item.item.id()));
        QCOMPARE(service.getItem(item.item.id()), std::nullopt);
        QTRY_COMPARE(requests(QStringLiteral("auth: practice/Delete/%1").arg(item.item.id())), 1);
        QTRY_VERIFY(!onServerList(item.item.id()));
    }

    void updateKeepsTheEntrysSchedule()
    {
        PracticeService service;
        const ItemWithTags draft{Item(0, QStringLiteral("Be still"), QStringLiteral("Be still, and know."),
                                      QStringLiteral("2024-05-01T09:30:12"), 0),
                                 {tag(QStringLiteral("Comfort"))}, {}, {}};
        QSignalSpy changed(&service, &PracticeService::changed);
        const std::optional<ItemWithTags> created = blockingWait(service.create(draft));
        QVERIFY(created);
        const qint64 id = created->item.id();
        QVERIFY(id > 0);
        QVERIFY(service.contains(id));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(requests(QStringLiteral("auth: practice/Create")), 0); // the server put it on the list itself

        // Grading moves the schedule away from that of a new entry (grade 5, repetition 1), so an
        // update that reset or replaced the practice would show in the comparisons below.
        blockingWait(service.updatePractice(id, 5));
        const Practice graded = blockingWait(db().practicesDao().get(id));
        QCOMPARE(graded.schedule().grade, 5);
        QCOMPARE(graded.schedule().repetition, 1);

        ItemWithTags edited = *created;
        edited.item = Item(id, QStringLiteral("Be still, my soul"), QStringLiteral("Be still, my soul: the Lord is on thy side."),
                           created->item.lastChange(), created->item.changedBy());
        edited.tags = {tag(QStringLiteral("Hope"))};
        const std::optional<ItemWithTags> answer = blockingWait(service.update(edited));
        QVERIFY(answer);
        const ItemWithTags &stored = *answer;

        QCOMPARE(stored.item.title(), edited.item.title());
        QCOMPARE(tagIdsOf(stored), QList<qint64>{tag(QStringLiteral("Hope")).id()});
        // One signal came from create(); the grading and the edit together add just one more.
        QCOMPARE(changed.size(), 2);
        const auto entry = service.getItem(id);
        QVERIFY(entry);
        // The edit must reach the item and its tags both in memory and in the local tables, while
        // the practice stays as it was graded, again in both places.
        QCOMPARE(entry->practice, graded);
        QCOMPARE(entry->itemWithTags, stored);
        QCOMPARE(blockingWait(db().itemsDao().get(id)), std::optional(stored.item));
        QCOMPARE(localTagIdsOf(id), tagIdsOf(stored));
        QCOMPARE(blockingWait(db().practicesDao().get(id)), graded);
    }

    // A graded practice is handed to the server, so the next run (whose local
    // store starts empty) shows the new schedule.
    void scheduleSurvivesARestart()
    {
        PracticeService first;
        const QList<PracticeWithItemWithTags> list = blockingWait(first.getAll());
        QVERIFY(!list.isEmpty());
        const qint64 id = list.first().itemWithTags.item.id();

        blockingWait(first.updatePractice(id, 1));
        const Practice graded = blockingWait(db().practicesDao().get(id));
        QCOMPARE(graded.schedule().grade, 1);
        QCOMPARE(first.getItem(id)->practice, graded);
        // The restart must wait for this, since the next run can learn the grade only from the
        // server. value_or() turns a missing entry into an unequal one, so polling goes on instead
        // of throwing.
        QTRY_COMPARE(withUser(serverPractice(id).value_or(Practice()), 0), graded);

        startRun();
        PracticeService next;
        const QList<PracticeWithItemWithTags> after = blockingWait(next.getAll());
        const auto entry = next.getItem(id);
        QVERIFY(entry);
        QCOMPARE(withUser(entry->practice, 0), graded);
        QCOMPARE(blockingWait(db().practicesDao().get(id)), graded);
        QCOMPARE(after.size(), list.size());
    }

    // Services stay registered after sign-out: the next user must not see the
    // previous user's list, from memory or from the local store.
    void signOutThenASecondUser()
    {
        // The registered instance is used because it outlives the session: the same object, with
        // its memory, later serves the second user.
        PracticeService &service = PracticeService::g();
        const QList<PracticeWithItemWithTags> first = blockingWait(service.getAll());
        QVERIFY(!first.isEmpty());
        QVERIFY(column(QStringLiteral("SELECT COUNT(*) FROM items")) != QStringList{QStringLiteral("0")});
        QSignalSpy changed(&service, &PracticeService::changed);

        blockingWait(AuthenticatedService::g().logout());

        QCOMPARE(changed.size(), 1);
        for (qint64 id : idsOf(first))
            QVERIFY(!service.contains(id));
        // Clearing the tables may end after logout() has returned, so the first count is polled.
        // The other two tables are then expected to be empty already.
        QTRY_COMPARE(column(QStringLiteral("SELECT COUNT(*) FROM items")), QStringList{QStringLiteral("0")});
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM practices")), QStringList{QStringLiteral("0")});
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM item_tags")), QStringList{QStringLiteral("0")});

        signInApp(secondReader);
        const QList<ItemWithTags> hope = library(QStringLiteral("Hope"));
        // Picks an item that the first user did not have, so that a leftover entry cannot pass for
        // the second user's own.
        const auto notListed = std::find_if(hope.cbegin(), hope.cend(),
                                            [&](const ItemWithTags &i) { return !idsOf(first).contains(i.item.id()); });
        QVERIFY(notListed != hope.cend());
        const qint64 own = notListed->item.id();
        seed(own);
        m_log.clear();
        // The service had a loaded list before sign-out, so the single new request shows that it
        // forgot this too and asks again for the new user.
        QCOMPARE(idsOf(blockingWait(service.getAll())), QList<qint64>{own});
        QCOMPARE(requests(QStringLiteral("auth: practice/Get")), 1);
        QCOMPARE(column(QStringLiteral("SELECT id FROM items")), texts({own}));
    }

    void cleanupTestCase() { closeDatabase(); }
};

// The Q_OBJECT class is defined in this source file, so the code generated by moc has to be
// included after it.
QTEST_MAIN(PracticeServiceTest)
#include "practice.service.test.moc"
