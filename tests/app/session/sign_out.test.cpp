// Sign-out that reaches the server: against the real kardia-server, and the
// fault server for answers it never gives. The session is gone from this
// computer at once; one the server has not ended waits apart, in a private
// file, and goes out at the next start or after the next request that
// succeeds, as itself, leaving the next user's session alone.
#include "file_checks.h"
#include "blocking_wait.h"
#include "client_fixture.h"
#include "fault_server.h"
#include "test_server.h"

#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "http/http.user.h"
#include "platform/paths.h"
#include "services/authenticated.service.h"
#include "services/sign.out.service.h"
#include "storage/storage.container.h"
#include "storage/storage.service.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTest>

namespace {

using Headers = FaultServer::Headers;

QByteArray fileText(const QString &path)
{
    StorageContainer::flush();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString pendingFile()
{
    return documentsDirectory() + QStringLiteral("/pending-signout.json");
}


} // namespace

class SignOutTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    FaultServer m_faults;
    QUrl m_serverUrl;
    int m_rows = 0;

    SignOutService &signOuts() { return SignOutService::g(); }

    // Signs `email` in through the app; the session cookie the jar got.
    QNetworkCookie signIn(const QString &email)
    {
        blockingWait(HttpUser::emailAuthLink(email));
        if (!blockingWait(AuthenticatedService::g().signIn(email, m_server.latestCode(email))).data)
            return {};
        const QList<QNetworkCookie> sessions = cookieJar().sessionCookies(httpClient().baseUrl());
        return sessions.size() == 1 ? sessions.first() : QNetworkCookie();
    }

    // What the server answers to a request with this session alone.
    int statusWith(const QNetworkCookie &session) const
    {
        return m_server.request("GET", QStringLiteral("tag/get"), {}, session).status;
    }

    // The jar's file and the user's container hold no trace of the session.
    void verifyForgottenHere(const QNetworkCookie &session)
    {
        QVERIFY(!AuthenticatedService::g().isAuthenticated());
        QVERIFY(cookieJar().sessionCookies(m_serverUrl).isEmpty());
        QVERIFY(!fileText(cookieJar().filePath()).contains(session.value()));
        QVERIFY(!fileText(documentsDirectory() + QStringLiteral("/user.json")).contains(session.value()));
    }

    // Stops the server; restart() brings it back on the same port.
    void stopServer() { m_server.stop(); }
    bool restartServer() { return m_server.restart() && m_server.baseUrl() == m_serverUrl; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        // Later starts listen where the first did: the app's URL stays.
        m_serverUrl = m_server.baseUrl();
        m_server.setExtraArguments({QStringLiteral("--listen"), m_serverUrl.authority()});
        QVERIFY(m_faults.listen());
        startClient(m_serverUrl);
        gi.registerSingleton(std::make_unique<SignOutService>(httpClient()));
    }

    void init()
    {
        httpClient().setBaseUrl(m_serverUrl);
        m_faults.clearRequests();
        QVERIFY(signOuts().pending().isEmpty());
    }

    void cleanup()
    {
        // A row that failed must not leave its session to the next.
        for (const auto &entry : signOuts().pending())
            PendingSignOuts().remove(entry);
    }

    void signOutReachesTheServer()
    {
        const QNetworkCookie session = signIn(QStringLiteral("online@example.org"));
        QVERIFY(!session.value().isEmpty());
        QCOMPARE(statusWith(session), 200);

        QVERIFY(blockingWait(signOuts().signOut()));

        verifyForgottenHere(session);
        QVERIFY(signOuts().pending().isEmpty());
        QVERIFY(!fileText(pendingFile()).contains(session.value()));
        QCOMPARE(statusWith(session), 401);
    }

    // What counts as the server having ended the session. Only its own answer
    // to the sign-out (which clears the cookie) or a 401 does; no answer, a
    // 5xx or a page of something in between keeps the session apart.
    void answersToTheSignOut_data()
    {
        QTest::addColumn<QByteArray>("answer"); // empty: nothing listens
        QTest::addColumn<bool>("ended");

        const Headers cleared{{"Set-Cookie", "token=; Max-Age=0; Path=/; HttpOnly; SameSite=Lax"}};
        const Headers html{{"Content-Type", "text/html"}};
        QTest::newRow("no answer") << QByteArray() << false;
        QTest::newRow("500") << FaultServer::response(500, "server error") << false;
        QTest::newRow("502 from a proxy") << FaultServer::response(502, "<html>Bad Gateway</html>", html) << false;
        QTest::newRow("403 from a proxy") << FaultServer::response(403, "<html>Forbidden</html>", html) << false;
        QTest::newRow("200 page of a captive portal")
            << FaultServer::response(200, "<html>Sign in to the Wi-Fi</html>", html) << false;
        QTest::newRow("401: the session is already over") << FaultServer::response(401, "sign in first") << true;
        QTest::newRow("the server's own 200") << FaultServer::response(200, "", cleared) << true;
    }
    void answersToTheSignOut()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, ended);
        // One address per row: the server limits the codes mailed to one.
        const QNetworkCookie session = signIn(QStringLiteral("answer%1@example.org").arg(++m_rows));
        QVERIFY(!session.value().isEmpty());
        const QUrl elsewhere = answer.isEmpty() ? FaultServer::unreachableUrl() : m_faults.baseUrl();
        if (!answer.isEmpty())
            m_faults.answer("user/signOut", answer);
        httpClient().setBaseUrl(elsewhere);

        QCOMPARE(blockingWait(signOuts().signOut()), ended);

        verifyForgottenHere(session);
        if (!answer.isEmpty()) {
            QCOMPARE(m_faults.requests().size(), 1);
            QCOMPARE(m_faults.requests().first().header("Cookie"), session.toRawForm(QNetworkCookie::NameAndValueOnly));
        }
        const QByteArray kept = fileText(pendingFile());
        if (ended) {
            QVERIFY(signOuts().pending().isEmpty());
            QVERIFY(!kept.contains(session.value()));
            return;
        }
        const QList<PendingSignOuts::Entry> pending = signOuts().pending();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().baseUrl, elsewhere);
        QCOMPARE(pending.first().session, session.toRawForm(QNetworkCookie::NameAndValueOnly));
        // Only the server and the session, in a file of the user's alone.
        QVERIFY(isOwnerOnly(pendingFile()));
        const QJsonObject stored = QJsonDocument::fromJson(kept).object();
        QCOMPARE(stored.keys(), QStringList{QStringLiteral("sessions")});
        QCOMPARE(stored.value(QStringLiteral("sessions")).toArray().first().toObject().keys(),
                 (QStringList{QStringLiteral("session"), QStringLiteral("url")}));
        QCOMPARE(statusWith(session), 200); // the server still knows it
    }

    // Signed out while the server is down; at the next start the server is
    // back and is told.
    void toldAtTheNextStart()
    {
        const QNetworkCookie session = signIn(QStringLiteral("later@example.org"));
        QVERIFY(!session.value().isEmpty());
        stopServer();
        QSignalSpy told(&signOuts(), &SignOutService::delivered);

        QVERIFY(!blockingWait(signOuts().signOut()));
        verifyForgottenHere(session);
        QCOMPARE(signOuts().pending().size(), 1);

        QVERIFY(restartServer());
        QCOMPARE(statusWith(session), 200);
        // A new run: its service reads what the last one set apart.
        gi.reset();
        startClient(m_serverUrl);
        StorageContainer::closeAll();
        auto &nextRun = gi.registerSingleton(std::make_unique<SignOutService>(httpClient()));
        QCOMPARE(nextRun.pending().size(), 1);
        blockingWait(nextRun.sendPending());

        QVERIFY(nextRun.pending().isEmpty());
        QVERIFY(!fileText(pendingFile()).contains(session.value()));
        QCOMPARE(statusWith(session), 401);
        QCOMPARE(told.size(), 0); // the old run's service is gone
    }

    // Signed out while the server is down; the next user signs in once it is
    // back, and that success sends the old session, as itself: the new
    // user's session and cookie stay as they are.
    void toldAfterTheNextSuccessLeavingTheNextUserAlone()
    {
        const QNetworkCookie first = signIn(QStringLiteral("first@example.org"));
        QVERIFY(!first.value().isEmpty());
        stopServer();
        QVERIFY(!blockingWait(signOuts().signOut()));
        QCOMPARE(signOuts().pending().size(), 1);
        QVERIFY(restartServer());
        QSignalSpy told(&signOuts(), &SignOutService::delivered);

        const QNetworkCookie next = signIn(QStringLiteral("next@example.org"));
        QVERIFY(!next.value().isEmpty());

        QTRY_COMPARE(told.size(), 1);
        QVERIFY(signOuts().pending().isEmpty());
        QCOMPARE(statusWith(first), 401);
        QCOMPARE(statusWith(next), 200);
        QVERIFY(AuthenticatedService::g().isAuthenticated());
        const QList<QNetworkCookie> jar = cookieJar().sessionCookies(m_serverUrl);
        QCOMPARE(jar.size(), 1);
        QCOMPARE(jar.first().value(), next.value());
        QVERIFY(StorageService::user().cookie()->contains(QString::fromLatin1(next.value())));
        blockingWait(signOuts().signOut());
    }
};

QTEST_MAIN(SignOutTest)
#include "sign_out.test.moc"
