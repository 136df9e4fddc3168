/*
 * Remembers the user behind a session token for a fixed time after keep. Expired entries go when
 * find meets them or when keep finds the cache full.
 */
#include "session.cache.h"

#include "monotonic.clock.h"

SessionCache::SessionCache(qint64 lifetime, Clock clock)
    : m_lifetime(lifetime), m_clock(clock ? std::move(clock) : Clock(&monotonicMilliseconds))
{
}

std::optional<User> SessionCache::find(const QByteArray &token)
{
    const auto found = m_entries.constFind(token);
    if (found == m_entries.cend())
        return std::nullopt;
    // A hit does not renew the entry: with a lifetime of 800, one kept at 1000 is gone from 1800
    // on.
    if (found->until <= m_clock()) {
        m_entries.erase(found);
        return std::nullopt;
    }
    return found->user;
}

void SessionCache::keep(const QByteArray &token, const User &user)
{
    const qint64 now = m_clock();
    // The sweep visits every entry, so it waits until the cache is full.
    if (m_entries.size() >= maxEntries) {
        m_entries.removeIf([now](const auto &entry) { return entry.value().until <= now; });
        // Still full: many sessions within one lifetime; start afresh.
        if (m_entries.size() >= maxEntries)
            m_entries.clear();
    }
    m_entries.insert(token, {user, now + m_lifetime});
}

void SessionCache::forget(const QByteArray &token)
{
    m_entries.remove(token);
}

void SessionCache::forgetUser(qint64 userId)
{
    m_entries.removeIf([userId](const auto &entry) { return entry.value().user.id == userId; });
}
