#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>

// At most `count` events per client address within `seconds`, kept in this
// instance's memory: it spares mail to many addresses from one client,
// which the per-address limit in the database does not. Behind a proxy it
// needs --trust-proxy to see clients instead of the proxy.
class ClientLimit
{
public:
    ClientLimit(int count, qint64 seconds);

    // Counts the event and says whether it is within the limit; an event
    // over the limit is not counted.
    bool allow(const QHostAddress &client, qint64 now);

private:
    void forgetBefore(qint64 since);

    int m_count;
    qint64 m_seconds;
    QHash<QHostAddress, QList<qint64>> m_events;
    qint64 m_nextSweep = 0;
};
