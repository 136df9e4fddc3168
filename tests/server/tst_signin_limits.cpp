#include "http.error.h"
#include "signin.limits.h"

#include <QtTest>

namespace {

// The status a check answers, and its Retry-After when refused.
QPair<int, qint64> checkOf(SignInLimits &limits, const QHostAddress &client)
{
    try {
        limits.check(client);
    } catch (const HttpError &error) {
        return {int(error.status()), error.retryAfterSeconds()};
    }
    return {200, 0};
}

} // namespace

// The hourly sign-in mail limits, with the clock in the test's hand.
class SignInLimitsTest : public QObject
{
    Q_OBJECT

private:
    qint64 m_now = 1'700'000'000;

    SignInLimits limits(int perClient, int overall, int triesPerClient = 30)
    {
        return SignInLimits({perClient, overall, triesPerClient}, [this] { return m_now; });
    }

    // The status of one code tried by the client, and its Retry-After when refused.
    static QPair<int, qint64> tryFrom(SignInLimits &limits, const QHostAddress &client)
    {
        try {
            limits.countTry(client);
        } catch (const HttpError &error) {
            return {int(error.status()), error.retryAfterSeconds()};
        }
        return {200, 0};
    }

    // Checks and records one mail for the client, as the server does.
    static int send(SignInLimits &limits, const QHostAddress &client)
    {
        const auto [status, retryAfter] = checkOf(limits, client);
        if (status == 200)
            limits.record(client);
        return status;
    }

private Q_SLOTS:
    void perClientLimitSlides()
    {
        auto limited = limits(3, 100);
        const QHostAddress ann("192.0.2.1");
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(send(limited, ann), 200);
            m_now += 60;
        }
        const auto [status, retryAfter] = checkOf(limited, ann);
        QCOMPARE(status, 429);
        QCOMPARE(retryAfter, SignInLimits::windowSeconds - 3 * 60);
        QCOMPARE(send(limited, QHostAddress("192.0.2.2")), 200);
        // An hour after the first mail one slot is free again, and only one.
        m_now += retryAfter;
        QCOMPARE(send(limited, ann), 200);
        QCOMPARE(send(limited, ann), 429);
    }

    void overallLimitCoversEveryClient()
    {
        auto limited = limits(10, 3);
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(send(limited, QHostAddress(QStringLiteral("198.51.100.%1").arg(i))), 200);
        QCOMPARE(send(limited, QHostAddress("198.51.100.9")), 429);
        m_now += SignInLimits::windowSeconds;
        QCOMPARE(send(limited, QHostAddress("198.51.100.9")), 200);
    }

    // Every code tried counts, right or wrong; refused ones do not.
    void triesPerClientSlide()
    {
        auto limited = limits(100, 100, 3);
        const QHostAddress ann("192.0.2.1");
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(tryFrom(limited, ann).first, 200);
            m_now += 60;
        }
        for (int i = 0; i < 2; ++i)
            QCOMPARE(tryFrom(limited, ann), (QPair<int, qint64>(429, SignInLimits::windowSeconds - 3 * 60)));
        QCOMPARE(tryFrom(limited, QHostAddress("192.0.2.2")).first, 200);
        QCOMPARE(tryFrom(limited, QHostAddress("2001:db8::1")).first, 200);
        // Mails are counted apart from tries.
        QCOMPARE(send(limited, ann), 200);

        m_now += SignInLimits::windowSeconds - 3 * 60;
        QCOMPARE(tryFrom(limited, ann).first, 200);
        QCOMPARE(tryFrom(limited, ann).first, 429);
    }

    void clientsAreBucketed_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("shared");
        QTest::newRow("two IPv4 addresses") << "192.0.2.1" << "192.0.2.2" << false;
        QTest::newRow("IPv4 and its mapped IPv6 form") << "192.0.2.1" << "::ffff:192.0.2.1" << true;
        QTest::newRow("one IPv6 /64") << "2001:db8:1:2::1" << "2001:db8:1:2:ffff::9" << true;
        QTest::newRow("two IPv6 /64s") << "2001:db8:1:2::1" << "2001:db8:1:3::1" << false;
        // An address that cannot be read is never unlimited: all such share one bucket.
        QTest::newRow("unreadable addresses") << "" << "" << true;
        QTest::newRow("unreadable and a real one") << "" << "192.0.2.1" << false;
    }

    void clientsAreBucketed()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, shared);
        auto limited = limits(1, 100);
        QCOMPARE(send(limited, QHostAddress(first)), 200);
        QCOMPARE(send(limited, QHostAddress(second)), shared ? 429 : 200);
    }
};

QTEST_GUILESS_MAIN(SignInLimitsTest)
#include "tst_signin_limits.moc"
