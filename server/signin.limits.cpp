/*
 * Counts sign-in mails and code tries in two sliding one-hour windows, grouped by client bucket.
 * For mails, check comes before sending and record after it; countTry does both steps at once for
 * tries.
 */
#include "signin.limits.h"

#include "http.error.h"

#include <algorithm>

SignInLimits::SignInLimits(Policy policy, Clock clock)
    : m_policy(policy), m_clock(std::move(clock))
{
}

QString SignInLimits::bucketOf(const QHostAddress &client)
{
    if (client.isNull())
        return QStringLiteral("unknown");
    bool isIpv4 = false;
    // An IPv4 address mapped into IPv6 converts as well, so both notations share a bucket.
    const quint32 ipv4 = client.toIPv4Address(&isIpv4);
    if (isIpv4)
        return QHostAddress(ipv4).toString();
    Q_IPV6ADDR network = client.toIPv6Address();
    // Clears the host half: 2001:db8::1 and 2001:db8::2 both become "2001:db8::/64".
    std::fill(network.c + 8, network.c + 16, quint8(0));
    return QHostAddress(network).toString() + QStringLiteral("/64");
}

void SignInLimits::Window::forgetOld(qint64 now)
{
    // Events are in time order, so the loop stops at the first recent one; an event at 1000 leaves
    // at 4600. Buckets that reach zero are erased, or the hash would keep every client ever seen.
    while (!m_events.empty() && m_events.front().at <= now - windowSeconds) {
        auto count = m_perBucket.find(m_events.front().bucket);
        if (--*count == 0)
            m_perBucket.erase(count);
        m_events.pop_front();
    }
}

void SignInLimits::Window::add(qint64 now, const QString &bucket)
{
    m_events.push_back({now, bucket});
    ++m_perBucket[bucket];
}

qint64 SignInLimits::Window::waitFor(const QString &bucket, qint64 now) const
{
    const auto oldest = std::find_if(m_events.cbegin(), m_events.cend(), [&](const Event &event) {
        return bucket.isEmpty() || event.bucket == bucket;
    });
    // With the oldest event at 1000 and now at 4000, the wait is 600 seconds.
    return oldest == m_events.cend() ? 1 : std::max<qint64>(1, oldest->at + windowSeconds - now);
}

void SignInLimits::check(const QHostAddress &client)
{
    const qint64 now = m_clock();
    // Neither count nor size looks at ages, so old events must go first.
    m_mails.forgetOld(now);
    const QString bucket = bucketOf(client);
    if (m_mails.count(bucket) >= m_policy.perClientPerHour)
        throw HttpError(HttpError::Status::TooManyRequests,
                        QStringLiteral("too many sign-in codes asked from your network; try again later"),
                        m_mails.waitFor(bucket, now));
    if (m_mails.size() >= m_policy.overallPerHour)
        throw HttpError(HttpError::Status::TooManyRequests,
                        QStringLiteral("the server is sending too many sign-in codes; try again later"),
                        m_mails.waitFor({}, now));
}

void SignInLimits::record(const QHostAddress &client)
{
    m_mails.add(m_clock(), bucketOf(client));
}

void SignInLimits::countTry(const QHostAddress &client)
{
    const qint64 now = m_clock();
    m_tries.forgetOld(now);
    const QString bucket = bucketOf(client);
    if (m_tries.count(bucket) >= m_policy.triesPerClientPerHour)
        throw HttpError(HttpError::Status::TooManyRequests,
                        QStringLiteral("too many sign-in codes tried from your network; try again later"),
                        m_tries.waitFor(bucket, now));
    m_tries.add(now, bucket);
}
