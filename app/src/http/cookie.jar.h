#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QString>
#include <QUrl>

// A cookie jar kept in one owner-only file in its own owner-only folder.
// Cookies without an expiry are kept across runs too; expired ones are
// dropped when the jar loads and whenever it saves.
class PersistentCookieJar : public QNetworkCookieJar
{
public:
    explicit PersistentCookieJar(QString directory, QObject *parent = nullptr);

    QString filePath() const;

    // The session cookies (named "token…") the jar sends to `url`.
    QList<QNetworkCookie> sessionCookies(const QUrl &url) const;
    // Forgets every session cookie, of any server, and saves at once.
    void removeSessionCookies();

    bool insertCookie(const QNetworkCookie &cookie) override;
    bool updateCookie(const QNetworkCookie &cookie) override;
    bool deleteCookie(const QNetworkCookie &cookie) override;

private:
    void load();
    void save();

    QString m_directory;
};
