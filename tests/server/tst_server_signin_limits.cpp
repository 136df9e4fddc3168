#include "json_helpers.h"
#include "test_server.h"

#include <QTcpServer>
#include <QtTest>

#include <memory>

// The sign-in limits as a client meets them, through the real server.
class ServerSignInLimitsTest : public QObject
{
    Q_OBJECT

private:
    static TestServer::Reply askCode(const TestServer &server, const QString &email)
    {
        return server.request("POST", "user/emailAuthLink", toJson({{"email", email}}));
    }

    static TestServer::Reply authenticate(const TestServer &server, const QString &email, const QString &code)
    {
        return server.request("POST", "user/authenticate", toJson({{"email", email}, {"token", code}}));
    }

    static QString otherCode(const QString &code)
    {
        return QStringLiteral("%1").arg((code.toInt() + 1) % 10000, 4, 10, QLatin1Char('0'));
    }

    // A 429 of the server's own, with a reason and the seconds to wait.
    static void verifyRefused(const TestServer::Reply &reply, const QString &reason, qint64 atMost)
    {
        QCOMPARE(reply.status, 429);
        QCOMPARE(reply.headerValues("Kardia-Refusal"), QList<QByteArray>{"1"});
        QVERIFY2(errorReason(reply.body).contains(reason), reply.body.constData());
        QCOMPARE(reply.headerValues("Retry-After").size(), 1);
        const qint64 seconds = reply.headerValues("Retry-After").first().toLongLong();
        QVERIFY2(seconds > 0 && seconds <= atMost, reply.headerValues("Retry-After").first().constData());
    }

private Q_SLOTS:
    void oneClientGetsItsShareOnly()
    {
        TestServer server;
        server.setExtraArguments({"--sign-in-per-client", "3"});
        QVERIFY(server.start());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(askCode(server, QString("user%1@example.org").arg(i)).status, 200);
        const auto refused = askCode(server, "user9@example.org");
        QCOMPARE(refused.status, 429);
        QVERIFY(errorReason(refused.body).contains("too many"));
        QCOMPARE(refused.headerValues("Retry-After").size(), 1);
        QVERIFY(refused.headerValues("Retry-After").first().toInt() > 0);
        QVERIFY2(server.latestCode("user9@example.org").isEmpty(), "no mail past the limit");
    }

    // Ten wrong codes in a day shut the address, whatever code they were
    // for, until the day is over: even its right code and new codes are
    // refused. The count is in the database, so a restart keeps it.
    void wrongCodesCountAcrossNewCodes()
    {
        TestServer server;
        QVERIFY(server.start());
        const QString email = "ann@example.org";
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(askCode(server, email).status, 200);
            const QString code = server.latestCode(email);
            for (int attempt = 0; attempt < 5; ++attempt)
                QCOMPARE(authenticate(server, email, otherCode(code)).status, 400);
            QTest::qWait(5); // outbox names carry milliseconds
        }
        const QString code = server.latestCode(email);
        verifyRefused(authenticate(server, email, code), "too many wrong codes", 24 * 3600);
        verifyRefused(askCode(server, email), "too many wrong codes", 24 * 3600);
        const QDir outbox(QDir(server.dataDir()).filePath("outbox"));
        QCOMPARE(outbox.entryList(QDir::Files).size(), 2); // no mail went out

        QVERIFY(server.restart());
        verifyRefused(authenticate(server, email, code), "too many wrong codes", 24 * 3600);
        // Other addresses are not held up.
        QVERIFY(server.signIn("bob@example.org").name().startsWith("token"));
    }

    // Codes tried, right or wrong, from one client address in an hour.
    void oneClientTriesItsShareOnly()
    {
        TestServer server;
        server.setExtraArguments({"--sign-in-tries-per-client", "3"});
        QVERIFY(server.start());
        QCOMPARE(askCode(server, "ann@example.org").status, 200);
        const QString code = server.latestCode("ann@example.org");
        QCOMPARE(authenticate(server, "ann@example.org", otherCode(code)).status, 400);
        QCOMPARE(authenticate(server, "bob@example.org", "1234").status, 400);
        QCOMPARE(authenticate(server, "ann@example.org", code).status, 200);
        verifyRefused(authenticate(server, "cy@example.org", "1234"), "too many sign-in codes tried", 3600);
        // Asking for codes is counted apart.
        QCOMPARE(askCode(server, "cy@example.org").status, 200);
    }

    void fullMailQueueIs503()
    {
        // A mail server that takes connections and never greets: deliveries hang.
        auto mailServer = std::make_unique<QTcpServer>();
        QVERIFY(mailServer->listen(QHostAddress::LocalHost));
        TestServer server;
        server.setExtraArguments({"--smtp-url", QString("smtp://127.0.0.1:%1").arg(mailServer->serverPort()),
                                  "--mail-from", "kardia@example.org", "--mail-queue", "1"});
        QVERIFY(server.start());
        QCOMPARE(askCode(server, "first@example.org").status, 200);
        const auto refused = askCode(server, "second@example.org");
        QCOMPARE(refused.status, 503);
        QVERIFY(errorReason(refused.body).contains("try again"));
        QCOMPARE(refused.headerValues("Retry-After"), QList<QByteArray>({"60"}));
        // The hanging delivery fails once the mail server goes, so the server stops at once.
        mailServer.reset();
    }

    void badLimitOptionsStopTheServer_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("zero per client") << QStringList{"--sign-in-per-client", "0"};
        QTest::newRow("text overall") << QStringList{"--sign-in-overall", "many"};
        QTest::newRow("zero tries per client") << QStringList{"--sign-in-tries-per-client", "0"};
        QTest::newRow("negative queue") << QStringList{"--mail-queue", "-1"};
    }

    void badLimitOptionsStopTheServer()
    {
        QFETCH(QStringList, arguments);
        TestServer server;
        server.setExtraArguments(arguments);
        QVERIFY(!server.start());
        QVERIFY(server.output().contains("positive whole number"));
    }
};

QTEST_GUILESS_MAIN(ServerSignInLimitsTest)
#include "tst_server_signin_limits.moc"
