#include "json_helpers.h"
#include "server_reads.h"
#include "test_postgres.h"
#include "test_server.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

// Two kardia-server instances on one PostgreSQL database, as behind a proxy:
// whatever one learns (items, codes and their tries, sessions) the other
// knows at once.
class ServerPostgresTest : public QObject
{
    Q_OBJECT

private:
    TestPostgres m_postgres;
    QString m_url;
    TestServer m_one;
    TestServer m_two;

    static int requestCode(const TestServer &server, const QString &email)
    {
        return server.request("POST", "user/emailAuthLink", toJson({{"email", email}})).status;
    }

    static TestServer::Reply authenticate(const TestServer &server, const QString &email, const QString &code)
    {
        return server.request("POST", "user/authenticate", toJson({{"email", email}, {"token", code}}));
    }

    // Sends every body at once, alternating between the two servers, and
    // returns the statuses in the order of the bodies.
    QList<int> postAtOnce(const QString &path, const QList<QByteArray> &bodies)
    {
        QNetworkAccessManager network;
        QList<QNetworkReply *> replies;
        for (qsizetype n = 0; n < bodies.size(); ++n) {
            QNetworkRequest request((n % 2 ? m_two : m_one).baseUrl().resolved(QUrl(path)));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            replies.append(network.post(request, bodies.at(n)));
        }
        QList<int> statuses;
        for (auto *reply : replies) {
            if (!reply->isFinished()) {
                QSignalSpy finished(reply, &QNetworkReply::finished);
                finished.wait(30000);
            }
            statuses.append(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            delete reply;
        }
        return statuses;
    }

    // Waits until the database has dropped every connection of the servers.
    bool serversDisconnected()
    {
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            if (m_postgres.sql("postgres", "SELECT COUNT(*) FROM pg_stat_activity"
                                           " WHERE application_name = 'kardia-server'") == "0")
                return true;
            QTest::qWait(50);
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Never skipped: without PostgreSQL this fails and says why.
        QVERIFY2(m_postgres.start(), qPrintable(m_postgres.errorString()));
        m_url = m_postgres.createDatabase("kardia");
        QVERIFY2(!m_url.isEmpty(), qPrintable(m_postgres.errorString()));
        qputenv("KARDIA_DATABASE_PASSWORD", m_postgres.password().toUtf8());
        // Both start at once on the empty database: each upgrades and seeds
        // under the write lock, so exactly one of them does it.
        for (auto *server : {&m_one, &m_two}) {
            server->setExtraArguments({"--database", m_url});
            server->launch();
        }
        QVERIFY(m_one.waitUntilListening());
        QVERIFY(m_two.waitUntilListening());
    }

    void schemaIsUpgradedAndSeededOnce()
    {
        QCOMPARE(m_postgres.sql("kardia", "SELECT string_agg(version::text, ',' ORDER BY version) FROM schema_versions"),
                 "1,2,3,4,5,6,7,8,9");
        QCOMPARE(m_postgres.sql("kardia", "SELECT COUNT(*) FROM server_meta WHERE key = 'seeded_at'"), "1");
        QCOMPARE(m_postgres.sql("kardia", "SELECT COUNT(*) - COUNT(DISTINCT (title, content)) FROM items"), "0");
        QVERIFY(m_postgres.sql("kardia", "SELECT COUNT(*) FROM items").toInt() > 20);
        const auto session = m_one.signIn("seed@example.org");
        QCOMPARE(get(m_two, "tag/get", session), get(m_one, "tag/get", session));
    }

    // Each instance keeps library answers; a change through the other one
    // shows within a second all the same (tst_server_instances holds the
    // bound itself).
    void itemCreatedThroughOneIsListedThroughTheOther()
    {
        const auto session = m_one.signIn("ann@example.org");
        QVERIFY(!tagId(m_two, "shared", session)); // now kept by the second instance

        const auto created = m_one.request("POST", "item/Create",
                                           itemBody(0, "Across", "one text", {{0, "shared"}}), session);
        QCOMPARE(created.status, 200);
        const qint64 itemId = jsonObject(created.body).value("item")["id"].toInteger();
        QTest::qWait(1000);
        const qint64 tag = tagId(m_two, "shared", session);
        QVERIFY(tag > 0);
        const auto listed = get(m_two, QString("item/getByTag/%1").arg(tag), session);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.at(0)["item"]["title"].toString(), "Across");

        // And back: changed through the second, read through the first,
        // which had kept the list before.
        QCOMPARE(get(m_one, QString("item/getByTag/%1").arg(tag), session).at(0)["item"]["title"].toString(), "Across");
        QCOMPARE(m_two.request("PUT", "item/Update", itemBody(itemId, "Across, changed", "one text", {{tag, "shared"}}),
                               session)
                     .status,
                 200);
        QTest::qWait(1000);
        QCOMPARE(get(m_one, QString("item/getByTag/%1").arg(tag), session).at(0)["item"]["title"].toString(),
                 "Across, changed");
        QCOMPARE(get(m_two, "practice/Get", session).size(), 1);
    }

    void codeAskedThroughOneIsTakenByTheOther()
    {
        const QString email = "bob@example.org";
        QCOMPARE(requestCode(m_one, email), 200);
        const QString code = m_one.latestCode(email);
        QVERIFY(!code.isEmpty());
        const auto reply = authenticate(m_two, email, code);
        QCOMPARE(reply.status, 200);
        QCOMPARE(jsonObject(reply.body).value("email").toString(), email);
        // Used once, on either.
        QCOMPARE(authenticate(m_one, email, code).status, 400);
    }

    void wrongTriesCountOverBothInstances()
    {
        const QString email = "cid@example.org";
        QCOMPARE(requestCode(m_two, email), 200);
        const QString code = m_two.latestCode(email);
        const QString wrong = QString("%1").arg((code.toInt() + 1) % 10000, 4, 10, QChar('0'));
        for (int attempt = 0; attempt < 5; ++attempt)
            QCOMPARE(authenticate(attempt % 2 ? m_two : m_one, email, wrong).status, 400);
        QCOMPARE(authenticate(m_one, email, code).status, 429);
        QCOMPARE(authenticate(m_two, email, code).status, 429);
    }

    // Tries that race each other on both instances still count one by one:
    // exactly five are judged, the rest find the code locked.
    void wrongTriesAtOnceOnBothInstancesStopAtFive()
    {
        const QString email = "hal@example.org";
        QCOMPARE(requestCode(m_one, email), 200);
        const QString code = m_one.latestCode(email);
        const QString wrong = QString("%1").arg((code.toInt() + 1) % 10000, 4, 10, QChar('0'));
        const QList<QByteArray> bodies(12, toJson({{"email", email}, {"token", wrong}}));
        const auto statuses = postAtOnce("user/authenticate", bodies);
        QCOMPARE(statuses.count(400), 5);
        QCOMPARE(statuses.count(429), 7);
        QCOMPARE(authenticate(m_two, email, code).status, 429);
    }

    // The wrong codes of the day are the database's too: five through each
    // instance, for two codes, shut the address on both.
    void wrongCodesOfTheDayCountOverBothInstances()
    {
        const QString email = "kim@example.org";
        QString code;
        for (auto *server : {&m_one, &m_two}) {
            QCOMPARE(requestCode(*server, email), 200);
            code = server->latestCode(email);
            const QString wrong = QString("%1").arg((code.toInt() + 1) % 10000, 4, 10, QChar('0'));
            for (int attempt = 0; attempt < 5; ++attempt)
                QCOMPARE(authenticate(*server, email, wrong).status, 400);
        }
        const auto refused = authenticate(m_one, email, code);
        QCOMPARE(refused.status, 429);
        QVERIFY(refused.headerValues("Retry-After").value(0).toInt() > 0);
        QCOMPARE(requestCode(m_two, email), 429);
        QCOMPARE(m_postgres.sql("kardia", "SELECT COUNT(*) FROM sign_in_failures WHERE email = 'kim@example.org'"), "10");
    }

    void codesAskedAtOnceOnBothInstancesStopAtTheLimit()
    {
        const QList<QByteArray> bodies(12, toJson({{"email", "ivy@example.org"}}));
        const auto statuses = postAtOnce("user/emailAuthLink", bodies);
        QCOMPARE(statuses.count(200), 5);
        QCOMPARE(statuses.count(429), 7);
    }

    void codeLimitCountsOverBothInstances()
    {
        const QString email = "dee@example.org";
        for (int request = 0; request < 5; ++request)
            QCOMPARE(requestCode(request % 2 ? m_two : m_one, email), 200);
        QCOMPARE(requestCode(m_one, email), 429);
        QCOMPARE(requestCode(m_two, email), 429);
    }

    void sessionMadeOnOneWorksOnTheOther()
    {
        const auto session = m_one.signIn("eve@example.org");
        QVERIFY(session.name().startsWith("token"));
        QCOMPARE(m_two.request("GET", "practice/Get", {}, session).status, 200);
        const qint64 itemId = m_postgres.sql("kardia", "SELECT MIN(id) FROM items").toLongLong();
        QCOMPARE(m_two.request("POST", "practice/Create", QByteArray::number(itemId), session).status, 200);
        const auto listed = get(m_one, "practice/Get", session);
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.at(0)["practice"]["itemId"].toInteger(), itemId);

        // A schedule written through one comes back whole through the other.
        const QJsonObject schedule{{"userId", 0}, {"itemId", itemId}, {"grade", 4}, {"interval", 6},
                                   {"repetition", 2}, {"ease", 2.36}, {"lastChange", "2024-03-05T14:07:09.123456Z"}};
        QCOMPARE(m_one.request("POST", "practice/Update", toJson(schedule), session).status, 200);
        const auto stored = get(m_two, "practice/Get", session).at(0)["practice"].toObject();
        for (const char *member : {"grade", "interval", "repetition", "ease", "lastChange"})
            QCOMPARE(stored[member], schedule[member]);
        // Its journal row as well, which the other can take back.
        const auto history = jsonObject(m_two.request("GET", "practice/History", {}, session).body);
        QCOMPARE(history["rows"].toArray().size(), 1);
        QCOMPARE(history["rows"][0]["lastChange"], schedule["lastChange"]);
        QCOMPARE(m_two.request("POST", "practice/Undo", toJson(schedule), session).status, 200);
        QCOMPARE(get(m_one, "practice/Get", session).at(0)["practice"]["grade"].toInteger(), 0);
        QCOMPARE(jsonObject(m_one.request("GET", "practice/History", {}, session).body)["rows"].toArray().size(), 0);
        QCOMPARE(m_two.request("GET", "practice/Get", {}, QNetworkCookie("token", "forged")).status, 401);
    }

    // The adaptive schedule on PostgreSQL: the choice stored through one
    // instance is read through the other, a grade keeps what it saw of
    // memory and study keeps none, and a switch back refolds the journal.
    void adaptiveScheduleAcrossInstances()
    {
        const auto session = m_one.signIn("gus@example.org");
        const qint64 itemId = m_postgres.sql("kardia", "SELECT MIN(id) FROM items").toLongLong();
        QCOMPARE(m_one.request("POST", "practice/Create", QByteArray::number(itemId), session).status, 200);
        QCOMPARE(m_one.request("PUT", "user/settings", R"({"schedule":"adaptive","theme":"dark"})", session).status, 200);
        QCOMPARE(jsonObject(m_two.request("GET", "user/settings", {}, session).body),
                 (QJsonObject{{"schedule", "adaptive"}, {"targetRecall", 0.9}, {"theme", "dark"}}));

        const QJsonObject detail{{"words", 20}, {"fromMemory", 19}};
        const QJsonObject reviewed{{"id", "9c4d5e6f-7081-4c9d-8e1f-000000000001"}, {"itemId", itemId}, {"grade", 5},
                                   {"at", "2026-03-01T08:00:00.000Z"}, {"recall", 0.97}, {"detail", detail}};
        const QJsonObject studied{{"id", "9c4d5e6f-7081-4c9d-8e1f-000000000002"}, {"itemId", itemId}, {"grade", 1},
                                  {"at", "2026-03-02T08:00:00.000Z"}};
        QCOMPARE(m_two.request("POST", "practice/Grade", toJson(reviewed), session).status, 200);
        const auto graded = m_one.request("POST", "practice/Grade", toJson(studied), session);
        QCOMPARE(graded.status, 200);
        const QJsonObject adaptive = jsonObject(graded.body);
        QCOMPARE(adaptive["stability"].toDouble(), 2.3065); // a first Good
        QCOMPARE(adaptive["due"].toString(), QStringLiteral("2026-03-03"));
        QJsonArray rows = jsonObject(m_two.request("GET", "practice/History", {}, session).body)["rows"].toArray();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0)["recall"].toDouble(), 0.97);
        QCOMPARE(rows.at(0)["detail"].toObject(), detail);
        QCOMPARE(rows.at(1)["stability"].toDouble(), 2.3065);
        QVERIFY(!rows.at(1).toObject().contains("recall"));

        QCOMPARE(m_two.request("PUT", "user/settings", R"({"schedule":"classic"})", session).status, 200);
        const QJsonObject classic = get(m_one, "practice/Get", session).at(0)["practice"].toObject();
        QCOMPARE(classic["stability"].toDouble(), 0.0);
        QCOMPARE(classic["interval"].toInteger(), 1);
        QCOMPARE(classic["repetition"].toInteger(), 0);
        rows = jsonObject(m_one.request("GET", "practice/History", {}, session).body)["rows"].toArray();
        for (const QJsonValue &row : rows)
            QCOMPARE(row["stability"].toDouble(), 0.0);
    }

    // The database drops the servers' connections: the request that finds
    // out answers 503 with a reason, the next one connects again.
    void lostConnectionAnswers503AndTheNextRequestReconnects()
    {
        const auto session = m_one.signIn("fay@example.org");
        m_postgres.sql("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                   " WHERE application_name = 'kardia-server'");
        QVERIFY(serversDisconnected());
        for (auto *server : {&m_one, &m_two}) {
            const auto lost = server->request("GET", "tag/get", {}, session);
            QCOMPARE(lost.status, 503);
            QCOMPARE(errorReason(lost.body), "the database is unavailable; try again shortly");
            QCOMPARE(lost.headerValues("Retry-After"), QList<QByteArray>{"5"});
            QCOMPARE(server->request("GET", "tag/get", {}, session).status, 200);
        }
    }

    // Health too says so, and recovers with the database.
    void stoppedDatabaseAnswers503UntilItIsBack()
    {
        const auto session = m_one.signIn("gus@example.org");
        QVERIFY2(m_postgres.stopServer(), qPrintable(m_postgres.errorString()));
        for (int round = 0; round < 2; ++round) {
            for (auto *server : {&m_one, &m_two}) {
                const auto health = server->request("GET", "health");
                QCOMPARE(health.status, 503);
                QCOMPARE(jsonObject(health.body).value("databaseState"), "down");
                QCOMPARE(server->request("GET", "practice/Get", {}, session).status, 503);
                QCOMPARE(server->request("POST", "item/Create", itemBody(0, "Lost", "text", {{0, "gone"}}), session)
                             .status,
                         503);
            }
        }
        QVERIFY2(m_postgres.startServer(), qPrintable(m_postgres.errorString()));
        for (auto *server : {&m_one, &m_two}) {
            QCOMPARE(server->request("GET", "health").status, 200);
            QCOMPARE(server->request("GET", "practice/Get", {}, session).status, 200);
        }
        QCOMPARE(m_postgres.sql("kardia", "SELECT COUNT(*) FROM items WHERE title = 'Lost'"), "0");
    }

    // Something else holds the servers' write lock: a write waits five
    // seconds, then answers 503 instead of holding up the instance for good.
    void writeLockHeldElsewhereAnswers503()
    {
        const auto session = m_one.signIn("jon@example.org");
        // The key of the servers' advisory lock.
        const auto holder = m_postgres.startSql("kardia", "SELECT pg_advisory_xact_lock(1801548388), pg_sleep(30)");
        QTRY_COMPARE_WITH_TIMEOUT(m_postgres.sql("kardia", "SELECT COUNT(*) FROM pg_locks"
                                                           " WHERE locktype = 'advisory' AND granted"),
                                  QString("1"), 10000);
        QElapsedTimer waited;
        waited.start();
        const auto reply = m_one.request("POST", "item/Create", itemBody(0, "Blocked", "text", {{0, "blocked"}}), session);
        QCOMPARE(reply.status, 503);
        QVERIFY(waited.elapsed() >= 4500);
        QCOMPARE(m_one.request("GET", "practice/Get", {}, session).status, 200); // reads do not wait

        holder->kill();
        holder->waitForFinished();
        m_postgres.sql("postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = 'psql'"
                                   " AND pid <> pg_backend_pid()");
        QTRY_COMPARE_WITH_TIMEOUT(m_postgres.sql("kardia", "SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory'"),
                                  QString("0"), 10000);
        QCOMPARE(m_one.request("POST", "item/Create", itemBody(0, "Unblocked", "text", {{0, "blocked"}}), session).status,
                 200);
        QCOMPARE(m_postgres.sql("kardia", "SELECT COUNT(*) FROM items WHERE title = 'Blocked'"), "0");
    }

    void refusedPasswordStopsTheStart()
    {
        TestServer server;
        server.setExtraArguments({"--database", m_url});
        qputenv("KARDIA_DATABASE_PASSWORD", "not-the-password");
        const bool started = server.start();
        qputenv("KARDIA_DATABASE_PASSWORD", m_postgres.password().toUtf8());
        QVERIFY(!started);
        QVERIFY(server.exitCode() != 0);
        QVERIFY2(server.output().contains("password authentication failed"), server.output().constData());
    }

    void malformedAddressStopsTheStart_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::newRow("password") << "postgresql://kardia:hunter2@127.0.0.1:5432/kardia"
                                  << "must not hold a password";
        QTest::newRow("password, bad port") << "postgresql://kardia:hunter2@127.0.0.1:x/kardia"
                                            << "must not hold a password";
        QTest::newRow("no user") << "postgresql://127.0.0.1:5432/kardia" << "the user is missing";
        QTest::newRow("no name") << "postgresql://kardia@127.0.0.1:5432/" << "the database name is missing";
        QTest::newRow("bad port") << "postgresql://kardia@127.0.0.1:port/kardia" << "Invalid port";
        QTest::newRow("other engine") << "mysql://kardia@127.0.0.1/kardia" << "only PostgreSQL is supported";
        QTest::newRow("other setting") << "postgresql://kardia@127.0.0.1/kardia?host=/tmp" << "?sslmode=MODE";
        QTest::newRow("no url") << "kardia" << "--database wants postgresql://USER@HOST:PORT/NAME";
    }

    void malformedAddressStopsTheStart()
    {
        QFETCH(QString, url);
        QFETCH(QString, message);
        TestServer server;
        server.setExtraArguments({"--database", url});
        QVERIFY(!server.start());
        QVERIFY(server.exitCode() != 0);
        const QString output = QString::fromUtf8(server.output());
        QVERIFY2(output.contains(message), qPrintable(output));
        QVERIFY2(!output.contains("hunter2"), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(ServerPostgresTest)
#include "tst_server_postgres.moc"
