#include "authenticated.service.h"

#include "globals/dev.global.h"
#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "http/http.user.h"
#include "http/json.decode.h"
#include "services/nav.service.h"
#include "storage/storage.service.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <stdexcept>

namespace {

// RFC 6265: a cookie name is a token, a value is cookie-octets, optionally quoted.
bool isTokenChar(QChar c)
{
    static const QString separators = QStringLiteral("()<>@,;:\\\"/[]?={} \t");
    return c.unicode() > 0x20 && c.unicode() < 0x7f && !separators.contains(c);
}

bool isCookieOctet(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x21 || (u >= 0x23 && u <= 0x2b) || (u >= 0x2d && u <= 0x3a) || (u >= 0x3c && u <= 0x5b)
        || (u >= 0x5d && u <= 0x7e);
}

void checkName(const QString &name)
{
    if (name.isEmpty())
        throw std::invalid_argument("the cookie name is empty");
    if (!std::all_of(name.begin(), name.end(), isTokenChar))
        throw std::invalid_argument("invalid character in the cookie name");
}

void checkValue(const QString &value)
{
    QStringView octets(value);
    if (octets.size() >= 2 && octets.startsWith(u'"') && octets.endsWith(u'"'))
        octets = octets.mid(1, octets.size() - 2);
    if (!std::all_of(octets.begin(), octets.end(), isCookieOctet))
        throw std::invalid_argument("invalid character in the cookie value");
}

void checkPath(const QString &path)
{
    const auto allowed = [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != u';'; };
    if (!std::all_of(path.begin(), path.end(), allowed))
        throw std::invalid_argument("invalid character in the cookie path");
}

// The three date forms of HTTP (RFC 1123, RFC 850, asctime); invalid otherwise.
// The weekday is skipped: Qt would refuse a two-digit year's date whose
// weekday belongs to the next century.
QDateTime parseHttpDate(const QString &text)
{
    const QString date = text.simplified();
    const bool hasComma = date.contains(QLatin1Char(','));
    const QString rest = hasComma ? date.section(QLatin1Char(','), 1).trimmed() : date.section(QLatin1Char(' '), 1);
    const QStringList formats = hasComma ? QStringList{QStringLiteral("dd MMM yyyy HH:mm:ss 'GMT'"),
                                                       QStringLiteral("dd-MMM-yy HH:mm:ss 'GMT'")}
                                         : QStringList{QStringLiteral("MMM d HH:mm:ss yyyy")};
    for (const QString &format : formats) {
        QDateTime parsed = QLocale::c().toDateTime(rest, format);
        if (!parsed.isValid())
            continue;
        if (parsed.date().year() < 1970) // two-digit years of RFC 850
            parsed = parsed.addYears(100);
        parsed.setTimeSpec(Qt::UTC);
        return parsed;
    }
    return {};
}

QNetworkCookie parseCookie(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(';'));
    QStringList pieces = parts.first().split(QLatin1Char('='));
    const QString name = pieces.takeFirst().trimmed();
    const QString value = pieces.join(QLatin1Char('=')).trimmed();
    checkName(name);
    checkValue(value);
    QNetworkCookie cookie(name.toLatin1(), value.toLatin1());

    for (const QString &rawPart : parts.mid(1)) {
        const QString part = rawPart.trimmed();
        const QString lower = part.toLower();
        if (lower.startsWith(QLatin1String("expires="))) {
            if (const QDateTime expiry = parseHttpDate(part.mid(8).trimmed()); expiry.isValid())
                cookie.setExpirationDate(expiry);
        } else if (lower.startsWith(QLatin1String("path="))) {
            const QString path = part.mid(5).trimmed();
            checkPath(path);
            cookie.setPath(path);
        } else if (lower.startsWith(QLatin1String("domain="))) {
            cookie.setDomain(part.mid(7).trimmed());
        }
    }
    return cookie;
}

void logTraced(const QString &message)
{
    d(message, DebugName::mk, trace());
}

} // namespace

AuthenticatedService::AuthenticatedService(ServicesStarter startServices, QObject *parent)
    : QObject(parent)
    , m_startServices(std::move(startServices))
{
}

void AuthenticatedService::logoutOnUnauthorized(HttpClient &client)
{
    // Not awaited: the refused request still returns at once. A late answer
    // to a request of the ended session leaves the sign-in screens alone.
    connect(&client, &HttpClient::unauthorized, this, [this] {
        if (isAuthenticated())
            logout();
    });
}

QCoro::Task<> AuthenticatedService::init()
{
    StorageService::user().init();
    co_await _restoreUser();
}

void AuthenticatedService::setUser(const QString &text)
{
    logTraced(text);
    setUserValue(User::fromJson(decodeJsonObject(text)));
}

QCoro::Task<HttpResult> AuthenticatedService::signIn(QString email, QString code)
{
    const HttpResult result = co_await HttpUser::authenticate(email, code);
    if (!result.data)
        co_return result;
    setUser(*result.data);
    StorageService::user().detailWrite(*result.data);
    if (m_startServices)
        co_await m_startServices();
    // Not awaited: the root screen stays until the user signs out, and the
    // caller must get its result now.
    if (gi.isRegistered<NavService>())
        NavService::g().toAndRemoveAll();
    co_return result;
}

void AuthenticatedService::setUserValue(std::optional<User> user)
{
    if (m_user == user)
        return;
    m_user = std::move(user);
    Q_EMIT userChanged();
}

QCoro::Task<> AuthenticatedService::logout()
{
    setUserValue(std::nullopt);
    auto &storage = StorageService::user();
    storage.cookieExpiresRemove();
    storage.cookieRemove();
    storage.detailRemove();
    // A session the user has left stays nowhere on disk but where a sign-out
    // that has not reached the server keeps it.
    if (hasHttpClient())
        cookieJar().removeSessionCookies();
    // Not awaited: the sign-in screen stays open until the user signs in again.
    if (gi.isRegistered<NavService>())
        NavService::g().to(QStringLiteral("/loginScreen"));
    co_return;
}

QCoro::Task<> AuthenticatedService::_restoreUser()
{
    auto &storage = StorageService::user();
    const std::optional<QString> expires = storage.cookieExpires();
    if (!expires)
        co_return;
    const QDateTime expiry = QDateTime::fromString(*expires, Qt::ISODateWithMs);
    if (expiry.isValid() && QDateTime::currentDateTime() > expiry) {
        logTraced(QStringLiteral("Session expired"));
        co_await logout();
        co_return;
    }

    const std::optional<QString> cookieText = storage.cookie();
    if (!cookieText)
        co_return;
    const std::optional<QNetworkCookie> cookie = _getCookieFromString(*cookieText);
    if (!cookie) {
        storage.cookieRemove();
        co_return;
    }
    cookieJar().setCookiesFromUrl({*cookie}, httpClient().baseUrl());

    if (const std::optional<QString> detail = storage.detail()) {
        // A damaged record must not stop every later start: sign in again instead.
        try {
            setUser(*detail);
        } catch (const std::exception &error) {
            logTraced(QStringLiteral("Stored user unreadable: ") + QString::fromUtf8(error.what()));
            storage.detailRemove();
        }
    }
}

std::optional<QNetworkCookie> AuthenticatedService::_getCookieFromString(const QString &text)
{
    try {
        return parseCookie(text);
    } catch (const std::invalid_argument &error) {
        // The error names the rule that failed, never the cookie's text.
        logTraced(QStringLiteral("Error parsing cookie: ") + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}
