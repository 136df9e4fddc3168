/*
 * Looks up or creates users by address and keeps their sessions in the database. openSession
 * returns the token itself but stores its hash, so the later calls hash what the client sends and
 * compare that.
 */
#include "account.store.h"

#include "database.h"
#include "secrets.h"
#include "timestamp.h"

#include <QSqlQuery>

AccountStore::AccountStore(const Database &database)
    : m_database(database)
{
}

User AccountStore::userForEmail(const QString &email)
{
    auto query = m_database.run(QStringLiteral("SELECT id, name FROM users WHERE email = ?"), {email});
    if (query.next())
        return {query.value(0).toLongLong(), query.value(1).toString(), email};
    // A first sign-in knows no name yet, so the row is inserted without one and the returned User
    // has an empty name.
    const auto id = m_database.scalar(QStringLiteral("INSERT INTO users (email, created_at) VALUES (?, ?) RETURNING id"),
                                      {email, currentTimestamp()});
    return {id.toLongLong(), QString(), email};
}

QByteArray AccountStore::openSession(qint64 userId, qint64 now)
{
    // 32 bytes become 43 characters that a cookie can carry unescaped. The hash below is taken
    // over this encoded text, not the raw bytes.
    const auto token = Secrets::randomBytes(32).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // Uses the same boundary as userForSession: a session whose expires_at equals now has ended.
    m_database.run(QStringLiteral("DELETE FROM sessions WHERE expires_at <= ?"), {now});
    m_database.run(QStringLiteral("INSERT INTO sessions (token_hash, user_id, expires_at) VALUES (?, ?, ?)"),
                   {Secrets::sha256(token), userId, now + sessionSeconds});
    return token;
}

bool AccountStore::closeSession(const QByteArray &token)
{
    return m_database.run(QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"), {Secrets::sha256(token)})
               .numRowsAffected()
        > 0;
}

std::optional<User> AccountStore::userForSession(const QByteArray &token, qint64 now) const
{
    if (token.isEmpty())
        return std::nullopt;
    auto query = m_database.run(QStringLiteral("SELECT u.id, u.name, u.email FROM sessions s JOIN users u ON u.id = s.user_id"
                                               " WHERE s.token_hash = ? AND s.expires_at > ?"),
                                {Secrets::sha256(token), now});
    if (!query.next())
        return std::nullopt;
    return User{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString()};
}
