#pragma once

#include "records.h"

#include <QByteArray>

#include <optional>

class Database;

// Users and their sessions. A session token is 256 random bits; only its
// SHA-256 is stored, so a copy of the database opens no session.
class AccountStore
{
public:
    static constexpr qint64 sessionSeconds = 30 * 24 * 60 * 60;

    explicit AccountStore(const Database &database);

    // The account of a normalised address, created at its first sign-in.
    // Runs inside the caller's Transaction.
    User userForEmail(const QString &email);

    // Stores a new session for the user and returns its token.
    QByteArray openSession(qint64 userId, qint64 now);

    std::optional<User> userForSession(const QByteArray &token, qint64 now) const;

    // Ends the session; false when there was none.
    bool closeSession(const QByteArray &token);

private:
    const Database &m_database;
};
