/*
 * Keeps network cookies in memory through Qt's jar and mirrors them to a text file. The
 * constructor prepares the folder and loads the file; after that each successful insert, update or
 * delete rewrites the whole file through save(). Session cookies are told apart by name alone,
 * which lets them be listed for a URL or removed together.
 */
#include "cookie.jar.h"

#include "globals/dev.global.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkCookie>
#include <QSaveFile>

namespace {

constexpr auto ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto ownerOnlyFolder = ownerOnlyFile | QFileDevice::ExeOwner;

bool isSession(const QNetworkCookie &cookie)
{
    // A case-sensitive prefix test: "token" and "tokenX" match, "Token" does not.
    return cookie.name().startsWith("token");
}

bool hasExpired(const QNetworkCookie &cookie, const QDateTime &now)
{
    // isSessionCookie() is Qt's term for a cookie without an expiry date, not the test above; such
    // a cookie never expires here.
    return !cookie.isSessionCookie() && cookie.expirationDate() <= now;
}

} // namespace

PersistentCookieJar::PersistentCookieJar(QString directory, QObject *parent)
    : QNetworkCookieJar(parent)
    , m_directory(std::move(directory))
{
    if (!QDir().mkpath(m_directory))
        d(QStringLiteral("cookie jar: cannot create %1").arg(m_directory), DebugName::http);
    // Set on each construction, so a folder that already existed gets the same permissions.
    QFile::setPermissions(m_directory, ownerOnlyFolder);
    load();
}

QString PersistentCookieJar::filePath() const
{
    return m_directory + QStringLiteral("/cookies.txt");
}

QList<QNetworkCookie> PersistentCookieJar::sessionCookies(const QUrl &url) const
{
    QList<QNetworkCookie> sessions = cookiesForUrl(url);
    sessions.removeIf([](const QNetworkCookie &cookie) { return !isSession(cookie); });
    return sessions;
}

void PersistentCookieJar::removeSessionCookies()
{
    QList<QNetworkCookie> kept = allCookies();
    // removeIf() returns how many were removed; with none the file need not be rewritten.
    if (kept.removeIf(isSession) == 0)
        return;
    setAllCookies(kept);
    save();
}

bool PersistentCookieJar::insertCookie(const QNetworkCookie &cookie)
{
    const bool inserted = QNetworkCookieJar::insertCookie(cookie);
    if (inserted)
        save();
    return inserted;
}

bool PersistentCookieJar::updateCookie(const QNetworkCookie &cookie)
{
    const bool updated = QNetworkCookieJar::updateCookie(cookie);
    if (updated)
        save();
    return updated;
}

bool PersistentCookieJar::deleteCookie(const QNetworkCookie &cookie)
{
    const bool deleted = QNetworkCookieJar::deleteCookie(cookie);
    if (deleted)
        save();
    return deleted;
}

// One cookie per line in its full Set-Cookie form. Lines that do not parse
// are skipped, so a damaged file costs at most those cookies.
void PersistentCookieJar::load()
{
    QFile file(filePath());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        d(QStringLiteral("cookie jar: cannot read %1: %2").arg(file.fileName(), file.errorString()),
          DebugName::http);
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QNetworkCookie> cookies;
    for (const QByteArray &line : file.readAll().split('\n')) {
        for (const QNetworkCookie &cookie : QNetworkCookie::parseCookies(line)) {
            // A cookie without a domain cannot be matched to a server, so it is not taken in.
            if (!cookie.domain().isEmpty() && !hasExpired(cookie, now))
                cookies.append(cookie);
        }
    }
    // Sets the list directly instead of going through insertCookie(), which would rewrite the file
    // for each cookie being loaded.
    setAllCookies(cookies);
}

void PersistentCookieJar::save()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray bytes;
    QList<QNetworkCookie> kept;
    for (const QNetworkCookie &cookie : allCookies()) {
        if (hasExpired(cookie, now))
            continue;
        kept.append(cookie);
        bytes += cookie.toRawForm(QNetworkCookie::Full) + '\n';
    }
    // Puts the filtered list back so that memory and file agree; this does not call the overrides,
    // so save() does not start itself again.
    setAllCookies(kept);

    // The steps below are joined with &&: after a failure the rest are skipped, commit() included,
    // and the older file stays in place.
    QSaveFile file(filePath());
    // The temporary file is made owner-only before anything is written to it.
    const bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(ownerOnlyFile)
        && file.write(bytes) == bytes.size() && file.commit();
    if (!written)
        d(QStringLiteral("cookie jar: cannot write %1: %2").arg(filePath(), file.errorString()),
          DebugName::http);
}
