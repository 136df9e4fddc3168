#pragma once

#include <QHostAddress>
#include <QHttpServer>

class Health;
class ServerMetrics;

// "/metrics" (and "/health") on an address of its own, so the figures are
// never public by accident: the API's address does not serve them.
class MetricsServer
{
public:
    MetricsServer(const ServerMetrics &metrics, Health &health);

    // Returns the port, 0 on failure (logged).
    quint16 listen(const QHostAddress &address, quint16 port);

private:
    QHttpServer m_http;
};
