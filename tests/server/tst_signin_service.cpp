/*
 * Checks the sign-in rules on a real SQLite file, with mail kept in memory and a clock that stands
 * still until a test moves it. A test asks for a code, reads it back from the recorded mail,
 * shifts m_now and signs in; statusOf and retryAfterOf turn a thrown HttpError into a number to
 * compare. init() gives a test an empty database and mail list, but m_now runs on from the test
 * before, so tests reckon from its current value.
 */
#include "account.store.h"
#include "database.h"
#include "http.error.h"
#include "mailer.h"
#include "signin.service.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

class RecordingMailer : public Mailer
{
public:
    void send(const MailMessage &message) override { sent.append(message); }
    QList<MailMessage> sent;
};

class FailingMailer : public Mailer
{
public:
    void send(const MailMessage &) override { throw std::runtime_error("outbox not writable"); }
};

// A call that returns without throwing counts as 200. Exceptions other than HttpError pass through
// to the caller.
int statusOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const HttpError &error) {
        return int(error.status());
    }
    return 200;
}

// The Retry-After of a refusal, 0 when the call went through or gave none.
qint64 retryAfterOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const HttpError &error) {
        return error.retryAfterSeconds();
    }
    return 0;
}

} // namespace

// The rules that depend on time, with the clock in the test's hand.
class SignInServiceTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<AccountStore> m_accounts;
    RecordingMailer m_mailer;
    qint64 m_now = 1'700'000'000;
    std::unique_ptr<SignInService> m_service;

    QString lastCode() const { return m_mailer.sent.last().code; }

    static QString otherCode(const QString &code)
    {
        // One higher, wrapping at 10000 and padded to four digits, so it differs from the right
        // code yet has its form: 0041 gives 0042, 9999 gives 0000.
        return QStringLiteral("%1").arg((code.toInt() + 1) % 10000, 4, 10, QLatin1Char('0'));
    }

    // Asks for a code and tries a wrong one the given number of times.
    void guess(const QString &email, int wrongTries)
    {
        // One code is asked for per call, so a call also uses up one of the address's requests for
        // the hour. A failed QCOMPARE below leaves guess() but not the test that called it.
        m_service->requestCode(email);
        for (int n = 0; n < wrongTries; ++n)
            QCOMPARE(statusOf([&] { m_service->authenticate(email, otherCode(lastCode())); }), 400);
    }

private Q_SLOTS:
    void init()
    {
        m_database.reset();
        QFile::remove(m_dir.filePath("server.sqlite"));
        m_database = std::make_unique<Database>(m_dir.filePath("server.sqlite"));
        m_accounts = std::make_unique<AccountStore>(*m_database);
        m_mailer.sent.clear();
        // The lambda reads m_now whenever it is called, so moving the clock needs no new service.
        m_service = std::make_unique<SignInService>(*m_database, *m_accounts, m_mailer, [this] { return m_now; });
    }

    void cleanup()
    {
        m_service.reset();
        m_accounts.reset();
        m_database.reset();
    }

    void codeLivesTenMinutes_data()
    {
        QTest::addColumn<qint64>("after");
        QTest::addColumn<int>("status");
        // The limit itself is outside: a code is good up to codeSeconds - 1 and refused at exactly
        // codeSeconds.
        QTest::newRow("just before") << SignInService::codeSeconds - 1 << 200;
        QTest::newRow("at ten minutes") << SignInService::codeSeconds << 400;
        // The cast is needed, as QTest checks the type of a value against its column and a plain
        // int is not a qint64.
        QTest::newRow("an hour later") << qint64(3600) << 400;
    }

    void codeLivesTenMinutes()
    {
        QFETCH(qint64, after);
        QFETCH(int, status);
        m_service->requestCode("ann@example.org");
        m_now += after;
        QCOMPARE(statusOf([&] { m_service->authenticate("ann@example.org", lastCode()); }), status);
    }

    void hourlyLimitSlides()
    {
        // Requests at 0, 60, 120, 180 and 240 seconds leave the clock at 300, so the first has
        // 3600 - 300 = 3300 seconds to go. The literal 5 below has to follow maxCodesPerHour if
        // that changes.
        for (int request = 0; request < SignInService::maxCodesPerHour; ++request) {
            m_service->requestCode("ann@example.org");
            m_now += 60;
        }
        QCOMPARE(statusOf([&] { m_service->requestCode("ann@example.org"); }), 429);
        QCOMPARE(retryAfterOf([&] { m_service->requestCode("ann@example.org"); }), 3600 - 5 * 60);
        // An hour after the first request, one slot is free again, and only one.
        m_now += 3600 - 5 * 60 + 1;
        // Now 3601 seconds after the first request; the second is 3541 old and still counts. The
        // two refusals at 300 must not count, or this request would be refused as well.
        QCOMPARE(statusOf([&] { m_service->requestCode("ann@example.org"); }), 200);
        QCOMPARE(statusOf([&] { m_service->requestCode("ann@example.org"); }), 429);
        QCOMPARE(m_mailer.sent.size(), SignInService::maxCodesPerHour + 1);
    }

    // A guesser who asks for new codes gets no new tries: ten wrong codes
    // in a day shut the address, until the first of them is a day old.
    void wrongCodesCountAcrossNewCodes()
    {
        const qint64 start = m_now;
        guess("ann@example.org", SignInService::maxWrongTries);
        m_now += 60;
        guess("ann@example.org", SignInService::maxWrongTries);
        const QString code = lastCode();

        const auto signIn = [&] { m_service->authenticate("ann@example.org", code); };
        const auto askCode = [&] { m_service->requestCode("ann@example.org"); };
        // The code is the right one, so 429 rather than 200 or 400 shows that the address itself
        // is shut.
        QCOMPARE(statusOf(signIn), 429);
        QCOMPARE(retryAfterOf(signIn), SignInService::wrongTriesSeconds - 60);
        QCOMPARE(statusOf(askCode), 429);
        QCOMPARE(retryAfterOf(askCode), SignInService::wrongTriesSeconds - 60);
        QCOMPARE(m_mailer.sent.size(), 2);
        QCOMPARE(statusOf([&] { m_service->requestCode("bob@example.org"); }), 200);

        m_now = start + SignInService::wrongTriesSeconds - 1;
        QCOMPARE(retryAfterOf(askCode), 1);
        // The tries made at start reach the full age and drop out; those of a minute later still
        // count but are below the ten.
        m_now += 1;
        QCOMPARE(statusOf(askCode), 200);
        QCOMPARE(statusOf([&] { m_service->authenticate("ann@example.org", lastCode()); }), 200);
    }

    // The owner signing in does not give a guesser new tries either.
    void rightCodeLeavesWrongTriesCounted()
    {
        guess("ann@example.org", 5);
        m_service->requestCode("ann@example.org");
        QCOMPARE(statusOf([&] { m_service->authenticate("ann@example.org", lastCode()); }), 200);
        // 5 + 4 + 1 makes ten over three codes. Had the sign-in cleared the first five, the last
        // code would still work. The test makes four requests, within the hourly limit.
        guess("ann@example.org", 4);
        guess("ann@example.org", 1);
        // This code had one wrong try only: the address's ten shut it.
        QCOMPARE(statusOf([&] { m_service->authenticate("ann@example.org", lastCode()); }), 429);
    }

    void codeIsStoredOnlyAsSaltedHash()
    {
        m_service->requestCode("ann@example.org");
        m_service->requestCode("bob@example.org");
        auto rows = m_database->run("SELECT salt, code_hash FROM sign_in_codes");
        while (rows.next()) {
            QCOMPARE(rows.value(0).toByteArray().size(), 16);
            QCOMPARE(rows.value(1).toByteArray().size(), 32);
        }
        // Two distinct salts also prove that both rows exist; the loop above would pass on an
        // empty table.
        QCOMPARE(m_database->scalar("SELECT COUNT(DISTINCT salt) FROM sign_in_codes").toInt(), 2);
    }

    void failedMailStoresNoCode()
    {
        FailingMailer failing;
        SignInService service(*m_database, *m_accounts, failing, [this] { return m_now; });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, service.requestCode("ann@example.org"));
        // Neither table keeps a row, so a request whose mail failed leaves no code behind and
        // takes no slot of the hour.
        QCOMPARE(m_database->scalar("SELECT COUNT(*) FROM sign_in_codes").toInt(), 0);
        QCOMPARE(m_database->scalar("SELECT COUNT(*) FROM sign_in_requests").toInt(), 0);
    }

    void sessionsLastThirtyDays()
    {
        m_service->requestCode("ann@example.org");
        const auto signIn = m_service->authenticate("ann@example.org", lastCode());
        QVERIFY(m_accounts->userForSession(signIn.sessionToken, m_now + AccountStore::sessionSeconds - 1));
        QVERIFY(!m_accounts->userForSession(signIn.sessionToken, m_now + AccountStore::sessionSeconds));
    }

    void cleanUpDropsOnlyWhatIsPast()
    {
        const auto rows = [this](const char *table) {
            return m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
        };
        m_service->requestCode("old@example.org");
        m_now += SignInService::codeSeconds;
        m_service->requestCode("new@example.org");
        m_service->deleteExpired();
        // The old code is exactly codeSeconds old and goes, but its request stays, being less than
        // an hour old.
        QCOMPARE(rows("sign_in_codes"), 1);
        QCOMPARE(rows("sign_in_requests"), 2);
        QCOMPARE(statusOf([&] { m_service->authenticate("new@example.org", lastCode()); }), 200);

        m_now += 3600;
        m_service->requestCode("later@example.org");
        m_now += SignInService::codeSeconds;
        m_service->deleteExpired();
        QCOMPARE(rows("sign_in_codes"), 0);
        QCOMPARE(rows("sign_in_requests"), 1); // still counts for its address's hour

        // Wrong codes count for their address a whole day.
        const qint64 guessedAt = m_now;
        guess("guessed@example.org", 2);
        m_now = guessedAt + SignInService::wrongTriesSeconds - 1;
        m_service->deleteExpired();
        QCOMPARE(rows("sign_in_failures"), 2);
        m_now += 1;
        m_service->deleteExpired();
        QCOMPARE(rows("sign_in_failures"), 0);
    }

    void codesAreFourDigitsAndVary()
    {
        QSet<QString> codes;
        for (int i = 0; i < 5; ++i) {
            m_service->requestCode(QString("user%1@example.org").arg(i));
            QVERIFY(QRegularExpression("^\\d{4}$").match(lastCode()).hasMatch());
            codes.insert(lastCode());
        }
        // Codes may repeat by chance, so the test asks only that the five are not all alike.
        QVERIFY(codes.size() > 1);
    }
};

QTEST_GUILESS_MAIN(SignInServiceTest)
#include "tst_signin_service.moc"
