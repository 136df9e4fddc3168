#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>

#include <deque>
#include <functional>

// How many sign-in mails the server sends in an hour, per client address
// and in all, and how many codes one client address may try in an hour.
// Sign-in needs no session, so without these one client could make the
// server mail any number of addresses, or try codes for many addresses at
// once. Kept in memory: each instance counts its own requests (the wrong
// codes per address are counted in the database, by SignInService).
class SignInLimits
{
public:
    using Clock = std::function<qint64()>; // seconds since 1970

    struct Policy
    {
        // A school or office behind one address still signs in its people.
        int perClientPerHour = 60;
        int overallPerHour = 1000;
        // Codes typed, right or wrong: a person needs one or two, a
        // guesser spreading over addresses far more.
        int triesPerClientPerHour = 30;
    };

    static constexpr qint64 windowSeconds = 3600;

    SignInLimits(Policy policy, Clock clock);

    // HttpError 429, with the seconds until a slot frees, when a mail for
    // this client would go over either limit.
    void check(const QHostAddress &client);

    // Counts a mail that was sent for this client.
    void record(const QHostAddress &client);

    // Counts a code tried by this client, or throws HttpError 429 with the
    // seconds until a slot frees once it has had its tries of the hour; a
    // refused try is not counted.
    void countTry(const QHostAddress &client);

    // Clients sharing an IPv6 /64 are one: a host gets a whole /64. A
    // client whose address cannot be read shares one bucket with all such.
    static QString bucketOf(const QHostAddress &client);

private:
    // What happened in the last hour, oldest first, and how much of it per
    // client bucket.
    class Window
    {
    public:
        void forgetOld(qint64 now);
        void add(qint64 now, const QString &bucket);
        int size() const { return int(m_events.size()); }
        int count(const QString &bucket) const { return m_perBucket.value(bucket); }
        // Seconds until the oldest event of the bucket, or of all with an
        // empty bucket, leaves the hour.
        qint64 waitFor(const QString &bucket, qint64 now) const;

    private:
        struct Event
        {
            qint64 at;
            QString bucket;
        };
        std::deque<Event> m_events;
        QHash<QString, int> m_perBucket;
    };

    Policy m_policy;
    Clock m_clock;
    Window m_mails; // never longer than the overall limit
    Window m_tries; // one entry per try of the hour
};
