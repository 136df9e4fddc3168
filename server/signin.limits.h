#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>

#include <deque>
#include <functional>

// How many sign-in mails the server sends in an hour: per client address
// and in all. Sign-in needs no session, so without these one client could
// make the server mail any number of addresses. Kept in memory: each
// instance counts its own requests.
class SignInLimits
{
public:
    using Clock = std::function<qint64()>; // seconds since 1970

    struct Policy
    {
        // A school or office behind one address still signs in its people.
        int perClientPerHour = 60;
        int overallPerHour = 1000;
    };

    static constexpr qint64 windowSeconds = 3600;

    SignInLimits(Policy policy, Clock clock);

    // HttpError 429, with the seconds until a slot frees, when a mail for
    // this client would go over either limit.
    void check(const QHostAddress &client);

    // Counts a mail that was sent for this client.
    void record(const QHostAddress &client);

    // Clients sharing an IPv6 /64 are one: a host gets a whole /64. A
    // client whose address cannot be read shares one bucket with all such.
    static QString bucketOf(const QHostAddress &client);

private:
    struct Sent
    {
        qint64 at;
        QString bucket;
    };

    void forgetOld(qint64 now);

    Policy m_policy;
    Clock m_clock;
    std::deque<Sent> m_sent; // oldest first; never longer than the overall limit
    QHash<QString, int> m_perBucket;
};
