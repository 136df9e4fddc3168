#include "signin.service.h"

#include "account.store.h"
#include "database.h"
#include "http.error.h"
#include "mailer.h"
#include "secrets.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

QByteArray codeHash(const QByteArray &salt, const QString &code)
{
    return Secrets::sha256(salt + code.toUtf8());
}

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
    m_database.run(QStringLiteral("DELETE FROM sign_in_requests WHERE requested_at <= ?"), {now - 3600});
    const int recent = m_database.scalar(QStringLiteral("SELECT COUNT(*) FROM sign_in_requests WHERE email = ?"),
                                         {address}).toInt();
    if (recent >= maxCodesPerHour)
        throw tooManyRequests(QStringLiteral("too many codes asked for this address; try again later"));
    m_database.run(QStringLiteral("INSERT INTO sign_in_requests (email, requested_at) VALUES (?, ?)"), {address, now});
    m_database.run(QStringLiteral("INSERT INTO sign_in_codes (email, salt, code_hash, expires_at, failed_tries)"
                                  " VALUES (?, ?, ?, ?, 0) ON CONFLICT (email) DO UPDATE SET"
                                  " salt = excluded.salt, code_hash = excluded.code_hash,"
                                  " expires_at = excluded.expires_at, failed_tries = 0"),
                   {address, salt, codeHash(salt, code), now + codeSeconds});
    // Mail before commit: if the outbox cannot be written, no code is stored.
    m_mailer.send(Mailer::signInMessage(address, code));
    transaction.commit();
}

void SignInService::deleteExpired()
{
    const qint64 now = m_clock();
    Transaction transaction(m_database);
    m_database.run(QStringLiteral("DELETE FROM sign_in_codes WHERE expires_at <= ?"), {now});
    m_database.run(QStringLiteral("DELETE FROM sign_in_requests WHERE requested_at <= ?"), {now - 3600});
    transaction.commit();
}

SignInService::SignIn SignInService::authenticate(const QString &email, const QString &code)
{
    const QString address = normalisedEmail(email);
    const qint64 now = m_clock();

    Transaction transaction(m_database);
    auto query = m_database.run(
        QStringLiteral("SELECT salt, code_hash, expires_at, failed_tries FROM sign_in_codes WHERE email = ?"), {address});
    if (!query.next())
        throw HttpError::badRequest(QStringLiteral("no code was asked for this address, or it was used"));
    const QByteArray salt = query.value(0).toByteArray();
    const QByteArray expected = query.value(1).toByteArray();
    const qint64 expiresAt = query.value(2).toLongLong();
    const int failedTries = query.value(3).toInt();
    query.finish();

    if (failedTries >= maxWrongTries)
        throw tooManyRequests(QStringLiteral("too many wrong codes; ask for a new one"));
    if (now >= expiresAt)
        throw HttpError::badRequest(QStringLiteral("the code has expired; ask for a new one"));
    if (!Secrets::constantTimeEquals(codeHash(salt, code), expected)) {
        m_database.run(QStringLiteral("UPDATE sign_in_codes SET failed_tries = failed_tries + 1 WHERE email = ?"),
                       {address});
        transaction.commit();
        throw HttpError::badRequest(QStringLiteral("wrong code"));
    }

    m_database.run(QStringLiteral("DELETE FROM sign_in_codes WHERE email = ?"), {address});
    SignIn signIn{m_accounts.userForEmail(address), {}};
    signIn.sessionToken = m_accounts.openSession(signIn.user.id, now);
    transaction.commit();
    return signIn;
}
