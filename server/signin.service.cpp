/*
 * Runs sign-in by mailed code. requestCode stores a salted hash of a new code and mails the code
 * itself; authenticate checks a typed code against that hash and trades it for a session. Both put
 * the address into one normal form first, which is the key in the tables, and both refuse an
 * address that has used up its wrong tries of the day. Each works in one Transaction, so its
 * checks and writes belong together.
 */
#include "signin.service.h"

#include "account.store.h"
#include "database.h"
#include "http.error.h"
#include "mailer.h"
#include "secrets.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

namespace {

QByteArray codeHash(const QByteArray &salt, const QString &code)
{
    return Secrets::sha256(salt + code.toUtf8());
}

// Carries no waiting time, unlike the other refusals of this status: asking for a new code helps,
// waiting does not.
HttpError tooManyRequests(const QString &reason)
{
    return {HttpError::Status::TooManyRequests, reason};
}

} // namespace

SignInService::SignInService(const Database &database, AccountStore &accounts, Mailer &mailer, Clock clock)
    : m_database(database), m_accounts(accounts), m_mailer(mailer), m_clock(std::move(clock))
{
}

QString SignInService::normalisedEmail(const QString &email)
{
    // One "@", something on both sides, a dot in the domain, nothing that
    // could break a mail header.
    static const QRegularExpression form(QStringLiteral("^[^\\s@<>()\\[\\],;:\"]+@[^\\s@<>()\\[\\],;:\"]+\\.[^\\s@<>()\\[\\],;:\".]+$"));
    const QString address = email.trimmed().toLower();
    if (address.size() > 254 || !form.match(address).hasMatch())
        throw HttpError::badRequest(QStringLiteral("\"email\" is not an e-mail address"));
    return address;
}

void SignInService::requestCode(const QString &email)
{
    const QString address = normalisedEmail(email);
    const qint64 now = m_clock();
    const QString code = Secrets::fourDigitCode();
    const QByteArray salt = Secrets::randomBytes(16);

    Transaction transaction(m_database);
    // No code while none could be used.
    checkWrongTries(address, now);
    // Clearing old requests first lets the count below go without a time condition.
    m_database.run(QStringLiteral("DELETE FROM sign_in_requests WHERE requested_at <= ?"), {now - 3600});
    auto recent = m_database.run(QStringLiteral("SELECT COUNT(*), MIN(requested_at) FROM sign_in_requests WHERE email = ?"),
                                 {address});
    recent.next();
    // The slot frees when the oldest request turns an hour old: asked at 1000 with now at 4500,
    // the wait is 100 seconds.
    if (recent.value(0).toInt() >= maxCodesPerHour)
        throw HttpError(HttpError::Status::TooManyRequests,
                        QStringLiteral("too many codes asked for this address; try again later"),
                        std::max<qint64>(1, recent.value(1).toLongLong() + 3600 - now));
    recent.finish();
    m_database.run(QStringLiteral("INSERT INTO sign_in_requests (email, requested_at) VALUES (?, ?)"), {address, now});
    // An address has one code at most: a new one replaces the old and resets its failed tries. The
    // failures of the day sit in their own table and stay.
    m_database.run(QStringLiteral("INSERT INTO sign_in_codes (email, salt, code_hash, expires_at, failed_tries)"
                                  " VALUES (?, ?, ?, ?, 0) ON CONFLICT (email) DO UPDATE SET"
                                  " salt = excluded.salt, code_hash = excluded.code_hash,"
                                  " expires_at = excluded.expires_at, failed_tries = 0"),
                   {address, salt, codeHash(salt, code), now + codeSeconds});
    // Mail before commit: if the outbox cannot be written, no code is stored.
    m_mailer.send(Mailer::signInMessage(address, code));
    transaction.commit();
}

// Only tidies up. The sign-in checks compare times or clear old rows themselves, so a late run
// does not prolong a code or a limit.
void SignInService::deleteExpired()
{
    const qint64 now = m_clock();
    Transaction transaction(m_database);
    m_database.run(QStringLiteral("DELETE FROM sign_in_codes WHERE expires_at <= ?"), {now});
    m_database.run(QStringLiteral("DELETE FROM sign_in_requests WHERE requested_at <= ?"), {now - 3600});
    m_database.run(QStringLiteral("DELETE FROM sign_in_failures WHERE failed_at <= ?"), {now - wrongTriesSeconds});
    transaction.commit();
}

void SignInService::checkWrongTries(const QString &address, qint64 now) const
{
    // Counts across all codes of the address, so asking for a new code does not bring fresh tries
    // for the day.
    auto failures = m_database.run(QStringLiteral("SELECT COUNT(*), MIN(failed_at) FROM sign_in_failures"
                                                  " WHERE email = ? AND failed_at > ?"),
                                   {address, now - wrongTriesSeconds});
    failures.next();
    // Rows go in only below the limit, under the write lock: the oldest
    // one leaving the day frees a try.
    if (failures.value(0).toInt() >= maxWrongTriesPerDay)
        throw HttpError(HttpError::Status::TooManyRequests,
                        QStringLiteral("too many wrong codes for this address today; try again later"),
                        std::max<qint64>(1, failures.value(1).toLongLong() + wrongTriesSeconds - now));
}

SignInService::SignIn SignInService::authenticate(const QString &email, const QString &code)
{
    const QString address = normalisedEmail(email);
    const qint64 now = m_clock();

    Transaction transaction(m_database);
    // Comes before the code is looked at, so a right code is refused too once the day's limit is
    // reached.
    checkWrongTries(address, now);
    auto query = m_database.run(
        QStringLiteral("SELECT salt, code_hash, expires_at, failed_tries FROM sign_in_codes WHERE email = ?"), {address});
    if (!query.next())
        throw HttpError::badRequest(QStringLiteral("no code was asked for this address, or it was used"));
    const QByteArray salt = query.value(0).toByteArray();
    const QByteArray expected = query.value(1).toByteArray();
    const qint64 expiresAt = query.value(2).toLongLong();
    const int failedTries = query.value(3).toInt();
    // The values are copied out above, so the result can be released before the same table is
    // written.
    query.finish();

    // Tested before the comparison: after too many failures even the right code no longer works.
    if (failedTries >= maxWrongTries)
        throw tooManyRequests(QStringLiteral("too many wrong codes; ask for a new one"));
    if (now >= expiresAt)
        throw HttpError::badRequest(QStringLiteral("the code has expired; ask for a new one"));
    // The typed code is hashed with the stored salt, as the plain code is not in the table.
    if (!Secrets::constantTimeEquals(codeHash(salt, code), expected)) {
        m_database.run(QStringLiteral("UPDATE sign_in_codes SET failed_tries = failed_tries + 1 WHERE email = ?"),
                       {address});
        m_database.run(QStringLiteral("INSERT INTO sign_in_failures (email, failed_at) VALUES (?, ?)"), {address, now});
        // Commits before throwing, since leaving without it would lose both failure records and
        // make wrong tries free.
        transaction.commit();
        throw HttpError::badRequest(QStringLiteral("wrong code"));
    }

    // Makes the code single-use. The deletion commits together with the new session, so a failure
    // while opening the session does not use up the code.
    m_database.run(QStringLiteral("DELETE FROM sign_in_codes WHERE email = ?"), {address});
    SignIn signIn{m_accounts.userForEmail(address), {}};
    signIn.sessionToken = m_accounts.openSession(signIn.user.id, now);
    transaction.commit();
    return signIn;
}
