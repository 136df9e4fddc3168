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
    const quint32 ipv4 = client.toIPv4Address(&isIpv4);
    if (isIpv4)
        return QHostAddress(ipv4).toString();
    Q_IPV6ADDR network = client.toIPv6Address();
    std::fill(network.c + 8, network.c + 16, quint8(0));
    return QHostAddress(network).toString() + QStringLiteral("/64");
}

void SignInLimits::forgetOld(qint64 now)
{
    while (!m_sent.empty() && m_sent.front().at <= now - windowSeconds) {
        auto count = m_perBucket.find(m_sent.front().bucket);
        if (--*count == 0)
            m_perBucket.erase(count);
        m_sent.pop_front();
    }
}

void SignInLimits::check(const QHostAddress &client)
{
    const qint64 now = m_clock();
    forgetOld(now);
    const QString bucket = bucketOf(client);
    const auto waitFor = [&](auto matches) {
        const auto oldest = std::find_if(m_sent.cbegin(), m_sent.cend(), matches);
        return std::max<qint64>(1, oldest->at + windowSeconds - now);
    };
    if (m_perBucket.value(bucket) >= m_policy.perClientPerHour)
        throw HttpError(HttpError::Status::TooManyRequests,
                        QStringLiteral("too many sign-in codes asked from your network; try again later"),
                        waitFor([&](const Sent &sent) { return sent.bucket == bucket; }));
    if (qsizetype(m_sent.size()) >= m_policy.overallPerHour)
        throw HttpError(HttpError::Status::TooManyRequests,
                        QStringLiteral("the server is sending too many sign-in codes; try again later"),
                        waitFor([](const Sent &) { return true; }));
}

void SignInLimits::record(const QHostAddress &client)
{
    const QString bucket = bucketOf(client);
    m_sent.push_back({m_clock(), bucket});
    ++m_perBucket[bucket];
}
