/*
 * Answers GET requests for the metrics text and the health state on a listener separate from the
 * API's, and gives other paths a 404. The routes are set up in the constructor, so they are in
 * place before listen opens the port.
 */
#include "metrics.server.h"

#include "error.answer.h"
#include "health.h"
#include "listener.h"
#include "metrics.h"
#include "server.log.h"

#include <QHttpServerRequest>
#include <QHttpServerResponse>

MetricsServer::MetricsServer(const ServerMetrics &metrics, Health &health)
{
    // The handlers keep references, so metrics and health must outlive this object. The text is
    // rendered anew for each request.
    m_http.route(QStringLiteral("/metrics"), QHttpServerRequest::Method::Get, [&metrics] {
        return QHttpServerResponse(QByteArrayLiteral("text/plain; version=0.0.4; charset=utf-8"), metrics.exposition());
    });
    m_http.route(QStringLiteral("/health"), QHttpServerRequest::Method::Get, [&health] { return health.answer(); });
    m_http.setMissingHandler([](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        ErrorAnswer::response(ErrorAnswer::Status::NotFound, QStringLiteral("no such endpoint")).write(std::move(responder));
    });
}

quint16 MetricsServer::listen(const QHostAddress &address, quint16 port)
{
    auto listener = std::make_unique<Listener::Tcp>();
    if (!listener->listen(address, port)) {
        qCCritical(lcServer).noquote() << "cannot listen for metrics on" << address.toString() + u':' + QString::number(port)
                                       << "-" << listener->errorString();
        return 0;
    }
    const quint16 bound = listener->serverPort();
    // The HTTP server takes ownership of the listener here; on the failure path above, the
    // unique_ptr still deletes it.
    m_http.bind(listener.release());
    return bound;
}
