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
//
// Wrong codes also count per address, whatever code they were meant for:
// once an address has had ten in the last 24 hours, its sign-in and its
// requests for codes answer 429 until the oldest of those ten is a day old
// (Retry-After says when); then one more try is free, and so on. A new code
// does not clear them, and neither does a right one: the bound of ten
// guesses in 10,000 a day holds whatever anyone does, and the owner's own
// slips lapse within the day. Someone who spends an address's ten tries
// keeps its owner out for up to a day, but cannot get in. The tries live in
// the database, so instances on one database share them and a restart keeps
// them.
class SignInService
{
public:
    using Clock = std::function<qint64()>; // seconds since 1970

    static constexpr qint64 codeSeconds = 10 * 60;
    static constexpr int maxWrongTries = 5;
    static constexpr int maxCodesPerHour = 5;
    static constexpr int maxWrongTriesPerDay = 10;
    static constexpr qint64 wrongTriesSeconds = 24 * 3600;

    struct SignIn
    {
        User user;
        QByteArray sessionToken;
    };

    SignInService(const Database &database, AccountStore &accounts, Mailer &mailer, Clock clock);

    // Trimmed and lower-cased, or HttpError 400 when it is no address.
    static QString normalisedEmail(const QString &email);

    // Replaces any earlier code for the address and mails the new one.
    // HttpError 429 beyond the hourly limit, or while the address has had
    // its wrong tries of the day (with Retry-After).
    void requestCode(const QString &email);

    // Drops codes past their time, request records past the hour and wrong
    // tries past the day, so the tables hold only what can still matter.
    void deleteExpired();

    // HttpError 400 for a wrong, used or expired code; 429 once the code
    // has had its wrong tries, until a new one is requested, and while the
    // address has had its wrong tries of the day (with Retry-After).
    SignIn authenticate(const QString &email, const QString &code);

private:
    // HttpError 429 while the address has had its wrong tries of the day.
    // Inside the caller's transaction, so instances count one by one.
    void checkWrongTries(const QString &address, qint64 now) const;

    const Database &m_database;
    AccountStore &m_accounts;
    Mailer &m_mailer;
    Clock m_clock;
};
