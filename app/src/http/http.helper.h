#pragma once

#include "http.response.h"
#include "http.result.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <variant>

// The one way to the server. Stateless: callers make one per request. Every
// request ends in an HttpResult whose data is the body of a 2xx answer.
class HttpHelper
{
public:
    // Already encoded JSON text, or an object the helper encodes.
    using Body = std::variant<QString, QJsonObject>;

    // quiet: the caller reports an unreachable server (RequestOptions::quiet).
    QCoro::Task<HttpResult> get(QString path, bool quiet = false) const;
    QCoro::Task<HttpResult> post(QString path, Body body, bool isAnonymous = false) const;
    QCoro::Task<HttpResult> put(QString path, QString body) const;
    // DELETE ("delete" is reserved in C++).
    QCoro::Task<HttpResult> del(QString path, bool quiet = false) const;

    static RequestOptions _getOptions(bool anonymous);
    // 2xx gives the body; another 4xx the server's reason; 401 signs out;
    // 500 is diagnosed in the log.
    static QCoro::Task<HttpResult> _handleResponse(HttpResponse response);
    // Copies the session cookie ("token…") into the "user" container with an
    // expiry 30 days ahead.
    static void _persistCookies(const HttpResponse &response);
};
