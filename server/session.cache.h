#pragma once

#include "records.h"

#include <QByteArray>
#include <QHash>

#include <functional>
#include <optional>

// Sessions met recently, so that most requests skip the database. An entry
// lives for `lifetime` milliseconds at most: that bounds how long a session
// that another instance closed still opens doors here. Closing a session on
// this instance forgets it at once. Only open sessions are kept, so a new
// session from another instance works at its first request.
class SessionCache
{
public:
    using Clock = std::function<qint64()>; // monotonic milliseconds

    static constexpr qint64 defaultLifetime = 800;
    static constexpr qsizetype maxEntries = 100000;

    explicit SessionCache(qint64 lifetime = defaultLifetime, Clock clock = {});

    std::optional<User> find(const QByteArray &token);
    void keep(const QByteArray &token, const User &user);
    void forget(const QByteArray &token);
    // Every session of the user: the account is gone.
    void forgetUser(qint64 userId);

private:
    struct Entry
    {
        User user;
        qint64 until;
    };

    qint64 m_lifetime;
    Clock m_clock;
    QHash<QByteArray, Entry> m_entries;
};
