/*
 * Sends requests through one QNetworkAccessManager and turns their outcomes into HttpResponse
 * values. send() builds the request, starts a connect timer, passes over to a receive timer once
 * the request has gone out, and waits for the reply to finish. Outcomes of the client's own server
 * also move m_reachable and raise signals. initHttpClient() must run before httpClient() or
 * cookieJar(), which return what it created.
 */
#include "http.client.h"

#include "cookie.jar.h"
#include "globals/dev.global.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QTimer>
#include <memory>

namespace {

const QString defaultBaseUrl = QStringLiteral("http://127.0.0.1:8080/");

// Decides only what is logged; the caller gets the same 499 for each kind.
enum class FailureKind { connectionTimeout, receiveTimeout, connectionError, badCertificate, unknown };

QString kindText(FailureKind kind)
{
    switch (kind) {
    case FailureKind::connectionTimeout: return QStringLiteral("connectionTimeout");
    case FailureKind::receiveTimeout: return QStringLiteral("receiveTimeout");
    case FailureKind::connectionError: return QStringLiteral("connectionError");
    case FailureKind::badCertificate: return QStringLiteral("badCertificate");
    case FailureKind::unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

// Failures of the operating system's socket: the server cannot be reached at all.
bool isSocketFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return true;
    // A failed TLS handshake lands here: the server was reached, so it does not count as out of
    // reach.
    default:
        return false;
    }
}

FailureKind classify(QNetworkReply::NetworkError error)
{
    if (isSocketFailure(error))
        return FailureKind::connectionError;
    if (error == QNetworkReply::SslHandshakeFailedError)
        return FailureKind::badCertificate;
    return FailureKind::unknown;
}

// Qt joins repeated Set-Cookie lines with "\n"; split them again.
HttpHeaders headersOf(const QNetworkReply &reply)
{
    HttpHeaders headers;
    for (const auto &[name, value] : reply.rawHeaderPairs()) {
        if (name.compare("set-cookie", Qt::CaseInsensitive) != 0) {
            headers.append({name, value});
            continue;
        }
        for (const QByteArray &line : value.split('\n'))
            headers.append({name, line});
    }
    return headers;
}

void logTraced(const QString &message)
{
    d(message, DebugName::http, trace());
}

std::unique_ptr<HttpClient> &clientInstance()
{
    static std::unique_ptr<HttpClient> instance;
    return instance;
}

} // namespace

HttpClient::HttpClient(QUrl baseUrl, PersistentCookieJar *jar)
    : m_jar(jar)
    , m_baseUrl(std::move(baseUrl))
{
    m_manager.setCookieJar(jar);
    // Without this the manager applies its own default policy and may follow a 3xx itself, so the
    // caller would not see it.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

void HttpClient::setTimeouts(milliseconds connect, milliseconds receive)
{
    // The connect limit is read when a request starts and the receive limit when it has gone out,
    // so a change can still affect the second wait of a request under way.
    m_connectTimeout = connect;
    m_receiveTimeout = receive;
}

QCoro::Task<HttpResponse> HttpClient::send(QByteArray method, QString path, RequestOptions options,
                                           QByteArray body)
{
    logTraced((isAnonymous(options) ? QStringLiteral("anonymous: ") : QStringLiteral("auth: ")) + path);

    // A base URL given in the options but equal to the client's own still counts as the own
    // server.
    const bool ownServer = !options.baseUrl || *options.baseUrl == m_baseUrl;
    const QUrl baseUrl = ownServer ? m_baseUrl : *options.baseUrl;
    // Joined as plain text, not resolved, so the base must end in "/"; otherwise "item/Create"
    // would run into its last part.
    const QUrl url(baseUrl.toString() + path);
    // Thrown inside the coroutine, so the caller meets it at co_await.
    if (!url.isValid() || url.isRelative())
        throw HttpClientError("invalid request URL: " + url.errorString().toStdString());
    QNetworkRequest request(url);
    for (const auto &[name, value] : options.headers)
        request.setRawHeader(name, value);
    if (options.session) {
        // With both controls manual the jar neither adds its cookies to this request nor takes any
        // from the reply; only the given session is sent.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        request.setRawHeader("Cookie", *options.session);
    }

    // Without a body the data-less call is used: Qt then reports requestSent.
    std::unique_ptr<QNetworkReply, QScopedPointerDeleteLater> reply(
        body.isEmpty() ? m_manager.sendCustomRequest(request, method)
                       : m_manager.sendCustomRequest(request, method, body));
    std::optional<FailureKind> timedOut;
    QTimer connectTimer;
    QTimer receiveTimer;
    bool headArrived = false;
    for (auto [timer, kind] : {std::pair{&connectTimer, FailureKind::connectionTimeout},
                               std::pair{&receiveTimer, FailureKind::receiveTimeout}}) {
        timer->setSingleShot(true);
        // The cause is stored before abort(), because abort() finishes the reply with a mere
        // "cancelled" error. Finishing it is also what ends the wait below.
        QObject::connect(timer, &QTimer::timeout, reply.get(), [&timedOut, kind, &reply] {
            timedOut = kind;
            reply->abort();
        });
    }
    // The request is sent when Qt says so or, since it does not always say so
    // for a request with a body, when the whole body has gone out.
    const auto requestSent = [&] {
        connectTimer.stop();
        // Both signals below may report the same request, so a running timer is not restarted, and
        // none starts once the head is there.
        if (!headArrived && !receiveTimer.isActive())
            receiveTimer.start(m_receiveTimeout);
    };
    // receiveTimer is the context object: the reply is deleted later and can outlive this
    // coroutine's locals, and the connection ends with the timer before a lambda could touch them.
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &receiveTimer,
                     [&connectTimer, &requestSent](qint64 sent, qint64 total) {
                         // The first body bytes prove the connection, so a long upload is not cut
                         // off by the connect limit.
                         if (sent > 0)
                             connectTimer.stop();
                         if (total > 0 && sent == total)
                             requestSent();
                     });
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &receiveTimer, requestSent);
    // From the head on neither timer runs, so the time taken by the response body is not limited
    // here.
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &receiveTimer, [&] {
        headArrived = true;
        connectTimer.stop();
        receiveTimer.stop();
    });
    connectTimer.start(m_connectTimeout);

    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The status decides, not error(): Qt reports a 404 as an error too, yet it is an answer whose
    // body the caller needs.
    if (status.isValid()) {
        if (ownServer) {
            m_reachable = true;
            // Integer division: 204 gives 2 and counts as success, 304 gives 3 and does not.
            if (status.toInt() / 100 == 2)
                Q_EMIT requestSucceeded();
        }
        co_return HttpResponse{status.toInt(), QString::fromUtf8(reply->readAll()), headersOf(*reply),
                               std::move(options)};
    }

    const QNetworkReply::NetworkError error = reply->error();
    // A stored time-out wins, since classify() would call the aborted reply "unknown".
    const FailureKind kind = timedOut.value_or(classify(error));
    logTraced(QStringLiteral("---- request failed ----"));
    logTraced(QStringLiteral("Error type: ") + kindText(kind));
    logTraced(QStringLiteral("Status code: null"));
    logTraced(QStringLiteral("URL: ") + url.toString());
    if (!timedOut && isSocketFailure(error)) {
        logTraced(QStringLiteral("unable to connect ") + baseUrl.toString());
        // The flag changes for a quiet request too; `quiet` holds back only the signal.
        if (ownServer) {
            m_reachable = false;
            if (!options.quiet)
                Q_EMIT serverUnreachable();
        }
    } else if (kind == FailureKind::receiveTimeout) {
        logTraced(QStringLiteral("received Timeout"));
    } else {
        logTraced(QStringLiteral("type: ") + kindText(kind));
        logTraced(QStringLiteral("error: ") + QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error)));
        logTraced(QStringLiteral("message: ") + reply->errorString());
    }
    // The missing body tells this from a real 499 sent by a server, whose body is always set, even
    // if empty.
    co_return HttpResponse{499, std::nullopt, {}, std::move(options)};
}

QUrl apiBaseUrl()
{
    QString url = qEnvironmentVariable("KARDIA_API_URL", defaultBaseUrl);
    // send() appends the path directly and relies on this slash.
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return QUrl(url);
}

QCoro::Task<> initHttpClient()
{
    if (clientInstance())
        co_return; // created once per process; a second start-up reuses it
    auto *jar = new PersistentCookieJar(documentsDirectory() + QStringLiteral("/.cookies"));
    clientInstance() = std::make_unique<HttpClient>(apiBaseUrl(), jar);
    // Gone with the application object, not after it: the network manager's
    // thread still delivers events while it shuts down.
    qAddPostRoutine([] { clientInstance().reset(); });
    co_return;
}

HttpClient &httpClient()
{
    // The assertion works in debug builds only. Before start-up and after the application object
    // is gone the pointer is null, which hasHttpClient() can tell.
    Q_ASSERT_X(clientInstance(), "httpClient", "initHttpClient has not run");
    return *clientInstance();
}

bool hasHttpClient()
{
    return clientInstance() != nullptr;
}

PersistentCookieJar &cookieJar()
{
    return httpClient().jar();
}
