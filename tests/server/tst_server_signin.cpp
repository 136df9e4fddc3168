/*
 * Drives sign-in through one real server over HTTP: a code is asked for, fetched with latestCode
 * and traded for a session cookie that later requests carry. The tests share this server and its
 * limits, so they keep to separate addresses, and an allowance used up by one does not hold up
 * another. Data-driven tests go through malformed bodies, the form of refusals and the server's
 * own route table, and the last test restarts the server and searches its database files.
 */
#include "api.server.h"
#include "json_helpers.h"
#include "test_server.h"

#include <QtTest>

// Sign-in by mailed code and the session cookie, through the real server.
class ServerSignInTest : public QObject
{
    Q_OBJECT

private:
    // Codes, accounts and counts of tries pile up here over the whole class, so a new test needs
    // an address no other test has used.
    TestServer m_server;
    QNetworkCookie m_session; // a valid session of another account

    TestServer::Reply askCode(const QString &email)
    {
        return m_server.request("POST", "user/emailAuthLink", toJson({{"email", email}}));
    }

    // The code travels as a string in the member "token"; the same digits as a JSON number are
    // refused with 400.
    TestServer::Reply authenticate(const QString &email, const QString &code)
    {
        return m_server.request("POST", "user/authenticate", toJson({{"email", email}, {"token", code}}));
    }

    // A well-formed code that surely differs from the given one: add one, wrap at 10000, pad with
    // zeros to four digits. "0041" becomes "0042" and "9999" becomes "0000".
    static QString otherCode(const QString &code)
    {
        return QStringLiteral("%1").arg((code.toInt() + 1) % 10000, 4, 10, QLatin1Char('0'));
    }

private Q_SLOTS:
    // Qt Test calls this before the tests and runs none of them if a check here fails.
    void initTestCase()
    {
        QVERIFY(m_server.start());
        m_session = m_server.signIn("named@example.org");
        QVERIFY(m_session.name().startsWith("token"));
    }

    void codeFromOutboxSignsInAndCreatesAccount()
    {
        // Asked for in mixed case, but looked up and used in lower case below, so the server has
        // to treat both spellings as one address.
        QCOMPARE(askCode("Ann@Example.org").status, 200);
        const QString code = m_server.latestCode("ann@example.org");
        QVERIFY(QRegularExpression("^\\d{4}$").match(code).hasMatch());
        QVERIFY2(m_server.output().contains(code.toLatin1()), "the code is printed on the console");

        const auto reply = authenticate("ann@example.org", code);
        QCOMPARE(reply.status, 200);
        const auto user = jsonObject(reply.body);
        // toInteger gives 0 for a missing member, so this also catches an answer without an id.
        QVERIFY(user.value("id").toInteger() > 0);
        QCOMPARE(user.value("email").toString(), QString("ann@example.org"));
        QCOMPARE(user.value("name").toString(), QString());

        const auto cookies = reply.headerValues("Set-Cookie");
        QCOMPARE(cookies.size(), 1);
        const QByteArray cookie = cookies.first();
        QVERIFY(cookie.startsWith("token="));
        // 2592000 seconds are 30 days of 86400.
        for (const char *attribute : {"; HttpOnly", "; SameSite=Lax", "; Path=/", "; Max-Age=2592000"})
            QVERIFY2(cookie.contains(attribute), attribute);
        // A browser does not send a Secure cookie back over plain HTTP, so with the flag the
        // session would be lost there.
        QVERIFY2(!cookie.contains("Secure"), "no Secure flag without TLS");
        // 256 random bits, base64url without padding.
        QCOMPARE(QNetworkCookie::parseCookies(cookie).first().value().size(), 43);

        // The session opens the other endpoints; the same address signs in to the same account.
        const auto session = QNetworkCookie::parseCookies(cookie).first();
        QCOMPARE(m_server.request("GET", "practice/Get", {}, session).status, 200);
        const auto again = m_server.signIn("ANN@example.org ");
        QVERIFY(again.name().startsWith("token"));
        // Each sign-in opens a session of its own instead of handing out the earlier token again.
        QVERIFY(again.value() != session.value());
    }

    void codeWorksOnce()
    {
        QCOMPARE(askCode("once@example.org").status, 200);
        const QString code = m_server.latestCode("once@example.org");
        QCOMPARE(authenticate("once@example.org", code).status, 200);
        QCOMPARE(authenticate("once@example.org", code).status, 400);
    }

    void newCodeReplacesEarlierOne()
    {
        QCOMPARE(askCode("twice@example.org").status, 200);
        const QString first = m_server.latestCode("twice@example.org");
        // Without the wait both mails could bear the same millisecond, and latestCode could not
        // tell which is newer.
        QTest::qWait(5); // outbox names carry milliseconds
        QCOMPARE(askCode("twice@example.org").status, 200);
        const QString second = m_server.latestCode("twice@example.org");
        // With four digits the two codes may be equal; then the first is the valid one and no 400
        // would come.
        if (first != second)
            QCOMPARE(authenticate("twice@example.org", first).status, 400);
        QCOMPARE(authenticate("twice@example.org", second).status, 200);
    }

    // Five misses use up the code but are only half of the ten a day that shut the address, so a
    // new code still signs in.
    void wrongCodeIs400AndFiveWrongTriesLockTheCode()
    {
        QCOMPARE(askCode("locked@example.org").status, 200);
        const QString code = m_server.latestCode("locked@example.org");
        for (int attempt = 1; attempt <= 5; ++attempt)
            QCOMPARE(authenticate("locked@example.org", otherCode(code)).status, 400);
        // Now even the right code is refused until a new one is asked for.
        QCOMPARE(authenticate("locked@example.org", code).status, 429);

        QTest::qWait(5);
        QCOMPARE(askCode("locked@example.org").status, 200);
        QCOMPARE(authenticate("locked@example.org", m_server.latestCode("locked@example.org")).status, 200);
    }

    void sixthCodeWithinAnHourIs429()
    {
        for (int request = 1; request <= 5; ++request)
            QCOMPARE(askCode("busy@example.org").status, 200);
        const auto refused = askCode("busy@example.org");
        QCOMPARE(refused.status, 429);
        QVERIFY(!errorReason(refused.body).isEmpty());
        // value(0) is empty when the header is missing and toInt turns that into 0, so a refusal
        // without Retry-After fails here too.
        QVERIFY(refused.headerValues("Retry-After").value(0).toInt() > 0);
        // Other addresses are not held up.
        QCOMPARE(askCode("calm@example.org").status, 200);
    }

    void codeWithoutRequestIs400()
    {
        QCOMPARE(authenticate("nobody@example.org", "1234").status, 400);
    }

    void badSignInBodiesAre400_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("not json") << "user/emailAuthLink" << QByteArray("{\"email\": ");
        QTest::newRow("array") << "user/emailAuthLink" << QByteArray("[\"a@example.org\"]");
        QTest::newRow("no email") << "user/emailAuthLink" << QByteArray("{}");
        QTest::newRow("email a number") << "user/emailAuthLink" << QByteArray("{\"email\": 7}");
        QTest::newRow("no at sign") << "user/emailAuthLink" << QByteArray("{\"email\": \"example.org\"}");
        QTest::newRow("no domain dot") << "user/emailAuthLink" << QByteArray("{\"email\": \"a@localhost\"}");
        // The doubled backslashes leave JSON escapes in the body, which the parser turns into a
        // real line break; in a mail header the rest would become a Bcc line.
        QTest::newRow("header injection") << "user/emailAuthLink"
                                          << QByteArray("{\"email\": \"a@example.org\\r\\nBcc: b@example.org\"}");
        QTest::newRow("no token") << "user/authenticate" << QByteArray("{\"email\": \"a@example.org\"}");
        QTest::newRow("token a number") << "user/authenticate" << QByteArray("{\"email\": \"a@example.org\", \"token\": 1234}");
    }

    // Only the status and some reason are checked here; refusalsAreMarked compares exact wording.
    void badSignInBodiesAre400()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        const auto reply = m_server.request("POST", path, body);
        QCOMPARE(reply.status, 400);
        QVERIFY2(!reply.body.isEmpty(), "a short reason");
    }

    // What the server refuses itself carries its mark and the reason in
    // JSON, so a client can tell it from a proxy's page or a wrong address.
    void refusalsAreMarked_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::newRow("bad body") << QByteArray("POST") << "user/emailAuthLink" << QByteArray("{\"email\": 7}") << 400
                                  << "\"email\" must be a string";
        QTest::newRow("no session") << QByteArray("GET") << "tag/get" << QByteArray() << 401 << "sign in first";
        // No session is sent, yet the answer is 404 and not 401: an unknown path is told apart
        // before the session is looked at.
        QTest::newRow("unknown path") << QByteArray("GET") << "no/such/thing" << QByteArray() << 404
                                      << "no such endpoint";
        QTest::newRow("known path, other method") << QByteArray("GET") << "user/authenticate" << QByteArray() << 404
                                                  << "no such endpoint";
        // The id is part of the route's pattern, so "x" matches no route at all.
        QTest::newRow("id that is no number") << QByteArray("GET") << "item/getByTag/x" << QByteArray() << 404
                                              << "no such endpoint";
    }

    // Headers are compared as whole lists, so one sent twice fails just as a missing one does.
    void refusalsAreMarked()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, reason);
        const auto reply = m_server.request(method, path, body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.headerValues("Kardia-Refusal"), QList<QByteArray>{"1"});
        QCOMPARE(reply.headerValues("Content-Type"), QList<QByteArray>{"application/json"});
        QCOMPARE(jsonObject(reply.body), QJsonObject({{"error", reason}}));
        QCOMPARE(reply.headerValues("Cache-Control"), QList<QByteArray>{"no-store"});
    }

    void answersThatServeCarryNoMark()
    {
        const auto reply = m_server.request("GET", "practice/Get", {}, m_session);
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.headerValues("Kardia-Refusal").isEmpty());
    }

    void pascalCaseMembersAreRead()
    {
        QCOMPARE(m_server.request("POST", "user/emailAuthLink", toJson({{"Email", "pascal@example.org"}})).status, 200);
        const auto reply = m_server.request("POST", "user/authenticate",
                                            toJson({{"Email", "pascal@example.org"},
                                                    {"Token", m_server.latestCode("pascal@example.org")}}));
        QCOMPARE(reply.status, 200);
    }

    // Every route the server registers, bodies and queries left out: a route
    // that read them before checking the session would answer 400 or 404.
    void onlySignInRoutesAnswerWithoutASession_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("signIn");
        const QMetaEnum methods = QMetaEnum::fromType<QHttpServerRequest::Method>();
        // The rows come from the server's own table, so a route added there is tested without a
        // change here.
        for (const ApiServer::Route &route : ApiServer::routes()) {
            // Drops the leading slash and fills each placeholder: "/item/getByTag/<arg>" becomes
            // "item/getByTag/1".
            const QString path = QString::fromLatin1(route.path).mid(1).replace("<arg>", "1");
            // A further route meant to work without a session has to be named here, or its row
            // expects 401.
            const bool signIn = path == "user/emailAuthLink" || path == "user/authenticate";
            QTest::newRow(route.path) << QByteArray(methods.valueToKey(int(route.method))).toUpper() << path << signIn;
        }
    }

    void onlySignInRoutesAnswerWithoutASession()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, signIn);
        if (signIn) {
            // Reached without a session: the empty body is what it refuses.
            QCOMPARE(m_server.request(method, path).status, 400);
            return;
        }
        QCOMPARE(m_server.request(method, path).status, 401);
        QNetworkCookie forged("token", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
        QCOMPARE(m_server.request(method, path, {}, forged).status, 401);
        // A valid token under another cookie name: the name counts as well as the value.
        QNetworkCookie wrongName("session", m_session.value());
        QCOMPARE(m_server.request(method, path, {}, wrongName).status, 401);
    }

    void sessionSurvivesRestartAndIsStoredHashed()
    {
        const auto session = m_server.signIn("restart@example.org");
        QVERIFY(m_server.restart());
        QCOMPARE(m_server.request("GET", "tag/get", {}, session).status, 200);

        // Session tokens are kept only as hashes, in the database and its log.
        const QDir data(m_server.dataDir());
        // The star takes in the files SQLite keeps beside the database, such as the write-ahead
        // log, where a recent write may still be.
        const auto files = data.entryList({"server.sqlite*"}, QDir::Files);
        // With no file found the loop below would pass without having searched anything.
        QVERIFY(!files.isEmpty());
        for (const auto &name : files) {
            QFile file(data.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(session.value()), qPrintable(name));
        }
    }
};

QTEST_GUILESS_MAIN(ServerSignInTest)
#include "tst_server_signin.moc"
