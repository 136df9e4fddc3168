// The HTTP client and request helper against a scripted server: statuses,
// transport failures, session cookie capture, request headers, and that the
// session cookie never reaches the log.
#include "blocking_wait.h"
#include "client_fixture.h"
#include "fault_server.h"
#include "log_capture.h"

#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "http/http.helper.h"
#include "screens/dialogs/dialogs.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "storage/storage.service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Headers = FaultServer::Headers;

// Lets addColumn() and QFETCH carry these types in the test tables, which store their values by
// meta type.
Q_DECLARE_METATYPE(Headers)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// One user for two uses: the stored detail and the signed-in user in unauthorizedSignsOut().
const QString userJson = QStringLiteral(R"({"id":5,"name":"Ann","email":"ann@example.org"})");

// Runs the event loop until the request has finished, so the tests can read the result in the next
// line. The temporary helper lives until the whole expression is done, which covers the wait.
HttpResult get(const QString &path)
{
    return blockingWait(HttpHelper().get(path));
}

// Fills all three stored values of a session, with an expiry far in the future, so a test can tell
// that each of them was removed.
void storeSession()
{
    auto &storage = StorageService::user();
    storage.detailWrite(userJson);
    storage.cookieWrite(QStringLiteral("token=abc"));
    storage.cookieExpiresWrite(QStringLiteral("2999-01-01T00:00:00.000"));
}

} // namespace

class HttpClientTest : public QObject
{
    Q_OBJECT

private:
    // One server for all tests; each test sets the answers for the paths it asks for.
    FaultServer m_server;
    LogCapture m_log;
    Navigator *navigator() { return NavService::g().navigator(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The server listens before its address is handed to the client.
        QVERIFY(m_server.listen());
        startClient(m_server.baseUrl());
        navigator()->setMounted(true);
    }

    void init()
    {
        // Several tests count requests or read the first log lines, so nothing from an earlier
        // test may be left in either.
        m_log.clear();
        m_server.clearRequests();
    }

    void answersWithStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // An empty optional means that the request failed. A 204 still gives a value, the empty
        // text, so a caller can tell the two apart.
        QTest::addColumn<std::optional<QString>>("data");
        QTest::addColumn<QStringList>("logged");

        QTest::newRow("200 gives the body") << 200 << QByteArray("[1]") << std::optional(QStringLiteral("[1]"))
                                            << QStringList();
        QTest::newRow("204 gives the empty text") << 204 << QByteArray() << std::optional(QString()) << QStringList();
        QTest::newRow("404 logs its body")
            << 404 << QByteArray("no item 9") << std::optional<QString>()
            << QStringList{QStringLiteral("HTTP error: 404"), QStringLiteral("response: no item 9")};
        // A 500 is sorted by its body: an empty one is logged as a time-out, one that names
        // SqlClient as a database problem, and other text as a server error together with that
        // text.
        QTest::newRow("500 without body is a time-out")
            << 500 << QByteArray() << std::optional<QString>()
            << QStringList{QStringLiteral("HTTP error: 500"), QStringLiteral("response: "), QStringLiteral("timeout")};
        QTest::newRow("500 from SqlClient")
            << 500 << QByteArray("System.Data.SqlClient.SqlException: deadlock") << std::optional<QString>()
            << QStringList{QStringLiteral("sql db problem")};
        QTest::newRow("500 otherwise")
            << 500 << QByteArray("NullReference") << std::optional<QString>()
            << QStringList{QStringLiteral("server error: NullReference")};
    }
    void answersWithStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<QString>, data);
        QFETCH(QStringList, logged);
        m_server.answer("status", FaultServer::response(status, body));

        QCOMPARE(get(QStringLiteral("status")).data, data);
        // Each line is looked up by itself, so this checks that they are present, not their order.
        for (const QString &line : logged)
            QVERIFY2(m_log.has(line), qPrintable(line));
        // The error line has to appear exactly when there is no data, so the 200 and 204 rows also
        // prove that success logs no error.
        QCOMPARE(m_log.hasStartingWith(QStringLiteral("HTTP error: ")), !data.has_value());
        QCOMPARE(m_log.labelOf(QStringLiteral("auth: status")), QStringLiteral("http.client"));
    }

    void redirectIsNotFollowed()
    {
        // If the client followed the Location header, the server would record a second request;
        // the count below has to stay at 1.
        m_server.answer("moved", FaultServer::response(302, {}, {{"Location", "/elsewhere"}}));
        QCOMPARE(get(QStringLiteral("moved")).data, std::nullopt);
        QVERIFY(m_log.has(QStringLiteral("HTTP error: 302")));
        QCOMPARE(m_server.requests().size(), 1);
    }

    void unauthorizedSignsOut()
    {
        storeSession();
        // Without a signed-in user the check for isAuthenticated() below would pass even if the
        // 401 had no effect.
        AuthenticatedService::g().setUser(userJson);
        m_server.answer("practice/Get", FaultServer::response(401, {}));

        QCOMPARE(get(QStringLiteral("practice/Get")).data, std::nullopt);
        QVERIFY(!AuthenticatedService::g().isAuthenticated());
        auto &storage = StorageService::user();
        QCOMPARE(storage.detail(), std::nullopt);
        QCOMPARE(storage.cookie(), std::nullopt);
        QCOMPARE(storage.cookieExpires(), std::nullopt);
    }

    void unreachableServerAlerts()
    {
        const QUrl unreachable = FaultServer::unreachableUrl();
        // The address is replaced for this one request and restored before the checks. A failing
        // check returns at once, and the later tests would otherwise keep talking to a dead
        // address.
        httpClient().setBaseUrl(unreachable);
        QSignalSpy unreachableSignals(&httpClient(), &HttpClient::serverUnreachable);
        const HttpResult result = get(QStringLiteral("tag/get"));
        httpClient().setBaseUrl(m_server.baseUrl());

        QCOMPARE(result.data, std::nullopt);
        QCOMPARE(unreachableSignals.size(), 1);
        QVERIFY(m_log.has(QStringLiteral("Error type: connectionError")));
        // A transport failure has no status of its own, so the client logs null while the helper
        // reports 499 for the same request.
        QVERIFY(m_log.has(QStringLiteral("Status code: null")));
        // The path is appended straight to the base address, so the address has to end in a slash.
        QVERIFY(m_log.has(QStringLiteral("URL: ") + unreachable.toString() + QStringLiteral("tag/get")));
        QVERIFY(m_log.has(QStringLiteral("unable to connect ") + unreachable.toString()));
        QVERIFY(m_log.has(QStringLiteral("HTTP error: 499")));
        const auto dialogs = navigator()->dialogs();
        QCOMPARE(dialogs.size(), 1);
        auto *dialog = qobject_cast<AlertDialog *>(dialogs.first());
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Internet Connection"));
        QCOMPARE(dialog->message(),
                 QStringLiteral("Unable to connect to the server. Please check your internet connection."));
        // Closes the dialog, because stalledResponseTimesOut() expects to find none open.
        dialog->ok();
    }

    // A request with a body may never be reported as sent by Qt; its time-out
    // must run all the same.
    void stalledResponseTimesOut_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("get") << QStringLiteral("get");
        QTest::newRow("post") << QStringLiteral("post");
        QTest::newRow("put") << QStringLiteral("put");
    }
    void stalledResponseTimesOut()
    {
        QFETCH(QString, method);
        m_server.stall("slow");
        // The second value is the time allowed for the answer. It is cut to 200 milliseconds here
        // and set back right after the request, before a check can leave the test.
        httpClient().setTimeouts(300s, 200ms);
        HttpHelper helper;
        const QString path = QStringLiteral("slow");
        // The 20 seconds bound the wait itself: if the client's own time-out did not run, the test
        // would fail instead of hanging.
        const HttpResult result = method == QLatin1String("get") ? blockingWait(helper.get(path), 20s)
            : method == QLatin1String("post") ? blockingWait(helper.post(path, QJsonObject{{QStringLiteral("email"), QStringLiteral("ann@example.org")}}, true), 20s)
                                              : blockingWait(helper.put(path, QStringLiteral("{}")), 20s);
        httpClient().setTimeouts(300s, 200s);

        QCOMPARE(result.data, std::nullopt);
        QVERIFY(m_log.has(QStringLiteral("Error type: receiveTimeout")));
        QVERIFY(m_log.has(QStringLiteral("received Timeout")));
        QVERIFY(m_log.has(QStringLiteral("HTTP error: 499")));
        // A slow server is only logged; the connection dialog is kept for a server that cannot be
        // reached.
        QVERIFY(navigator()->dialogs().isEmpty());
    }

    // A client that cannot even build the request: each method's own fallback.
    void requestThatCannotStart_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("logged");
        QTest::newRow("post") << QStringLiteral("post") << QStringLiteral("POST exception: ");
        QTest::newRow("put") << QStringLiteral("put") << QStringLiteral("unable to access the API");
        QTest::newRow("delete") << QStringLiteral("delete") << QStringLiteral("requestOptions: ");
    }
    void requestThatCannotStart()
    {
        QFETCH(QString, method);
        QFETCH(QString, logged);
        // The bracket of the IPv6 address is never closed, so the URL is invalid and the request
        // fails before anything goes over the network.
        httpClient().setBaseUrl(QUrl(QStringLiteral("http://[::1")));
        HttpHelper helper;
        // These three methods catch the client's error and return a result without data. Each logs
        // its own text, which the row names.
        const HttpResult result = method == QLatin1String("post") ? blockingWait(helper.post(QStringLiteral("x"), QStringLiteral("1")))
            : method == QLatin1String("put")                     ? blockingWait(helper.put(QStringLiteral("x"), QStringLiteral("1")))
                                                                 : blockingWait(helper.del(QStringLiteral("x")));
        httpClient().setBaseUrl(m_server.baseUrl());
        QCOMPARE(result.data, std::nullopt);
        QVERIFY(m_log.hasStartingWith(logged));
    }
    // Unlike post, put and del, get has no fallback: the HttpClientError passes through the helper
    // and the wait up to the caller.
    void getLetsClientErrorsThrough()
    {
        httpClient().setBaseUrl(QUrl(QStringLiteral("http://[::1")));
        QVERIFY_THROWS_EXCEPTION(HttpClientError, get(QStringLiteral("x")));
        httpClient().setBaseUrl(m_server.baseUrl());
    }

    void requestHeaders_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // Only a text body posted as it is gets the charset suffix; the JSON object and the put
        // are sent with the plain type.
        QTest::newRow("post text") << QStringLiteral("post text") << QByteArray("application/json; charset=utf-8")
                                   << QByteArray("7");
        QTest::newRow("post map") << QStringLiteral("post map") << QByteArray("application/json")
                                  << QByteArray(R"({"email":"ann@example.org"})");
        QTest::newRow("put") << QStringLiteral("put") << QByteArray("application/json") << QByteArray("{}");
        // A get names a content type as well, although it has no body.
        QTest::newRow("get") << QStringLiteral("get") << QByteArray("application/json") << QByteArray();
    }
    void requestHeaders()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        m_server.answer("echo", FaultServer::response(200, "ok"));
        HttpHelper helper;
        const QString path = QStringLiteral("echo");
        if (method == QLatin1String("post text"))
            blockingWait(helper.post(path, QStringLiteral("7")));
        else if (method == QLatin1String("post map"))
            blockingWait(helper.post(path, QJsonObject{{QStringLiteral("email"), QStringLiteral("ann@example.org")}}, true));
        else if (method == QLatin1String("put"))
            blockingWait(helper.put(path, QStringLiteral("{}")));
        else
            blockingWait(helper.get(path));

        // Checked before first() is called, which must not be used on an empty list.
        QCOMPARE(m_server.requests().size(), 1);
        const FaultServer::Request &request = m_server.requests().first();
        QCOMPARE(request.header("Content-Type"), contentType);
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        QCOMPARE(request.body, body);
    }

    void postLogsItsSteps()
    {
        m_server.answer("practice/Create", FaultServer::response(201, {}, {{"X-Trace", "t1"}}));
        blockingWait(HttpHelper().post(QStringLiteral("practice/Create"), QStringLiteral("12")));
        // The helper's lines and the client's own "auth:" line, in the order they must appear. The
        // client's line stands between "About to send" and "completed", since it is written while
        // the request runs. The body "12" has the length 2.
        const QStringList expected{QStringLiteral("POST to practice/Create with body type: QString"),
                                   QStringLiteral("Body content: 12"),
                                   QStringLiteral("Body length: 2"),
                                   QStringLiteral("About to send POST request..."),
                                   QStringLiteral("auth: practice/Create"),
                                   QStringLiteral("POST request completed"),
                                   QStringLiteral("Response status: 201")};
        // Compares the first seven messages as a block, so an extra line among them or a changed
        // order fails. This works because init() emptied the log.
        QCOMPARE(m_log.messages().mid(0, expected.size()), expected);
        // Only the beginning is matched, since further headers may follow X-Trace.
        QVERIFY(m_log.hasStartingWith(QStringLiteral("Response headers: {X-Trace: t1")));
    }

    void sessionCookieCapture_data()
    {
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<std::optional<QString>>("stored");
        // The whole header value is expected in storage, attributes included, not just the name
        // and the token.
        const QByteArray session = "token=t0k3n; Path=/; HttpOnly; SameSite=Lax";
        // The session cookie comes second, so looking only at the first Set-Cookie header would
        // miss it.
        QTest::newRow("second of two") << Headers{{"Set-Cookie", "theme=dark"}, {"Set-Cookie", session}}
                                       << std::optional(QString::fromLatin1(session));
        // The name is matched with its case, so "Token" is not the session cookie.
        QTest::newRow("capitalised name") << Headers{{"Set-Cookie", "Token=t0k3n"}} << std::optional<QString>();
        // The name has to stand at the start of the value; finding "token=" somewhere inside is
        // not enough.
        QTest::newRow("name not at the start") << Headers{{"Set-Cookie", "mytoken=t0k3n"}} << std::optional<QString>();
        QTest::newRow("no cookies") << Headers{} << std::optional<QString>();
    }
    void sessionCookieCapture()
    {
        QFETCH(Headers, headers);
        QFETCH(std::optional<QString>, stored);
        auto &storage = StorageService::user();
        // Clears what an earlier test or row stored, so a value found afterwards comes from this
        // response.
        storage.cookieRemove();
        storage.cookieExpiresRemove();
        m_server.answer("cookie", FaultServer::response(200, "ok", headers));

        // The expiry is set to thirty days after the moment of capture. That moment is not known
        // exactly, so it is enclosed between a time taken before the request and one taken after
        // it.
        const QDateTime before = QDateTime::currentDateTime().addDays(30);
        get(QStringLiteral("cookie"));
        const QDateTime after = QDateTime::currentDateTime().addDays(30);

        QCOMPARE(storage.cookie(), stored);
        // The expiry is written together with the cookie, never without it.
        QCOMPARE(storage.cookieExpires().has_value(), stored.has_value());
        if (stored) {
            const QDateTime expires = QDateTime::fromString(*storage.cookieExpires(), Qt::ISODateWithMs);
            // The text is in local time without a zone mark. A Z would make it be read as UTC and
            // shift the expiry by the local offset.
            QVERIFY(!storage.cookieExpires()->contains(QLatin1Char('Z')));
            // One millisecond of slack at the lower end: with before at .500, a stored .499 still
            // passes.
            QVERIFY(expires >= before.addMSecs(-1) && expires <= after);
        }
    }

    // A blank before the name cannot cross the wire (header values are
    // trimmed), so the helper is given the response directly.
    void sessionCookieMustStartTheValue()
    {
        auto &storage = StorageService::user();
        storage.cookieRemove();
        // The blank is kept in the value passed in, so it does not start with "token=" and nothing
        // may be stored.
        HttpHelper::_persistCookies(HttpResponse{200, QString(), {{"set-cookie", " token=t0k3n"}}, {}});
        QCOMPARE(storage.cookie(), std::nullopt);
    }

    void sessionCookieNeverLogged()
    {
        const QByteArray secret = "S3SSION-SECRET";
        // The login fails with 404, yet its cookie still goes into the jar. The test needs this,
        // as it makes the client send the cookie with each request that follows.
        m_server.answer("login", FaultServer::response(404, "nope", {{"Set-Cookie", "token=" + secret + "; Path=/"}}));
        blockingWait(HttpHelper().post(QStringLiteral("login"), QJsonObject{}, true));
        // Without a cookie in the jar the search at the end would find nothing and prove nothing.
        QVERIFY(cookieJar().cookiesForUrl(m_server.baseUrl()).size() >= 1);

        // Every later request carries the cookie; none of their lines may show it.
        m_server.answer("fail", FaultServer::response(500, "boom"));
        get(QStringLiteral("fail"));
        // Each method logs its failures in its own way, so get, put, del and post all have to run
        // through the error path.
        blockingWait(HttpHelper().put(QStringLiteral("fail"), QStringLiteral("{}")));
        blockingWait(HttpHelper().del(QStringLiteral("fail")));
        blockingWait(HttpHelper().post(QStringLiteral("fail"), QStringLiteral("{}")));
        m_server.stall("stall");
        // The time-out path writes further lines about the request, so it is run as well.
        httpClient().setTimeouts(300s, 100ms);
        get(QStringLiteral("stall"));
        httpClient().setTimeouts(300s, 200s);
        // The last path is a request that cannot be built, where del logs its request options.
        httpClient().setBaseUrl(QUrl(QStringLiteral("http://[::1")));
        blockingWait(HttpHelper().del(QStringLiteral("x")));
        httpClient().setBaseUrl(m_server.baseUrl());

        // The last request to reach the server is the stalled get, since the one with the invalid
        // address was never sent. It shows that the cookie really travelled with the later
        // requests.
        QVERIFY(m_server.requests().last().header("Cookie").contains(secret));
        // Proves that response headers were logged at all, so the login's Set-Cookie header had a
        // chance to appear there.
        QVERIFY(m_log.hasStartingWith(QStringLiteral("Response headers: ")));
        // Searches the complete log of the test, with the offending line as the failure message.
        for (const QString &line : m_log.lines())
            QVERIFY2(!line.contains(QLatin1String(secret)), qPrintable(line));
    }
};

QTEST_MAIN(HttpClientTest)
#include "http_client.test.moc"
