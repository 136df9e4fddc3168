/*
 * Starts a real server per test and checks its health answer, its metrics and its refusal of bad
 * options over HTTP. The metrics test reads the address out of the server's printed output, takes
 * a parsed snapshot, sends a known set of requests and compares the next snapshot with the first,
 * so the numbers depend on the exact requests in between. The health test changes the database
 * file underneath the running server and then restores it. Helpers that use QtTest's checks cannot
 * stop their caller, which is why the metrics test asks whether the test has already failed after
 * its first two snapshots.
 */
#include "json_helpers.h"
#include "test_server.h"

#include <QtTest>

#include <unistd.h>

// "/health" follows the database; "/metrics" is written in the Prometheus
// text format, moves with the requests and lives only on its own address.
class ServerHealthTest : public QObject
{
    Q_OBJECT

private:
    // The metrics address the server printed, or an empty URL.
    static QUrl metricsUrl(TestServer &server)
    {
        // The port is matched as digits because the test asks for port 0 and learns the real
        // number only from this line.
        static const QRegularExpression line(QStringLiteral("metrics on (http://127\\.0\\.0\\.1:\\d+/metrics)"));
        const auto match = line.match(QString::fromUtf8(server.output()));
        return match.hasMatch() ? QUrl(match.captured(1)) : QUrl();
    }

    // Fetches a URL and blocks until the answer is complete. It goes past TestServer's own request
    // method because the metrics live on another address. The status is written only when the
    // caller passes a pointer.
    static QByteArray get(const QUrl &url, int *status = nullptr)
    {
        QNetworkAccessManager network;
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        QEventLoop loop;
        // The reply finishes from within the event loop, so connecting before exec() is enough not
        // to miss the signal.
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // An answer that never arrived has no status attribute, and toInt() then gives 0, which
        // matches no expected status.
        if (status)
            *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        delete reply;
        return body;
    }

    // Every line of the exposition checked against the text format; the
    // samples by name and labels, e.g. samples["kardia_x_total{route=\"/a\"}"].
    static QHash<QString, double> parseExposition(const QByteArray &text)
    {
        // HELP takes free text after the metric's name, while TYPE must end in one of the five
        // listed kinds.
        static const QRegularExpression comment(QStringLiteral(
            "^# (HELP [a-zA-Z_:][a-zA-Z0-9_:]* .*|TYPE [a-zA-Z_:][a-zA-Z0-9_:]* (counter|gauge|histogram|summary|untyped))$"));
        // Group 1 is the name with its whole label set and becomes the key; group 4 is the value.
        // Groups 2 and 3 exist only for the optional and repeated parts. Inside a label value a
        // backslash may only precede a backslash, a quote or an n.
        static const QRegularExpression sample(QStringLiteral(
            "^([a-zA-Z_:][a-zA-Z0-9_:]*(\\{[a-zA-Z_][a-zA-Z0-9_]*=\"(?:[^\"\\\\\\n]|\\\\[\\\\\"n])*\""
            "(,[a-zA-Z_][a-zA-Z0-9_]*=\"(?:[^\"\\\\\\n]|\\\\[\\\\\"n])*\")*\\})?) (\\S+)$"));
        QHash<QString, double> samples;
        const auto lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
        // QVERIFY2 leaves with a bare return, which a function returning a hash cannot compile, so
        // the checks run in a lambda. A failure ends only the lambda and the samples read so far
        // are still returned.
        [&] {
            QVERIFY2(text.endsWith('\n'), "the exposition ends with a line feed");
            // Splitting text that ends in a line feed yields an empty last element, which this
            // bound skips: "a 1\n" gives two elements and one pass.
            for (qsizetype n = 0; n + 1 < lines.size(); ++n) {
                const QString &line = lines.at(n);
                if (line.startsWith(QLatin1Char('#'))) {
                    QVERIFY2(comment.match(line).hasMatch(), qPrintable(line));
                    continue;
                }
                const auto match = sample.match(line);
                QVERIFY2(match.hasMatch(), qPrintable(line));
                bool number = false;
                // For "+Inf" the conversion is not run and number stays false, so the check below
                // accepts an infinite value as well.
                const double value = match.captured(4) == QLatin1String("+Inf") ? qInf() : match.captured(4).toDouble(&number);
                QVERIFY2(number || qIsInf(value), qPrintable(line));
                // A repeated series would otherwise silently overwrite the earlier value in the
                // hash.
                QVERIFY2(!samples.contains(match.captured(1)), qPrintable("twice: " + line));
                samples.insert(match.captured(1), value);
            }
        }();
        return samples;
    }

    // Makes the database file impossible to open while the server keeps running. makeReadable()
    // must follow, under the same user, to put it back.
    static void makeUnreadable(const QString &file)
    {
        if (::geteuid() != 0) {
            QVERIFY(QFile::setPermissions(file, {}));
            return;
        }
        // Permissions do not bind root: a folder takes the file's place.
        QVERIFY(QFile::rename(file, file + ".aside"));
        QVERIFY(QDir().mkdir(file));
    }

    static void makeReadable(const QString &file)
    {
        if (::geteuid() != 0) {
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
            return;
        }
        // The folder has to go first, since QFile::rename() does not replace something that
        // already has the target name.
        QVERIFY(QDir().rmdir(file));
        QVERIFY(QFile::rename(file + ".aside", file));
    }

private Q_SLOTS:
    void healthFollowsTheSqliteFile()
    {
        TestServer server;
        QVERIFY(server.start());
        auto reply = server.request("GET", "health");
        QCOMPARE(reply.status, 200);
        QCOMPARE(jsonObject(reply.body), (QJsonObject{{"status", "ok"}, {"database", "sqlite"}, {"databaseState", "up"}}));

        const QString file = QDir(server.dataDir()).filePath("server.sqlite");
        // The first health request has succeeded by now, so the 503 below shows that the state is
        // checked again and not remembered from the start.
        makeUnreadable(file);
        reply = server.request("GET", "health");
        QCOMPARE(reply.status, 503);
        QCOMPARE(jsonObject(reply.body).value("databaseState"), "down");
        QCOMPARE(errorReason(reply.body), "the database is unavailable; try again shortly");
        QCOMPARE(reply.headerValues("Retry-After"), QList<QByteArray>{"5"});

        makeReadable(file);
        QCOMPARE(server.request("GET", "health").status, 200);
        QVERIFY(server.output().contains("health: the database answers again"));
    }

    void metricsMoveWithRequests()
    {
        TestServer server;
        // Port 0 lets the system pick a free port, so parallel runs do not collide.
        server.setExtraArguments({"--metrics-listen", "127.0.0.1:0"});
        QVERIFY(server.start());
        const QUrl metrics = metricsUrl(server);
        QVERIFY(metrics.isValid());

        auto before = parseExposition(get(metrics));
        QVERIFY(!QTest::currentTestFailed());
        // These series must be present before anything has happened, not only after their first
        // event.
        for (const char *name : {"kardia_signin_mails_sent_total", "kardia_signin_mails_refused_total",
                                 "kardia_signin_tries_refused_total", "kardia_database_errors_total",
                                 "kardia_mail_outbox_messages"})
            QVERIFY2(before.contains(name), name);

        const auto cookie = server.signIn("ann@example.org");
        QVERIFY(!cookie.name().isEmpty());
        for (int n = 0; n < 3; ++n)
            QCOMPARE(server.request("GET", "tag/get", {}, cookie).status, 200);
        QCOMPARE(server.request("GET", "tag/get").status, 401);
        QCOMPARE(server.request("GET", "item/getByTag/1", {}, cookie).status, 200);
        QCOMPARE(server.request("GET", "item/getByTag/2", {}, cookie).status, 200);
        QCOMPARE(server.request("GET", "no/such/thing").status, 404);

        const auto after = parseExposition(get(metrics));
        QVERIFY(!QTest::currentTestFailed());
        // value() gives 0 for a missing key, so a series that first appears after the requests
        // counts from zero.
        const auto moved = [&](const QString &name) { return after.value(name) - before.value(name); };
        QCOMPARE(moved(R"(kardia_http_requests_total{route="/tag/get",status="200"})"), 3.0);
        QCOMPARE(moved(R"(kardia_http_requests_total{route="/tag/get",status="401"})"), 1.0);
        // Items 1 and 2 land in one series, because the route label holds the pattern and not the
        // requested path.
        QCOMPARE(moved(R"(kardia_http_requests_total{route="/item/getByTag/{id}",status="200"})"), 2.0);
        QCOMPARE(moved(R"(kardia_http_requests_total{route="unmatched",status="404"})"), 1.0);
        // Durations are labelled by route alone: three answers with 200 and one with 401 make 4.
        QCOMPARE(moved(R"(kardia_http_request_duration_seconds_count{route="/tag/get"})"), 4.0);
        QCOMPARE(moved(R"(kardia_http_request_duration_seconds_bucket{route="/tag/get",le="+Inf"})"), 4.0);
        QVERIFY(after.value(R"(kardia_http_request_duration_seconds_sum{route="/tag/get"})") > 0);
        QCOMPARE(moved("kardia_signin_mails_sent_total"), 1.0);
        // This one is compared as it stands, not as a difference: Ann's sign-in mail is the only
        // message so far.
        QCOMPARE(after.value("kardia_mail_outbox_messages"), 1.0);

        // Buckets only ever grow towards +Inf.
        double last = 0;
        // Each bucket also counts everything faster than its own limit, so going up the list a
        // value may stay equal but not fall.
        for (const char *le : {"0.0005", "0.001", "0.0025", "0.005", "0.01", "0.025", "0.05", "0.1", "0.25", "0.5",
                               "1", "2.5", "+Inf"}) {
            const QString name = QStringLiteral(R"(kardia_http_request_duration_seconds_bucket{route="/tag/get",le="%1"})").arg(le);
            QVERIFY2(after.contains(name), qPrintable(name));
            QVERIFY(after.value(name) >= last);
            last = after.value(name);
        }

        // Refusals of the hourly limit count as refused mail.
        for (int n = 0; n < 5; ++n)
            server.request("POST", "user/emailAuthLink", toJson({{"email", "bob@example.org"}}));
        // Five requests for Bob went before; this sixth one is refused, and the counter moves by
        // exactly 1.
        QCOMPARE(server.request("POST", "user/emailAuthLink", toJson({{"email", "bob@example.org"}})).status, 429);
        const auto limited = parseExposition(get(metrics));
        QCOMPARE(limited.value("kardia_signin_mails_refused_total") - after.value("kardia_signin_mails_refused_total"), 1.0);
        // A code tried past its wrong tries counts as a refused try.
        const QString code = server.latestCode("bob@example.org");
        // Adding 1 modulo 10000 always gives a different code, padded to four digits: "0041"
        // becomes "0042" and "9999" becomes "0000".
        const QString wrong = QString("%1").arg((code.toInt() + 1) % 10000, 4, 10, QChar('0'));
        for (int n = 0; n < 5; ++n)
            server.request("POST", "user/authenticate", toJson({{"email", "bob@example.org"}, {"token", wrong}}));
        // Even the right code is refused after five wrong ones. The difference of 1 below also
        // shows that the five wrong tries themselves were not counted.
        QCOMPARE(server.request("POST", "user/authenticate", toJson({{"email", "bob@example.org"}, {"token", code}})).status,
                 429);
        QCOMPARE(parseExposition(get(metrics)).value("kardia_signin_tries_refused_total")
                     - limited.value("kardia_signin_tries_refused_total"),
                 1.0);

        // The API's address does not serve them; the metrics address serves health too.
        QCOMPARE(server.request("GET", "metrics").status, 404);
        // Resolving a relative name replaces the last path segment, so ".../metrics" becomes
        // ".../health" on the same port.
        int status = 0;
        get(metrics.resolved(QUrl("health")), &status);
        QCOMPARE(status, 200);
        // Its unknown paths are refused like the API's.
        QCOMPARE(errorReason(get(metrics.resolved(QUrl("no/such/thing")), &status)), "no such endpoint");
        QCOMPARE(status, 404);
    }

    void refusesToStartOnBadOptions_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("metrics on the API's address")
            << QStringList{"--listen", "127.0.0.1:18631", "--metrics-listen", "127.0.0.1:18631"}
            << "--metrics-listen must differ from --listen";
        QTest::newRow("metrics on every address, same port")
            << QStringList{"--listen", "127.0.0.1:18631", "--metrics-listen", "0.0.0.0:18631"}
            << "--metrics-listen must differ from --listen";
        // The port is fine here; what is refused is a host name in place of a numeric address.
        QTest::newRow("metrics address that does not parse")
            << QStringList{"--metrics-listen", "localhost:9464"} << "--metrics-listen wants HOST:PORT";
        QTest::newRow("proxy address that does not parse")
            << QStringList{"--trust-proxy", "proxy.example.org"} << "--trust-proxy wants the proxy's numeric address";
    }

    void refusesToStartOnBadOptions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        TestServer server;
        server.setExtraArguments(arguments);
        // The warning is expected, and QtTest fails the test if it does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("kardia-server did not start"));
        QVERIFY(!server.start());
        QCOMPARE(server.exitCode(), 1);
        QVERIFY2(server.output().contains(reason.toUtf8()), server.output().constData());
    }
};

// Runs without a GUI but with a core application, which the event loop in get() needs.
QTEST_GUILESS_MAIN(ServerHealthTest)
#include "tst_server_health.moc"
