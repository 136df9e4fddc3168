#include "json_helpers.h"
#include "server_reads.h"
#include "test_postgres.h"
#include "test_server.h"

#include <QtTest>

// Each instance keeps sessions and library answers in memory. Two
// instances on one database, SQLite file or PostgreSQL: a change made
// through one is seen by the other within a second, and a session signed
// out through one is refused by it at once and by the other within a second.
class ServerInstancesTest : public QObject
{
    Q_OBJECT

private:
    // What each instance may take to notice the other's change.
    static constexpr int bound = 1000;

    TestPostgres m_postgres;
    QString m_postgresUrl;

    // Two servers on one database: the data folder of the first, or the
    // PostgreSQL database of this run.
    void startPair(const QString &engine, TestServer &one, TestServer &two)
    {
        if (engine == "postgresql") {
            for (auto *server : {&one, &two})
                server->setExtraArguments({"--database", m_postgresUrl});
            QVERIFY(one.start());
            QVERIFY(two.start());
            return;
        }
        QVERIFY(one.start());
        QVERIFY(two.start(one.dataDir()));
    }

    void engines()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgresql") << "postgresql";
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_postgres.start(), qPrintable(m_postgres.errorString()));
        m_postgresUrl = m_postgres.createDatabase("kardia");
        QVERIFY2(!m_postgresUrl.isEmpty(), qPrintable(m_postgres.errorString()));
        qputenv("KARDIA_DATABASE_PASSWORD", m_postgres.password().toUtf8());
    }

    void changeThroughOneSeenByTheOther_data() { engines(); }
    void changeThroughOneSeenByTheOther()
    {
        QFETCH(QString, engine);
        TestServer one;
        TestServer two;
        startPair(engine, one, two);
        const auto session = one.signIn("ann." + engine + "@example.org");
        const QString title = "shared " + engine;
        QVERIFY(!tagId(two, title, session)); // the second instance now keeps the tags

        QCOMPARE(one.request("POST", "item/Create", itemBody(0, "Across", "one text", {{0, title}}), session).status, 200);
        // Through the instance that wrote: at once.
        const qint64 tag = tagId(one, title, session);
        QVERIFY(tag > 0);
        QCOMPARE(get(one, QString("item/getByTag/%1").arg(tag), session).size(), 1);
        // Through the other: once the bound has passed, whatever it kept.
        QTest::qWait(bound);
        QCOMPARE(tagId(two, title, session), tag);
        const auto listed = get(two, QString("item/getByTag/%1").arg(tag), session);
        QCOMPARE(listed.size(), 1);
        const qint64 itemId = listed.at(0)["item"]["id"].toInteger();

        // And back, into a list the first instance kept.
        QCOMPARE(two.request("PUT", "item/Update", itemBody(itemId, "Across, changed", "one text", {{tag, title}}),
                             session)
                     .status,
                 200);
        QCOMPARE(get(two, QString("item/getByTag/%1").arg(tag), session).at(0)["item"]["title"].toString(),
                 "Across, changed");
        QTest::qWait(bound);
        QCOMPARE(get(one, QString("item/getByTag/%1").arg(tag), session).at(0)["item"]["title"].toString(),
                 "Across, changed");
    }

    void signedOutSessionIsRefused_data() { engines(); }
    void signedOutSessionIsRefused()
    {
        QFETCH(QString, engine);
        TestServer one;
        TestServer two;
        startPair(engine, one, two);
        const auto session = one.signIn("bob." + engine + "@example.org");
        const auto other = one.signIn("cy." + engine + "@example.org");
        // Both instances now keep both sessions.
        for (auto *server : {&one, &two}) {
            for (const auto &cookie : {session, other})
                QCOMPARE(server->request("GET", "tag/get", {}, cookie).status, 200);
        }

        const auto out = one.request("POST", "user/signOut", {}, session);
        QCOMPARE(out.status, 200);
        QVERIFY(out.headerValues("Set-Cookie").value(0).contains("Max-Age=0"));
        QCOMPARE(one.request("GET", "tag/get", {}, session).status, 401);
        QTest::qWait(bound);
        QCOMPARE(two.request("GET", "tag/get", {}, session).status, 401);
        QCOMPARE(two.request("GET", "item/getByTag/1", {}, session).status, 401);
        // Signing out ends that session only, and a second time changes nothing.
        for (auto *server : {&one, &two})
            QCOMPARE(server->request("GET", "tag/get", {}, other).status, 200);
        QCOMPARE(one.request("POST", "user/signOut", {}, session).status, 401);
    }
};

QTEST_GUILESS_MAIN(ServerInstancesTest)
#include "tst_server_instances.moc"
