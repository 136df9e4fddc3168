#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <utility>

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Per-request options. `anonymous` only marks the request for the log
// ("anon" or "withCredentials"); the cookie jar serves both kinds alike.
struct RequestOptions
{
    bool anonymous = false;
    // The caller tells the user itself when the server cannot be reached:
    // no app-wide alert.
    bool quiet = false;
    HttpHeaders headers;
    // A session other than the cookie jar's ("name=value"), sent instead of
    // the jar's cookies; cookies the answer sets are not kept. Never logged.
    std::optional<QByteArray> session;
    // A server other than the client's; requests to it leave the client's
    // reachability and signals alone.
    std::optional<QUrl> baseUrl;

    void setHeader(const QByteArray &name, const QByteArray &value);
    // Readable form for logs; request headers never hold the cookie here,
    // the network layer adds it after this point.
    QString text() const;
};

bool isAnonymous(const RequestOptions &options);

// A response as the client hands it on: every status is a normal response;
// a transport failure becomes status 499 without body or headers.
struct HttpResponse
{
    std::optional<int> statusCode;
    std::optional<QString> body;
    HttpHeaders headers; // one entry per header line, in order
    RequestOptions options;

    // The values of every header with this name (case-insensitive), in order.
    QStringList headerValues(const QByteArray &name) const;

    // kardia-server marks the refusals it decides itself with this header;
    // a 4xx without it (a proxy's page, a wrong address) says nothing about
    // the request.
    static constexpr const char *refusalHeader = "Kardia-Refusal";
    bool isServerRefusal() const;
    // The reason a refusal gives: the member "error" of a JSON body, or the
    // body as text.
    QString reason() const;
};

// Headers as text for logs, with cookie values left out.
QString headersForLog(const HttpHeaders &headers);
