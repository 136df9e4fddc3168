// The stored session: restoring it at start-up, reading the stored cookie
// back, the owner-only files that hold it, and the start-up steps around it.
#include "file_checks.h"
#include "blocking_wait.h"
#include "log_capture.h"

#include "app.startup.h"
#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "platform/paths.h"
#include "services/authenticated.service.h"
#include "services/socket.service.h"
#include "storage/storage.service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The data tables pass std::optional<QString> through QVariant, and the type must be declared as a
// metatype before a column can have it.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using Text = std::optional<QString>;

const QString userJson = QStringLiteral(R"({"id":5,"name":"Ann","email":"ann@example.org"})");
// The cookie's own Expires lies far ahead, so a row that counts as expired does so through the
// separate cookieExpires key. The value abc123 is also the text the logout test searches for in
// the jar's file.
const QString session = QStringLiteral("token=abc123; Expires=Wed, 21 Oct 2037 07:28:00 GMT; Path=/; HttpOnly");

// The text carries neither an offset nor a zone, so callers pass local times. A UTC time would be
// written without any sign that it is one.
QString localIso(const QDateTime &at)
{
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// Puts all three keys into exactly the given state: an absent value removes its key, so nothing
// written by an earlier test or row shows through.
void store(const Text &expires, const Text &cookie, const Text &detail)
{
    auto &storage = StorageService::user();
    expires ? storage.cookieExpiresWrite(*expires) : storage.cookieExpiresRemove();
    cookie ? storage.cookieWrite(*cookie) : storage.cookieRemove();
    detail ? storage.detailWrite(*detail) : storage.detailRemove();
}

// Asks the jar for what it would send to the server's base URL, so a cookie kept for a different
// host does not count.
QList<QNetworkCookie> jarCookies()
{
    return cookieJar().cookiesForUrl(httpClient().baseUrl());
}

void emptyJar()
{
    // The loop walks the list that jarCookies() returned by value, so deleting from the jar does
    // not disturb the iteration.
    for (const QNetworkCookie &cookie : jarCookies())
        cookieJar().deleteCookie(cookie);
}

// A file that cannot be opened reads as empty, so a check that some text is absent also holds when
// there is no file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}


} // namespace

class SessionTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests; init() clears it, so a message found in it was logged during the
    // current row.
    LogCapture m_log;

private Q_SLOTS:
    // Runs once, before the first init(), which already needs httpClient() and cookieJar() to
    // empty the jar.
    void initTestCase() { blockingWait(initHttpClient()); }

    // QtTest calls this before each test function and each data row. It leaves the stored keys
    // alone, so a test that depends on them calls store() itself.
    void init()
    {
        m_log.clear();
        emptyJar();
    }

    void baseUrlComesFromTheEnvironment()
    {
        // Nothing in this class sets the address: the environment the test runs in must supply it.
        QCOMPARE(httpClient().baseUrl(), QUrl(QStringLiteral("http://127.0.0.1:9/api/")));
    }

    // signedIn and inJar are separate columns because the cookie can reach the jar without a user
    // being restored. keysLeft must name the keys in the order restore() collects them,
    // cookieExpires, cookie, detail, as the lists are compared in order.
    void restore_data()
    {
        QTest::addColumn<Text>("expires");
        QTest::addColumn<Text>("cookie");
        QTest::addColumn<Text>("detail");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("inJar");
        QTest::addColumn<QStringList>("keysLeft");
        QTest::addColumn<QString>("logged");

        // Both times are taken relative to now, so the rows do not go stale with the calendar.
        const QString future = localIso(QDateTime::currentDateTime().addDays(3));
        const QString past = localIso(QDateTime::currentDateTime().addSecs(-60));
        const QStringList all{QStringLiteral("cookieExpires"), QStringLiteral("cookie"), QStringLiteral("detail")};

        QTest::newRow("valid") << Text(future) << Text(session) << Text(userJson) << true << true << all << QString();
        // Only expiry clears everything: all three keys go, although the cookie and the detail are
        // themselves readable.
        QTest::newRow("expired a minute ago")
            << Text(past) << Text(session) << Text(userJson) << false << false << QStringList() << QStringLiteral("Session expired");
        // Text that is no date must not sign the user out; the unreadable key is also left in
        // place.
        QTest::newRow("expiry unreadable counts as valid")
            << Text(QStringLiteral("next week")) << Text(session) << Text(userJson) << true << true << all << QString();
        // A missing key is not treated as expiry: nobody is signed in, but the two remaining keys
        // stay stored.
        QTest::newRow("no expiry") << Text() << Text(session) << Text(userJson) << false << false
                                   << QStringList{QStringLiteral("cookie"), QStringLiteral("detail")} << QString();
        QTest::newRow("no cookie") << Text(future) << Text() << Text(userJson) << false << false
                                   << QStringList{QStringLiteral("cookieExpires"), QStringLiteral("detail")} << QString();
        // The cookie enters the jar before or without regard to the detail, so it is there even
        // though no user could be restored.
        QTest::newRow("cookie without detail") << Text(future) << Text(session) << Text() << false << true
                                               << QStringList{QStringLiteral("cookieExpires"), QStringLiteral("cookie")} << QString();
        // The blank inside the value makes the cookie invalid. Just the cookie key is removed; the
        // expiry and the detail survive, yet the user stays signed out.
        QTest::newRow("unparsable cookie is dropped")
            << Text(future) << Text(QStringLiteral("token=abc 123")) << Text(userJson) << false << false
            << QStringList{QStringLiteral("cookieExpires"), QStringLiteral("detail")}
            << QStringLiteral("Error parsing cookie: invalid character in the cookie value");
        // The JSON breaks off after the id key. The detail is removed, while the cookie stays both
        // stored and in the jar.
        QTest::newRow("unreadable detail starts signed out")
            << Text(future) << Text(session) << Text(QStringLiteral("{\"id\":")) << false << true
            << QStringList{QStringLiteral("cookieExpires"), QStringLiteral("cookie")} << QString();
    }
    void restore()
    {
        QFETCH(Text, expires);
        QFETCH(Text, cookie);
        QFETCH(Text, detail);
        QFETCH(bool, signedIn);
        QFETCH(bool, inJar);
        QFETCH(QStringList, keysLeft);
        QFETCH(QString, logged);
        // Must come before service.init(), which reads these keys.
        store(expires, cookie, detail);

        AuthenticatedService service;
        blockingWait(service.init());

        QCOMPARE(service.isAuthenticated(), signedIn);
        // user() is dereferenced only for rows that expect a user, after isAuthenticated() has
        // been compared.
        if (signedIn)
            QCOMPARE(service.user()->name, QStringLiteral("Ann"));
        QCOMPARE(!jarCookies().isEmpty(), inJar);
        auto &storage = StorageService::user();
        QStringList left;
        if (storage.cookieExpires())
            left << QStringLiteral("cookieExpires");
        if (storage.cookie())
            left << QStringLiteral("cookie");
        if (storage.detail())
            left << QStringLiteral("detail");
        QCOMPARE(left, keysLeft);
        // An empty text skips the log check; it does not assert that nothing was logged.
        if (!logged.isEmpty()) {
            QVERIFY(m_log.has(logged));
            QCOMPARE(m_log.labelOf(logged), QStringLiteral("authenticated.service"));
        }
    }

    void restoredCookieGoesToTheServersHost()
    {
        store(localIso(QDateTime::currentDateTime().addDays(3)), session, userJson);
        AuthenticatedService service;
        blockingWait(service.init());

        const QList<QNetworkCookie> cookies = jarCookies();
        QCOMPARE(cookies.size(), 1);
        QCOMPARE(cookies.first().name(), QByteArray("token"));
        QCOMPARE(cookies.first().value(), QByteArray("abc123"));
        QCOMPARE(cookies.first().path(), QStringLiteral("/"));
        // The stored text has no Domain attribute, so this host can only come from the base URL
        // the cookie was restored for.
        QCOMPARE(cookies.first().domain(), QStringLiteral("127.0.0.1"));
        QCOMPARE(cookies.first().expirationDate(), QDateTime(QDate(2037, 10, 21), QTime(7, 28), Qt::UTC));
    }

    void cookieFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QDateTime>("expires");

        const QDateTime date(QDate(2037, 10, 21), QTime(7, 28), Qt::UTC);
        // Attribute names match in any case, and their order is free. The domain is kept as
        // written, with no leading dot added.
        QTest::newRow("attributes in mixed case")
            << QStringLiteral("token=abc; eXpIrEs=Wed, 21 Oct 2037 07:28:00 GMT; PATH=/api; Domain=example.org; HttpOnly; Secure")
            << QByteArray("abc") << QStringLiteral("/api") << QStringLiteral("example.org") << date;
        // The text splits at its first equals sign and both sides are trimmed: " token = a=b== "
        // gives the name token and the value a=b==.
        QTest::newRow("value containing =") << QStringLiteral(" token = a=b== ; path=/") << QByteArray("a=b==")
                                            << QStringLiteral("/") << QString() << QDateTime();
        // Without an equals sign the whole text is the name, and the empty value is accepted.
        QTest::newRow("no value") << QStringLiteral("token") << QByteArray() << QString() << QString() << QDateTime();
        // The quotes are part of the value and are not stripped.
        QTest::newRow("quoted value") << QStringLiteral("token=\"abc\"") << QByteArray("\"abc\"") << QString() << QString() << QDateTime();
        // A bad date costs only the attribute: the cookie is still accepted, with an invalid
        // expiry, which makes it a session cookie.
        QTest::newRow("expires not a date is ignored") << QStringLiteral("token=abc; expires=tomorrow")
                                                       << QByteArray("abc") << QString() << QString() << QDateTime();
        // The two-digit year 37 must be read as 2037, not 1937.
        QTest::newRow("RFC 850 date") << QStringLiteral("token=abc; expires=Wednesday, 21-Oct-37 07:28:00 GMT")
                                      << QByteArray("abc") << QString() << QString() << date;
        QTest::newRow("asctime date") << QStringLiteral("token=abc; expires=Wed Oct 21 07:28:00 2037")
                                      << QByteArray("abc") << QString() << QString() << date;
    }
    void cookieFromString()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, value);
        QFETCH(QString, path);
        QFETCH(QString, domain);
        QFETCH(QDateTime, expires);
        const std::optional<QNetworkCookie> cookie = AuthenticatedService::_getCookieFromString(text);
        // A failed QVERIFY returns from the function, so the optional is not dereferenced when
        // empty.
        QVERIFY(cookie);
        QCOMPARE(cookie->name(), QByteArray("token"));
        QCOMPARE(cookie->value(), value);
        QCOMPARE(cookie->path(), path);
        QCOMPARE(cookie->domain(), domain);
        QCOMPARE(cookie->expirationDate(), expires);
    }

    // Each text carries the word SECRET, which lets the test below detect a log line that repeats
    // part of the rejected cookie.
    void cookieBreakingTheRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty name") << QStringLiteral("=SECRET");
        QTest::newRow("separator in name") << QStringLiteral("to(ken=SECRET");
        QTest::newRow("blank in value") << QStringLiteral("token=SECRET value");
        QTest::newRow("comma in value") << QStringLiteral("token=SECRET,value");
        QTest::newRow("non-ASCII value") << QStringLiteral("token=SECRETé");
        QTest::newRow("control character in path") << QStringLiteral("token=SECRET; path=/a\x01");
    }
    void cookieBreakingTheRules()
    {
        QFETCH(QString, text);
        QCOMPARE(AuthenticatedService::_getCookieFromString(text), std::nullopt);
        QVERIFY(m_log.hasStartingWith(QStringLiteral("Error parsing cookie: ")));
        // The reason may be logged but not the value, so every line captured since init() is
        // searched.
        for (const QString &line : m_log.lines())
            QVERIFY2(!line.contains(QLatin1String("SECRET")), qPrintable(line));
    }

    // The jar loses the session cookie too: a signed-out session stays
    // nowhere on disk (SignOutService keeps one the server has not ended).
    void logoutForgetsTheSessionAndTheJarsCookie()
    {
        store(localIso(QDateTime::currentDateTime().addDays(3)), session, userJson);
        AuthenticatedService service;
        blockingWait(service.init());
        // Created after init(), so a change signalled while restoring is not counted and the one
        // expected signal belongs to logout().
        QSignalSpy changes(&service, &AuthenticatedService::userChanged);

        blockingWait(service.logout());
        QVERIFY(!service.isAuthenticated());
        QCOMPARE(changes.size(), 1);
        QCOMPARE(StorageService::user().cookie(), std::nullopt);
        QCOMPARE(StorageService::user().detail(), std::nullopt);
        QCOMPARE(StorageService::user().cookieExpires(), std::nullopt);
        QCOMPARE(jarCookies().size(), 0);
        // The jar's memory was checked just above; this reads its file, where the value could
        // otherwise outlive the sign-out.
        QVERIFY(!readAll(cookieJar().filePath()).contains("abc123"));
    }

    void sessionFilesAreOwnerOnly()
    {
        store(localIso(QDateTime::currentDateTime().addDays(3)), session, userJson);
        // Gives the jar something to hold, so its file is checked with a cookie added.
        cookieJar().setCookiesFromUrl({QNetworkCookie("token", "x")}, httpClient().baseUrl());
        // The containers' writes must be on disk before the permissions of user.json are looked
        // at.
        StorageContainer::flush();

        const QString folder = documentsDirectory();
        QVERIFY(isOwnerOnly(folder));
        QVERIFY(isOwnerOnly(folder + QStringLiteral("/user.json")));
        QVERIFY(isOwnerOnly(folder + QStringLiteral("/.cookies")));
        QVERIFY(isOwnerOnly(cookieJar().filePath()));
    }

    void jarKeepsItsCookiesAcrossRuns()
    {
        QTemporaryDir dir;
        const QUrl url(QStringLiteral("http://127.0.0.1:9/"));
        // One cookie has an expiry date and the other has none. The second is a session cookie,
        // which would normally end with the run, but this jar must keep both.
        QNetworkCookie lasting("lasting", "2");
        lasting.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(3));
        {
            // The block destroys the first jar before a second one opens the same folder, as
            // happens between two runs.
            PersistentCookieJar jar(dir.path());
            jar.setCookiesFromUrl({QNetworkCookie("session", "1"), lasting}, url);
        }
        PersistentCookieJar reopened(dir.path());
        QStringList names;
        for (const QNetworkCookie &cookie : reopened.cookiesForUrl(url))
            names.append(QString::fromLatin1(cookie.name()));
        // Sorted because the order in which the jar returns cookies is not part of what is
        // checked.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("lasting"), QStringLiteral("session")}));
    }

    void jarLoadsOnlyLiveWellFormedCookies()
    {
        QTemporaryDir dir;
        {
            // The inner block closes the file, and so flushes it, before the jar reads it.
            QFile file(dir.filePath(QStringLiteral("cookies.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // In order: bytes that form no cookie, an empty line, a cookie that expired in 2015, a
            // live one without an expiry, and a line with neither name nor value. Only session=3
            // may load.
            file.write("\xff\xfe garbage ;;; \n\n"
                       "old=1; expires=Wed, 21-Oct-2015 07:28:00 GMT; domain=127.0.0.1; path=/\n"
                       "session=3; domain=127.0.0.1; path=/\n=\n");
        }
        PersistentCookieJar jar(dir.path());
        const QList<QNetworkCookie> cookies = jar.cookiesForUrl(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        QCOMPARE(cookies.size(), 1);
        QCOMPARE(cookies.first().value(), QByteArray("3"));
    }

    // Start-up steps 9 to 11: the signed-in services only for a held user.
    void startUp_data()
    {
        QTest::addColumn<bool>("storedUser");
        QTest::newRow("no stored user") << false;
        QTest::newRow("stored user") << true;
    }
    void startUp()
    {
        QFETCH(bool, storedUser);
        // A row that failed returns before its own closing reset, so services may still be
        // registered here.
        gi.reset();
        store(storedUser ? Text(localIso(QDateTime::currentDateTime().addDays(3))) : Text(),
              storedUser ? Text(session) : Text(), storedUser ? Text(userJson) : Text());

        blockingWait(initCoreServices());
        QVERIFY(gi.isRegistered<AuthenticatedService>());
        QCOMPARE(AuthenticatedService::g().isAuthenticated(), storedUser);
        // The socket service must be absent, not merely idle, when no user is held.
        QCOMPARE(gi.isRegistered<SocketService>(), storedUser);
        gi.reset();
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output is included after it.
QTEST_MAIN(SessionTest)
#include "session.test.moc"
