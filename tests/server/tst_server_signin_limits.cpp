#include "json_helpers.h"
#include "test_server.h"

#include <QTcpServer>
#include <QtTest>

#include <memory>

// The sign-in mail limits as a client meets them, through the real server.
class ServerSignInLimitsTest : public QObject
{
    Q_OBJECT

private:
    static TestServer::Reply askCode(const TestServer &server, const QString &email)
    {
        return server.request("POST", "user/emailAuthLink", toJson({{"email", email}}));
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
