#pragma once

#include "http.response.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <stdexcept>

class PersistentCookieJar;

// A request the client could not even start (for example an invalid URL).
class HttpClientError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The one HTTP client of the process. Every status is a normal response;
// transport failures are logged and come back as status 499 without body or
// headers; a server out of reach is also signalled, for the UI to tell the
// user. Redirects are not followed; bodies stay undecoded text; connections
// are kept open.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    using milliseconds = std::chrono::milliseconds;

    HttpClient(QUrl baseUrl, PersistentCookieJar *jar);

    QUrl baseUrl() const { return m_baseUrl; }
    PersistentCookieJar &jar() const { return *m_jar; }
    // Tests point the client at their own servers.
    void setBaseUrl(const QUrl &baseUrl) { m_baseUrl = baseUrl; }

    // The connect time-out runs until the request is on the wire; the
    // receive time-out from then (the request or its whole body sent) until
    // the response head arrives.
    void setTimeouts(milliseconds connect, milliseconds receive);

    // The last request that ended reached the server (it answered), or none
    // has ended yet: a failed request can tell "no connection" from a refusal.
    bool reachable() const { return m_reachable; }

    // `path` has no leading "/"; the request URL is the base URL followed by it.
    QCoro::Task<HttpResponse> send(QByteArray method, QString path, RequestOptions options,
                                   QByteArray body = {});

Q_SIGNALS:
    // A request failed because the server could not be reached at all.
    void serverUnreachable();
    // The server answered a request with 2xx.
    void requestSucceeded();
    // The server refused a request for want of a valid session (a 401).
    void unauthorized();

private:
    QNetworkAccessManager m_manager;
    PersistentCookieJar *m_jar; // owned by m_manager
    QUrl m_baseUrl;
    bool m_reachable = true;
    milliseconds m_connectTimeout{std::chrono::seconds(300)};
    milliseconds m_receiveTimeout{std::chrono::seconds(200)};
};

// The API base URL: KARDIA_API_URL when set, else the local server.
QUrl apiBaseUrl();

// Creates the client and its cookie jar in "<documents>/.cookies", once per process.
QCoro::Task<> initHttpClient();
HttpClient &httpClient();
// initHttpClient has run.
bool hasHttpClient();
PersistentCookieJar &cookieJar();
