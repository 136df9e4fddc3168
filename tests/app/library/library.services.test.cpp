// The tag and browse services against the real kardia-server, and against the
// fault server for the answers it never gives: popular tags, the minute a
// tag's items are kept, practised items left out, and the browse lists kept
// in step with the practice list.
#include "blocking_wait.h"
#include "client_fixture.h"
#include "db.fixture.h"
#include "fault_server.h"
#include "log_capture.h"
#include "test_server.h"

#include "db/items.dao.h"
#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "http/http.user.h"
#include "row.json.h"
#include "services/authenticated.service.h"
#include "services/browse.service.h"
#include "services/practice.service.h"
#include "services/tag.service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

namespace {

const QString reader = QStringLiteral("browser@example.org");
const QString stamp = QStringLiteral("2024-05-01T09:30:12");
constexpr qint64 second = 1'000'000; // µs

QList<qint64> idsOf(const QList<ItemWithTags> &items)
{
    QList<qint64> ids;
    for (const ItemWithTags &item : items)
        ids.append(item.item.id());
    return ids;
}

QList<qint64> countsOf(const std::optional<QList<Tag>> &tags)
{
    QList<qint64> counts;
    for (const Tag &tag : tags.value_or(QList<Tag>()))
        counts.append(tag.count());
    return counts;
}

QList<qint64> without(QList<qint64> ids, qint64 id)
{
    ids.removeAll(id);
    return ids;
}

// A tag list as the server writes it.
QByteArray tagsBody(const QList<qint64> &counts)
{
    QJsonArray tags;
    for (qsizetype i = 0; i < counts.size(); ++i) {
        const Tag tag(i + 1, QStringLiteral("Tag %1").arg(i + 1), stamp, 1, counts[i]);
        tags.append(QJsonDocument::fromJson(tag.toJson().toUtf8()).object());
    }
    return QJsonDocument(tags).toJson(QJsonDocument::Compact);
}

// Items of a tag as the server writes them: the item and its tags.
QByteArray itemsBody(const QList<qint64> &ids, const Tag &tag)
{
    QJsonArray items;
    for (qint64 id : ids) {
        const Item item(id, QStringLiteral("Item %1").arg(id), QStringLiteral("Words of item %1.").arg(id), stamp, 1);
        QJsonObject entry;
        entry.insert(QStringLiteral("item"), QJsonDocument::fromJson(item.toJson().toUtf8()).object());
        entry.insert(QStringLiteral("tags"), QJsonArray{QJsonDocument::fromJson(tag.toJson().toUtf8()).object()});
        items.append(entry);
    }
    return QJsonDocument(items).toJson(QJsonDocument::Compact);
}

} // namespace

class LibraryServicesTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    FaultServer m_faults;
    LogCapture m_log;
    QList<Tag> m_tags; // the server's, in its order
    qint64 m_now = 1'700'000'000 * second;

    Tag tag(const QString &title) const
    {
        const auto it = std::find_if(m_tags.cbegin(), m_tags.cend(), [&](const Tag &t) { return t.title() == title; });
        return it == m_tags.cend() ? Tag() : *it;
    }

    // The items of a tag as the server lists them.
    QList<ItemWithTags> library(const QString &tagTitle) const
    {
        const QNetworkCookie cookie = cookieJar().cookiesForUrl(m_server.baseUrl()).value(0);
        const TestServer::Reply reply
            = m_server.request("GET", QStringLiteral("item/getByTag/%1").arg(tag(tagTitle).id()), {}, cookie);
        QList<ItemWithTags> items;
        for (const QJsonValue &value : QJsonDocument::fromJson(reply.body).array())
            items.append(ItemWithTags::fromJson(value.toObject()));
        return items;
    }

    ItemWithTags libraryItem(const QString &title) const
    {
        for (const ItemWithTags &item : library(QStringLiteral("Bible"))) {
            if (item.item.title() == title)
                return item;
        }
        return {};
    }

    // A browse service on this test's clock, following `practice`.
    std::unique_ptr<BrowseService> browseService(PracticeService &practice)
    {
        auto service = std::make_unique<BrowseService>(&practice);
        service->setClock([this] { return m_now; });
        return service;
    }

    qsizetype requests(const QString &path) const { return m_log.messages().count(QStringLiteral("auth: ") + path); }
    qsizetype faultRequests(const QByteArray &path) const
    {
        const auto &all = m_faults.requests();
        return std::count_if(all.cbegin(), all.cend(), [&](const auto &r) { return r.path == path; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QVERIFY(m_faults.listen());
        startClient(m_server.baseUrl());
        blockingWait(HttpUser::emailAuthLink(reader));
        QVERIFY(blockingWait(AuthenticatedService::g().signIn(reader, m_server.latestCode(reader))).data);
        QVERIFY(AuthenticatedService::g().isAuthenticated());
        // Signing in registers both services, the browse one following the practice one.
        QVERIFY(gi.isRegistered<TagService>());
        QVERIFY(gi.isRegistered<BrowseService>());
        const QNetworkCookie cookie = cookieJar().cookiesForUrl(m_server.baseUrl()).value(0);
        for (const QJsonValue &value :
             QJsonDocument::fromJson(m_server.request("GET", QStringLiteral("tag/get"), {}, cookie).body).array())
            m_tags.append(Tags::fromJson(value.toObject()));
        QVERIFY(m_tags.size() > TagService::popularCount);
    }

    void init()
    {
        httpClient().setBaseUrl(m_server.baseUrl());
        startRun();
        m_faults.clearRequests();
        m_log.clear();
    }

    void cleanupTestCase()
    {
        gi.reset();
        closeDatabase();
    }

    // None while the first load runs, then the server's list and its five
    // most used tags; one notice at the start and one at the end.
    void loadTagsFromTheServer()
    {
        TagService service;
        QSignalSpy changed(&service, &TagService::changed);
        auto loading = service.loadTags();
        QCOMPARE(changed.size(), 1);
        QVERIFY(service.isLoading());
        QCOMPARE(service.tags(), std::nullopt);
        QCOMPARE(service.popularTags(), std::nullopt);

        QTRY_COMPARE(changed.size(), 2);
        QVERIFY(!service.isLoading());
        QCOMPARE(service.tags(), m_tags);
        const QList<Tag> popular = service.popularTags().value();
        QCOMPARE(popular.size(), TagService::popularCount);
        QVERIFY(std::is_sorted(popular.cbegin(), popular.cend(),
                               [](const Tag &a, const Tag &b) { return a.count() > b.count(); }));
        for (const Tag &other : m_tags) {
            if (!popular.contains(other))
                QVERIFY(other.count() <= popular.last().count());
        }
        QCOMPARE(requests(QStringLiteral("tag/get")), 1);
    }

    void popularTags_data()
    {
        QTest::addColumn<QByteArray>("answer"); // empty: nobody listens
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QList<qint64>>("tags");
        QTest::addColumn<QList<qint64>>("popular");

        const QList<qint64> seven{3, 9, 1, 9, 4, 2, 8};
        QTest::newRow("seven tags") << FaultServer::response(200, tagsBody(seven)) << true << seven
                                    << QList<qint64>{9, 9, 8, 4, 3};
        QTest::newRow("fewer than five") << FaultServer::response(200, tagsBody({1, 5, 2})) << true
                                         << QList<qint64>{1, 5, 2} << QList<qint64>{5, 2, 1};
        QTest::newRow("empty list") << FaultServer::response(200, "[]") << true << QList<qint64>() << QList<qint64>();
        QTest::newRow("server error") << FaultServer::response(500, "SqlClient timeout") << false << QList<qint64>()
                                      << QList<qint64>();
        QTest::newRow("not JSON") << FaultServer::response(200, "<html>maintenance</html>") << false
                                  << QList<qint64>() << QList<qint64>();
        QTest::newRow("unreachable") << QByteArray() << false << QList<qint64>() << QList<qint64>();
    }

    // A failure is not an empty library: no lists, and the service says it
    // failed, so no screen keeps waiting and none shows nothing as the library.
    void popularTags()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, loaded);
        QFETCH(QList<qint64>, tags);
        QFETCH(QList<qint64>, popular);
        m_faults.answer("tag/get", answer);
        httpClient().setBaseUrl(answer.isEmpty() ? FaultServer::unreachableUrl() : m_faults.baseUrl());

        TagService service;
        blockingWait(service.loadTags());

        QCOMPARE(service.failed(), !loaded);
        QVERIFY(!service.isLoading());
        if (!loaded) {
            QVERIFY(!service.tags() && !service.popularTags());
            return;
        }
        QVERIFY(service.tags().has_value());
        QVERIFY(service.popularTags().has_value());
        QCOMPARE(countsOf(service.tags()), tags);
        QCOMPARE(countsOf(service.popularTags()), popular);
        QVERIFY(!service.isLoading());
        if (tags.size() == 7) {
            // Ties keep the server's order; the full list is the server's.
            QCOMPARE(service.popularTags()->at(0).id(), 2);
            QCOMPARE(service.popularTags()->at(1).id(), 4);
            QCOMPARE(service.tags()->first().title(), QStringLiteral("Tag 1"));
        }
    }

    void sixtySecondRule_data()
    {
        QTest::addColumn<qint64>("gap"); // µs between the two calls
        QTest::addColumn<int>("requests");
        QTest::newRow("59 s") << 59 * second << 1;
        QTest::newRow("exactly 60 s") << 60 * second << 1;
        QTest::newRow("60 s and 1 µs") << 60 * second + 1 << 2;
        QTest::newRow("61 s") << 61 * second << 2;
    }

    // A tag's items come from memory until more than a minute has passed.
    void sixtySecondRule()
    {
        QFETCH(qint64, gap);
        QFETCH(int, requests);
        const Tag grace(7, QStringLiteral("Grace"), stamp, 1, 3);
        m_faults.answer("item/getByTag/7", FaultServer::response(200, itemsBody({31, 32, 33}, grace)));
        httpClient().setBaseUrl(m_faults.baseUrl());
        PracticeService practice;
        auto browse = browseService(practice);

        const QList<ItemWithTags> first = blockingWait(browse->getAllByTagId(7));
        QCOMPARE(idsOf(first), (QList<qint64>{31, 32, 33}));
        m_now += gap;
        const QList<ItemWithTags> second = blockingWait(browse->getAllByTagId(7));

        QCOMPARE(second, first);
        QCOMPARE(faultRequests("item/getByTag/7"), requests);
    }

    // The fetch time is taken before the request goes out: a call made while
    // it is pending is served from memory, and a failed request still counts.
    void fetchTimeRecordedBeforeTheRequest()
    {
        PracticeService practice;
        auto browse = browseService(practice);
        std::optional<QCoro::Task<QList<ItemWithTags>>> pending;
        {
            FaultServer stalled;
            QVERIFY(stalled.listen());
            stalled.stall("item/getByTag/8");
            httpClient().setBaseUrl(stalled.baseUrl());
            pending.emplace(browse->getAllByTagId(8));
            QTRY_COMPARE(stalled.requests().size(), 1);
            QCOMPARE(blockingWait(browse->getAllByTagId(8), std::chrono::seconds(5)), QList<ItemWithTags>());
            QCOMPARE(stalled.requests().size(), 1);
        } // the stalled connection closes with its server
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, blockingWait(std::move(*pending)));

        // A failed request is not a tag without items: the next call asks again.
        httpClient().setBaseUrl(FaultServer::unreachableUrl());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, blockingWait(browse->getAllByTagId(9)));
        const Tag hope(9, QStringLiteral("Hope"), stamp, 1, 1);
        m_faults.answer("item/getByTag/9", FaultServer::response(200, itemsBody({41}, hope)));
        httpClient().setBaseUrl(m_faults.baseUrl());
        m_now += 30 * second;
        QCOMPARE(idsOf(blockingWait(browse->getAllByTagId(9))), QList<qint64>{41});
        QCOMPARE(faultRequests("item/getByTag/9"), 1);
    }

    // A record that is not an item fails the call; the next minute is still
    // served from memory.
    void unreadableRecordFailsTheCall()
    {
        m_faults.answer("item/getByTag/10", FaultServer::response(200, R"([{"item": 5, "tags": []}])"));
        httpClient().setBaseUrl(m_faults.baseUrl());
        PracticeService practice;
        auto browse = browseService(practice);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, blockingWait(browse->getAllByTagId(10)));
        QCOMPARE(blockingWait(browse->getAllByTagId(10)), QList<ItemWithTags>());
        QCOMPARE(faultRequests("item/getByTag/10"), 1);
    }

    // Left out of the answer and not kept: memory answers do not list it either,
    // and nothing of the tag reaches the local store.
    void practisedItemsLeftOut()
    {
        const QList<qint64> faith = idsOf(library(QStringLiteral("Faith")));
        const ItemWithTags john = libraryItem(QStringLiteral("John 3:16"));
        QVERIFY(faith.size() >= 3);
        QVERIFY(faith.contains(john.item.id()));
        PracticeService practice;
        blockingWait(practice.add(john, false));
        auto browse = browseService(practice);

        const QList<ItemWithTags> answer = blockingWait(browse->getAllByTagId(tag(QStringLiteral("Faith")).id()));
        QCOMPARE(idsOf(answer), without(faith, john.item.id()));
        m_now += 10 * second;
        QCOMPARE(blockingWait(browse->getAllByTagId(tag(QStringLiteral("Faith")).id())), answer);
        QCOMPARE(requests(QStringLiteral("item/getByTag/%1").arg(tag(QStringLiteral("Faith")).id())), 1);
        QCOMPARE(column(QStringLiteral("SELECT id FROM items")), QStringList{QString::number(john.item.id())});
    }

    // Added to practice from a tag: gone from every tag it was filed under.
    // Removed from practice: filed again, at the end of each tag's order.
    void practiceListKeepsTheBrowseListsInStep()
    {
        const QStringList titles{QStringLiteral("Faith"), QStringLiteral("Love"), QStringLiteral("Bible")};
        const ItemWithTags john = libraryItem(QStringLiteral("John 3:16"));
        PracticeService practice;
        auto browse = browseService(practice);
        QHash<QString, QList<qint64>> fetched;
        for (const QString &title : titles) {
            fetched[title] = idsOf(blockingWait(browse->getAllByTagId(tag(title).id())));
            QVERIFY2(fetched[title].contains(john.item.id()) && fetched[title].last() != john.item.id(),
                     qPrintable(title));
        }
        QSignalSpy changed(browse.get(), &BrowseService::changed);
        m_now += 5 * second;

        blockingWait(practice.add(john, true));
        QCOMPARE(changed.size(), 0);
        for (const QString &title : titles)
            QCOMPARE(idsOf(blockingWait(browse->getAllByTagId(tag(title).id()))), without(fetched[title], john.item.id()));

        blockingWait(practice.remove(john.item.id()));
        QCOMPARE(changed.size(), 1);
        for (const QString &title : titles) {
            const QList<ItemWithTags> answer = blockingWait(browse->getAllByTagId(tag(title).id()));
            QCOMPARE(idsOf(answer), without(fetched[title], john.item.id()) << john.item.id());
            QCOMPARE(answer.last().tags, john.tags);
        }
        for (const QString &title : titles)
            QCOMPARE(requests(QStringLiteral("item/getByTag/%1").arg(tag(title).id())), 1);
    }
};

QTEST_MAIN(LibraryServicesTest)
#include "library.services.test.moc"
