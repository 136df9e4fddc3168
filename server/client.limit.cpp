#include "client.limit.h"

ClientLimit::ClientLimit(int count, qint64 seconds)
    : m_count(count), m_seconds(seconds)
{
}

bool ClientLimit::allow(const QHostAddress &client, qint64 now)
{
    // Now and then every client's old events go, so the table cannot grow
    // with clients that came once.
    if (now >= m_nextSweep) {
        forgetBefore(now - m_seconds);
        m_nextSweep = now + m_seconds;
    }
    auto &events = m_events[client];
    events.removeIf([&](qint64 at) { return at <= now - m_seconds; });
    if (events.size() >= m_count)
        return false;
    events.append(now);
    return true;
}

void ClientLimit::forgetBefore(qint64 since)
{
    for (auto it = m_events.begin(); it != m_events.end();) {
        it->removeIf([&](qint64 at) { return at <= since; });
        it = it->isEmpty() ? m_events.erase(it) : std::next(it);
    }
}
