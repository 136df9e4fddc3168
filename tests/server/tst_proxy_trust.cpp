/*
 * Tests how far forwarded headers are believed, at two levels. One table calls
 * ProxyTrust::client() directly, with the peer address, both header values and the TLS flag as
 * plain arguments, so peers that could not connect to a test can still be tried. The other tests
 * start a TestServer with --trust-proxy and talk to it over loopback, where the test itself plays
 * the proxy. Their requests go through post(), and signInCookie() builds the two-step sign-in on
 * it. Each run makes its own ProxyTrust or TestServer object.
 */
#include "api.server.h"
#include "json_helpers.h"
#include "proxy.trust.h"
#include "test_server.h"

#include <QtTest>

using Headers = QList<QPair<QByteArray, QByteArray>>;

// X-Forwarded-For and X-Forwarded-Proto count from the trusted proxy only:
// they name the client for the per-client limit and mark the session
// cookie Secure. From anyone else, or malformed, they are ignored and
// logged once.
class ProxyTrustTest : public QObject
{
    Q_OBJECT

private:
    // Sends one request and waits for it in a local event loop, so that tests read as
    // straight-line code. With a manager of its own per call, no cookie from an earlier answer is
    // sent along. When no HTTP answer comes, the status attribute is unset and status reads 0,
    // which the callers' comparisons turn into a failure.
    static TestServer::Reply post(const TestServer &server, const QString &path, const QByteArray &body,
                                  const Headers &headers)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(server.baseUrl().resolved(QUrl(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        QNetworkReply *reply = network.post(request, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        TestServer::Reply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.headers = reply->rawHeaderPairs();
        // Status, body and headers are copied out above because they are gone once the reply is
        // deleted.
        delete reply;
        return result;
    }

    // Signs in with the headers on both requests; the Set-Cookie value.
    static QByteArray signInCookie(TestServer &server, const QString &email, const Headers &headers)
    {
        // The order matters: this request makes the server issue the code that latestCode() reads
        // for the second one. A refusal gives an empty cookie, which the caller's check for
        // "token=" catches.
        if (post(server, "user/emailAuthLink", toJson({{"email", email}}), headers).status != 200)
            return {};
        const auto reply = post(server, "user/authenticate",
                                toJson({{"email", email}, {"token", server.latestCode(email)}}), headers);
        const auto cookies = reply.headerValues("Set-Cookie");
        return cookies.isEmpty() ? QByteArray() : cookies.first();
    }

    static int countOf(const QByteArray &haystack, const QByteArray &needle)
    {
        // The cast gives QCOMPARE an int to set beside a plain int; it wants one type on both
        // sides.
        return int(haystack.count(needle));
    }

private Q_SLOTS:
    // Null and empty differ here: QByteArray() stands for a header that was not sent,
    // QByteArray("") for one sent without a value. The first row expects silence, the last expects
    // the empty value to be logged as malformed.
    void readsHeadersFromTheProxyOnly_data()
    {
        QTest::addColumn<QString>("proxy"); // empty: trusts no one
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QByteArray>("forwardedFor");
        QTest::addColumn<QByteArray>("forwardedProto");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("https");
        QTest::addColumn<QString>("logged"); // empty: nothing

        const QString untrusted = "which is not the trusted proxy";
        const QString malformed = "malformed X-Forwarded-For or X-Forwarded-Proto from the trusted proxy";
        QTest::newRow("no headers") << "10.0.0.1" << "192.0.2.7" << QByteArray() << QByteArray() << false
                                    << "192.0.2.7" << false << "";
        QTest::newRow("trusted proxy") << "10.0.0.1" << "10.0.0.1" << QByteArray("203.0.113.5") << QByteArray("https")
                                       << false << "203.0.113.5" << true << "";
        QTest::newRow("trusted, chain: the last entry is the proxy's")
            << "10.0.0.1" << "10.0.0.1" << QByteArray("198.51.100.1, 203.0.113.5") << QByteArray("http, HTTPS")
            << false << "203.0.113.5" << true << "";
        QTest::newRow("trusted, IPv6 client") << "10.0.0.1" << "10.0.0.1" << QByteArray("[2001:db8::5]")
                                              << QByteArray("http") << false << "2001:db8::5" << false << "";
        QTest::newRow("trusted, seen on a dual-stack socket")
            << "10.0.0.1" << "::ffff:10.0.0.1" << QByteArray("203.0.113.5") << QByteArray() << false << "203.0.113.5"
            << false << "";
        // With tls true, a forwarded "http" does not lower the answer. No address was forwarded,
        // so the client is the peer.
        QTest::newRow("trusted, plain http over TLS stays secure")
            << "10.0.0.1" << "10.0.0.1" << QByteArray() << QByteArray("http") << true << "10.0.0.1" << true << "";
        QTest::newRow("untrusted peer") << "10.0.0.1" << "192.0.2.7" << QByteArray("203.0.113.5") << QByteArray("https")
                                        << false << "192.0.2.7" << false << untrusted;
        QTest::newRow("no proxy trusted") << "" << "10.0.0.1" << QByteArray("203.0.113.5") << QByteArray("https")
                                          << false << "10.0.0.1" << false << untrusted;
        // The two headers are judged apart. Here the bad last entry makes the client the peer, not
        // the sound entry before it, while "https" still counts. In the next row the address
        // counts and the unknown scheme reads as not https.
        QTest::newRow("malformed address") << "10.0.0.1" << "10.0.0.1" << QByteArray("203.0.113.5, nonsense")
                                           << QByteArray("https") << false << "10.0.0.1" << true << malformed;
        QTest::newRow("malformed proto") << "10.0.0.1" << "10.0.0.1" << QByteArray("203.0.113.5") << QByteArray("gopher")
                                         << false << "203.0.113.5" << false << malformed;
        QTest::newRow("empty address") << "10.0.0.1" << "10.0.0.1" << QByteArray("") << QByteArray() << false
                                       << "10.0.0.1" << false << malformed;
    }

    void readsHeadersFromTheProxyOnly()
    {
        QFETCH(QString, proxy);
        QFETCH(QString, peer);
        QFETCH(QByteArray, forwardedFor);
        QFETCH(QByteArray, forwardedProto);
        QFETCH(bool, tls);
        QFETCH(QString, client);
        QFETCH(bool, https);
        QFETCH(QString, logged);

        ProxyTrust trust = proxy.isEmpty() ? ProxyTrust() : ProxyTrust(QHostAddress(proxy));
        // Has to be set up before the call that warns, and fails the test if no such warning
        // comes. The text is escaped so that it matches literally, anywhere in the message.
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(logged)));
        // Twice: the second time it is not logged again.
        for (int n = 0; n < 2; ++n) {
            const auto seen = trust.client(QHostAddress(peer), forwardedFor, forwardedProto, tls);
            QCOMPARE(seen.address, QHostAddress(client));
            QCOMPARE(seen.https, https);
        }
    }

    void secureCookieBehindTheProxy_data()
    {
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QByteArray>("forwardedProto");
        QTest::addColumn<bool>("secure");
        QTest::newRow("trusted, https") << "127.0.0.1" << QByteArray("https") << true;
        QTest::newRow("trusted, http") << "127.0.0.1" << QByteArray("http") << false;
        QTest::newRow("trusted, no header") << "127.0.0.1" << QByteArray() << false;
        QTest::newRow("another proxy") << "127.0.0.2" << QByteArray("https") << false;
    }

    void secureCookieBehindTheProxy()
    {
        QFETCH(QString, proxy);
        QFETCH(QByteArray, forwardedProto);
        QFETCH(bool, secure);
        TestServer server;
        server.setExtraArguments({"--trust-proxy", proxy});
        QVERIFY(server.start());
        Headers headers;
        // Null sends no header at all, as the "no header" row needs.
        if (!forwardedProto.isNull())
            headers.append({"X-Forwarded-Proto", forwardedProto});
        // Twice, so the log is seen to say it once.
        for (const char *email : {"ann@example.org", "bob@example.org"}) {
            const QByteArray cookie = signInCookie(server, email, headers);
            QVERIFY(cookie.startsWith("token="));
            QCOMPARE(cookie.contains("; Secure"), secure);
        }
        QCOMPARE(countOf(server.output(), "which is not the trusted proxy"), proxy == "127.0.0.1" ? 0 : 1);
    }

    void perClientLimitCountsForwardedClients()
    {
        TestServer server;
        const int perClient = 3;
        server.setExtraArguments({"--trust-proxy", "127.0.0.1", "--sign-in-per-client", QString::number(perClient)});
        QVERIFY(server.start());
        // Each call uses another email address, so a refusal cannot come from one address asking
        // too often.
        const auto ask = [&](int n, const QByteArray &client) {
            return post(server, "user/emailAuthLink", toJson({{"email", QString("user%1@example.org").arg(n)}}),
                        {{"X-Forwarded-For", client}})
                .status;
        };
        for (int n = 0; n < perClient; ++n)
            QCOMPARE(ask(n, "203.0.113.1"), 200);
        QCOMPARE(ask(1000, "203.0.113.1"), 429);
        QCOMPARE(ask(1001, "203.0.113.2"), 200);
    }
};

// Gives a QCoreApplication, which the event loop and network classes in post() need, without a
// display.
QTEST_GUILESS_MAIN(ProxyTrustTest)
#include "tst_proxy_trust.moc"
