#include "json_helpers.h"
#include "test_postgres.h"
#include "test_server.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

// A user's items and practice in and out through the real server, on SQLite
// and on PostgreSQL: many items in one request, the export of everything,
// its import, and the account removed.
class ServerTransferTest : public QObject
{
    Q_OBJECT

private:
    TestPostgres m_postgres;
    int m_databases = 0;

    void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }

    // A fresh server on a fresh database of the engine.
    void startOn(const QString &engine, TestServer &server)
    {
        if (engine == "postgresql") {
            if (m_databases == 0) {
                QVERIFY2(m_postgres.start(), qPrintable(m_postgres.errorString()));
                qputenv("KARDIA_DATABASE_PASSWORD", m_postgres.password().toUtf8());
            }
            const QString url = m_postgres.createDatabase(QString("transfer%1").arg(++m_databases));
            QVERIFY2(!url.isEmpty(), qPrintable(m_postgres.errorString()));
            server.setExtraArguments({"--database", url});
        }
        QVERIFY(server.start());
    }

    static QJsonArray get(const TestServer &server, const QString &path, const QNetworkCookie &session)
    {
        const auto reply = server.request("GET", path, {}, session);
        if (reply.status != 200)
            qWarning() << path << reply.status << reply.body;
        return jsonArray(reply.body);
    }

    static qint64 tagId(const TestServer &server, const QString &title, const QNetworkCookie &session)
    {
        for (const QJsonValue &tag : get(server, "tag/get", session)) {
            if (tag["title"].toString() == title)
                return tag["id"].toInteger();
        }
        return 0;
    }

    // The library's item of that title and content, 0 when there is none.
    static qint64 libraryItem(const TestServer &server, const QString &title, const QString &content,
                              const QNetworkCookie &session)
    {
        for (const QJsonValue &tag : get(server, "tag/get", session)) {
            for (const QJsonValue &entry : get(server, QString("item/getByTag/%1").arg(tag["id"].toInteger()), session)) {
                if (entry["item"]["title"].toString() == title && entry["item"]["content"].toString() == content)
                    return entry["item"]["id"].toInteger();
            }
        }
        return 0;
    }

    static QList<qint64> listedIds(const TestServer &server, const QNetworkCookie &session)
    {
        QList<qint64> ids;
        for (const QJsonValue &entry : get(server, "practice/Get", session))
            ids.append(entry["practice"]["itemId"].toInteger());
        return ids;
    }

    // One element of an "item/CreateMany" body, as "item/Create" takes it.
    static QJsonValue draft(const QString &title, const QString &content, const QList<QPair<qint64, QString>> &tags)
    {
        return jsonObject(itemBody(0, title, content, tags));
    }

    static QByteArray many(const QJsonArray &drafts) { return QJsonDocument(drafts).toJson(QJsonDocument::Compact); }

    static QStringList tagTitles(const QJsonValue &itemWithTags)
    {
        QStringList titles;
        for (const QJsonValue &tag : itemWithTags["tags"].toArray())
            titles.append(tag["title"].toString());
        return titles;
    }

    // What a write may change: the tags with their counts, the items of
    // every tag and the user's list.
    static QJsonArray libraryAndList(const TestServer &server, const QNetworkCookie &session)
    {
        QJsonArray state{get(server, "tag/get", session), get(server, "practice/Get", session)};
        for (const QJsonValue &tag : get(server, "tag/get", session))
            state.append(get(server, QString("item/getByTag/%1").arg(tag["id"].toInteger()), session));
        return state;
    }

private Q_SLOTS:
    void createManyStoresEachInOrderOnTheList_data() { engines(); }
    void createManyStoresEachInOrderOnTheList()
    {
        QFETCH(QString, engine);
        TestServer server;
        startOn(engine, server);
        const auto ann = server.signIn("ann@example.org");
        const qint64 faith = tagId(server, "Faith", ann);
        const QJsonArray drafts{draft("First saying", "One.", {{faith, "Faith"}, {0, "batch tag"}}),
                                draft("Jn 3:17", "KJV", {{0, "Bible"}}),
                                draft("Second saying", "Two.", {{0, "batch tag"}})};

        const auto reply = server.request("POST", "item/CreateMany", many(drafts), ann);
        QCOMPARE(reply.status, 200);
        const QJsonArray stored = jsonArray(reply.body);
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored[0]["item"]["title"].toString(), "First saying");
        QCOMPARE(tagTitles(stored[0]), QStringList({"Faith", "batch tag"}));
        // A passage the library lacks is created as written, like any item.
        QCOMPARE(stored[1]["item"]["title"].toString(), "Jn 3:17");
        QCOMPARE(tagTitles(stored[1]), QStringList({"Bible"}));
        QCOMPARE(stored[2]["item"]["content"].toString(), "Two.");
        // The counts in the answer are those after the whole batch.
        QCOMPARE(stored[2]["tags"][0]["count"].toInteger(), 2);
        for (const QJsonValue &entry : stored)
            QCOMPARE(entry["item"]["createdBy"].toInteger(), stored[0]["item"]["changedBy"].toInteger());

        // On the caller's list in the order sent, each with a fresh schedule.
        const auto list = get(server, "practice/Get", ann);
        QCOMPARE(list.size(), 3);
        for (qsizetype i = 0; i < 3; ++i) {
            QCOMPARE(list[i]["itemWithTags"], stored[i]);
            QCOMPARE(list[i]["practice"]["repetition"].toInteger(), 0);
            QCOMPARE(list[i]["practice"]["ease"].toDouble(), 2.5);
        }
        QVERIFY(get(server, "practice/Get", server.signIn("bob@example.org")).isEmpty());
    }

    void createManyUsesTheLibrarysPassage_data() { engines(); }
    void createManyUsesTheLibrarysPassage()
    {
        QFETCH(QString, engine);
        TestServer server;
        startOn(engine, server);
        const auto ann = server.signIn("ann@example.org");
        const qint64 bible = tagId(server, "Bible", ann);
        const qint64 john = libraryItem(server, "John 3:16", "KJV", ann);
        const qint64 psalm = libraryItem(server, "Psalms 23:1-6", "KJV", ann);
        QVERIFY(john > 0 && psalm > 0);
        const QJsonArray johnBefore = get(server, QString("item/getByTag/%1").arg(bible), ann);

        // However the reference is written and the tag named, the library's
        // item, with its own tags; a new passage named twice is one item.
        const QJsonArray drafts{draft("jn 3:16", "kjv", {{0, "bible"}, {0, "unused tag"}}),
                                draft("Psalm 23:1–6", "KJV", {{bible, "Bible"}}),
                                draft("Rom 8:29", "KJV", {{0, "Bible"}}),
                                draft("Romans 8:29", "kjv", {{bible, "Bible"}}),
                                // Not a passage without the tag, nor in another version.
                                draft("John 3:16", "KJV", {{0, "Love"}}),
                                draft("John 3:16", "WEB", {{0, "Bible"}})};
        const auto reply = server.request("POST", "item/CreateMany", many(drafts), ann);
        QCOMPARE(reply.status, 200);
        const QJsonArray stored = jsonArray(reply.body);
        QCOMPARE(stored.size(), drafts.size());
        QCOMPARE(stored[0]["item"]["id"].toInteger(), john);
        QCOMPARE(stored[0]["item"]["title"].toString(), "John 3:16");
        QCOMPARE(tagTitles(stored[0]), QStringList({"Bible", "Love", "Gospels", "Faith"}));
        QCOMPARE(stored[1]["item"]["id"].toInteger(), psalm);
        QCOMPARE(stored[3]["item"]["id"].toInteger(), stored[2]["item"]["id"].toInteger());
        for (const int created : {2, 4, 5})
            QVERIFY(!QList<qint64>({john, psalm}).contains(stored[created]["item"]["id"].toInteger()));
        QVERIFY(stored[4]["item"]["id"].toInteger() != stored[5]["item"]["id"].toInteger());
        // A reused item's tags are left alone: nothing new for "unused tag".
        QCOMPARE(tagId(server, "unused tag", ann), 0);
        QCOMPARE(get(server, QString("item/getByTag/%1").arg(bible), ann).size(), johnBefore.size() + 2);

        // Each item is listed once, in the order first sent.
        const QList<qint64> ids{john, psalm, stored[2]["item"]["id"].toInteger(), stored[4]["item"]["id"].toInteger(),
                                stored[5]["item"]["id"].toInteger()};
        QCOMPARE(listedIds(server, ann), ids);
    }

    void createManyKeepsAnEntryAlreadyListed()
    {
        TestServer server;
        QVERIFY(server.start());
        const auto ann = server.signIn("ann@example.org");
        const qint64 john = libraryItem(server, "John 3:16", "KJV", ann);
        const auto made = server.request("POST", "item/Create", itemBody(0, "Mine", "Text.", {}), ann);
        const qint64 mine = jsonObject(made.body).value("item")["id"].toInteger();
        QCOMPARE(server.request("POST", "practice/Create", QByteArray::number(john), ann).status, 200);
        const QJsonObject graded{{"id", "6f1c2d3e-4a5b-4c6d-8e7f-000000000001"}, {"itemId", john}, {"grade", 5},
                                 {"at", "2026-03-01T08:00:00.000Z"}};
        QCOMPARE(server.request("POST", "practice/Grade", toJson(graded), ann).status, 200);
        const QJsonArray before = get(server, "practice/Get", ann);

        const QJsonArray drafts{draft("New one", "Text.", {}), draft("John 3:16", "KJV", {{0, "Bible"}})};
        QCOMPARE(server.request("POST", "item/CreateMany", many(drafts), ann).status, 200);
        const QJsonArray after = get(server, "practice/Get", ann);
        QCOMPARE(after.size(), 3);
        QCOMPARE(after[0], before[0]);
        QCOMPARE(after[1]["practice"], before[1]["practice"]);
        QCOMPARE(after[1]["practice"]["itemId"].toInteger(), john);
        QCOMPARE(after[0]["practice"]["itemId"].toInteger(), mine);
        QCOMPARE(after[2]["itemWithTags"]["item"]["title"].toString(), "New one");
    }

    void aBadItemStoresNothingAndIsNamed_data()
    {
        QTest::addColumn<QJsonValue>("bad");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty title") << draft("", "text", {}) << "item 3: the title must be 1 to 100 characters long";
        QTest::newRow("empty content") << draft("title", "", {}) << "item 3: the content must not be empty";
        QTest::newRow("not an object") << QJsonValue("an item") << "item 3: each item must be an object";
        QTest::newRow("no tags") << QJsonValue(QJsonObject{{"Item", QJsonObject{{"Title", "t"}, {"Content", "c"}}}})
                                 << "item 3: missing member \"tags\"";
        // Found only once the first two are written: they go back too.
        QTest::newRow("unknown tag id") << draft("title", "text", {{999999, ""}}) << "item 3: unknown tag 999999";
    }

    void aBadItemStoresNothingAndIsNamed()
    {
        QFETCH(QJsonValue, bad);
        QFETCH(QString, reason);
        for (const QString engine : {"sqlite", "postgresql"}) {
            TestServer server;
            startOn(engine, server);
            const auto ann = server.signIn("ann@example.org");
            const QJsonArray before = libraryAndList(server, ann);
            const QJsonArray drafts{draft("Fine", "text", {{0, "tag of a failed batch"}}),
                                    draft("Rom 8:30", "KJV", {{0, "Bible"}}), bad, draft("After", "text", {})};
            const auto reply = server.request("POST", "item/CreateMany", many(drafts), ann);
            QCOMPARE(reply.status, 400);
            QCOMPARE(errorReason(reply.body), reason);
            QCOMPARE(libraryAndList(server, ann), before);
        }
    }

    void batchSizes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QJsonArray full;
        for (int n = 1; n <= 500; ++n)
            full.append(draft(QString("Line %1").arg(n), "text", {{0, "Imported"}}));
        QTest::newRow("500") << many(full) << 200 << QString();
        full.append(draft("Line 501", "text", {}));
        QTest::newRow("501") << many(full) << 413 << "at most 500 items in one request";
        QTest::newRow("none") << QByteArray("[]") << 400 << "the body must hold at least one item";
        QTest::newRow("an object") << itemBody(0, "t", "c", {}) << 400 << "the body must be a JSON array of items";
        QTest::newRow("no JSON") << QByteArray("[{") << 400 << "the body is not valid JSON";
    }

    void batchSizes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, reason);
        TestServer server;
        QVERIFY(server.start());
        const auto ann = server.signIn("ann@example.org");
        const auto reply = server.request("POST", "item/CreateMany", body, ann);
        QCOMPARE(reply.status, status);
        if (status == 200) {
            const QJsonArray stored = jsonArray(reply.body);
            QCOMPARE(stored.size(), 500);
            QCOMPARE(stored.last()["item"]["title"].toString(), "Line 500");
            QCOMPARE(listedIds(server, ann).size(), 500);
        } else {
            QCOMPARE(errorReason(reply.body), reason);
            QCOMPARE(reply.headerValues("Kardia-Refusal"), QList<QByteArray>{"1"});
            QVERIFY(listedIds(server, ann).isEmpty());
        }
        QCOMPARE(server.request("POST", "item/CreateMany", body).status, 401);
    }

    // A file from before passages were keyed finds the library's passages too.
    void passagesOfAnUpgradedFileAreFound()
    {
        TestServer server;
        QVERIFY(server.start());
        const auto ann = server.signIn("ann@example.org");
        const qint64 psalm = libraryItem(server, "Psalms 23:1-6", "KJV", ann);
        server.stop();
        {
            auto older = QSqlDatabase::addDatabase("QSQLITE", "older");
            older.setDatabaseName(QDir(server.dataDir()).filePath("server.sqlite"));
            QVERIFY(older.open());
            QSqlQuery query(older);
            for (const char *sql : {"DROP INDEX items_by_passage", "ALTER TABLE items DROP COLUMN passage_key",
                                    "PRAGMA user_version = 8"})
                QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
        }
        QSqlDatabase::removeDatabase("older");
        QVERIFY(server.restart());
        const auto reply = server.request("POST", "item/CreateMany", many({draft("ps 23:1-6", "KJV", {{0, "Bible"}})}), ann);
        QCOMPARE(reply.status, 200);
        QCOMPARE(jsonArray(reply.body).at(0)["item"]["id"].toInteger(), psalm);
    }
};

QTEST_GUILESS_MAIN(ServerTransferTest)
#include "tst_server_transfer.moc"
