#pragma once

#include "records.h"

#include <QByteArray>
#include <QString>

#include <functional>

class AccountStore;
class Database;
class Mailer;

// Sign-in by a four-digit code sent by mail. A code is stored only as a
// salted SHA-256, works once, lives ten minutes and dies after five wrong
// tries; an address gets at most five codes an hour.
class SignInService
{
public:
    using Clock = std::function<qint64()>; // seconds since 1970

    static constexpr qint64 codeSeconds = 10 * 60;
    static constexpr int maxWrongTries = 5;
    static constexpr int maxCodesPerHour = 5;

    struct SignIn
    {
        User user;
        QByteArray sessionToken;
    };

    SignInService(const Database &database, AccountStore &accounts, Mailer &mailer, Clock clock);

    // Trimmed and lower-cased, or HttpError 400 when it is no address.
    static QString normalisedEmail(const QString &email);

    // Replaces any earlier code for the address and mails the new one.
    // HttpError 429 beyond the hourly limit.
    void requestCode(const QString &email);

    // Drops codes past their time and request records past the hour, so
    // the tables hold only what can still matter.
    void deleteExpired();

    // HttpError 400 for a wrong, used or expired code; 429 once the code
    // has had its wrong tries, until a new one is requested.
    SignIn authenticate(const QString &email, const QString &code);

private:
    const Database &m_database;
    AccountStore &m_accounts;
    Mailer &m_mailer;
    Clock m_clock;
};
