#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <optional>

class QHttpServerRequest;

// Who a request really comes from when a TLS proxy stands in front of the
// server. Only the one proxy given with --trust-proxy may say so, through
// X-Forwarded-For (the client's address; the last one listed, which that
// proxy added) and X-Forwarded-Proto ("https" or "http"). The same headers
// from any other peer, or malformed ones from the proxy, are ignored; each
// of those two cases is logged the first time only, so a client cannot
// fill the log.
class ProxyTrust
{
public:
    struct Client
    {
        QHostAddress address;
        bool https = false;
    };

    ProxyTrust() = default; // trusts no one
    explicit ProxyTrust(const QHostAddress &proxy);

    // tls: the connection itself is TLS.
    Client client(const QHttpServerRequest &request, bool tls);
    Client client(const QHostAddress &peer, const QByteArray &forwardedFor, const QByteArray &forwardedProto, bool tls);

private:
    std::optional<QHostAddress> m_proxy;
    bool m_untrustedLogged = false;
    bool m_malformedLogged = false;
};
