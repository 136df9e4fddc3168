/*
 * Works out a request's client address and whether it came over HTTPS. It starts from what the
 * connection itself shows and lets the forwarded headers replace that only when the peer is the
 * configured proxy. Each header is parsed and applied on its own, so a malformed one leaves the
 * other in effect. Two flags kept in the object limit the warnings.
 */
#include "proxy.trust.h"

#include "server.log.h"

#include <QHttpServerRequest>

namespace {

// The last entry of a comma-separated list: the one the nearest proxy added.
QByteArray lastEntry(const QByteArray &header)
{
    // Without a comma lastIndexOf gives -1, so mid starts at 0 and takes the whole header; "a, b"
    // gives "b".
    return header.mid(header.lastIndexOf(',') + 1).trimmed();
}

std::optional<QHostAddress> forwardedAddress(const QByteArray &header)
{
    // Brackets around an IPv6 address are taken off before parsing: "[::1]" becomes "::1". An
    // entry with a port after it does not parse and gives none.
    QByteArray text = lastEntry(header);
    if (text.startsWith('[') && text.endsWith(']'))
        text = text.mid(1, text.size() - 2);
    QHostAddress address;
    if (text.isEmpty() || !address.setAddress(QString::fromLatin1(text)))
        return std::nullopt;
    return address;
}

std::optional<bool> forwardedHttps(const QByteArray &header)
{
    const QByteArray proto = lastEntry(header).toLower();
    if (proto == "https")
        return true;
    if (proto == "http")
        return false;
    return std::nullopt;
}

} // namespace

ProxyTrust::ProxyTrust(const QHostAddress &proxy)
    : m_proxy(proxy)
{
}

ProxyTrust::Client ProxyTrust::client(const QHttpServerRequest &request, bool tls)
{
    return client(request.remoteAddress(), request.value(QByteArrayLiteral("x-forwarded-for")),
                  request.value(QByteArrayLiteral("x-forwarded-proto")), tls);
}

ProxyTrust::Client ProxyTrust::client(const QHostAddress &peer, const QByteArray &forwardedFor,
                                      const QByteArray &forwardedProto, bool tls)
{
    Client client{peer, tls};
    // Null means the header is absent. One that is present but empty goes on and counts as
    // malformed.
    if (forwardedFor.isNull() && forwardedProto.isNull())
        return client;
    // A dual-stack socket shows an IPv4 peer as ::ffff:a.b.c.d.
    if (!m_proxy || !peer.isEqual(*m_proxy, QHostAddress::TolerantConversion)) {
        // exchange sets the flag and returns its old value, so the test and the marking are one
        // step.
        if (!std::exchange(m_untrustedLogged, true))
            qCWarning(lcServer).noquote() << "ignored X-Forwarded-* headers from" << peer.toString()
                                          << "which is not the trusted proxy (logged once)";
        return client;
    }
    // An absent header falls back to the connection's own value, so only one that is present and
    // unreadable leaves an empty optional.
    const auto address = forwardedFor.isNull() ? std::optional(peer) : forwardedAddress(forwardedFor);
    const auto https = forwardedProto.isNull() ? std::optional(tls) : forwardedHttps(forwardedProto);
    if ((!address || !https) && !std::exchange(m_malformedLogged, true))
        qCWarning(lcServer).noquote() << "ignored a malformed X-Forwarded-For or X-Forwarded-Proto from the trusted proxy"
                                      << "(logged once)";
    if (address)
        client.address = *address;
    // The header can raise the result to HTTPS but not lower it: with tls true, "http" still gives
    // true.
    if (https)
        client.https = tls || *https;
    return client;
}
