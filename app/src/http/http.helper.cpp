/*
 * Wraps the shared HttpClient for the API calls: each verb builds JSON options, awaits send(),
 * copies a session cookie from the response into storage, and lets _handleResponse() turn the
 * status into an HttpResult. Success is the presence of `data`; other outcomes leave it unset and
 * may carry a refusal or the unreachable flag. A 401 is also announced through the client's
 * unauthorized() signal. The helper keeps no state of its own, so calls share only the client and
 * the storage.
 */
#include "http.helper.h"

#include "globals/dev.global.h"
#include "http.client.h"
#include "storage/storage.service.h"

#include <QDateTime>
#include <QJsonDocument>

namespace {

const QByteArray json = QByteArrayLiteral("application/json");

void log(const QString &message)
{
    d(message, DebugName::http);
}

void logTraced(const QString &message)
{
    d(message, DebugName::http, trace());
}

QString statusText(const std::optional<int> &status)
{
    return status ? QString::number(*status) : QStringLiteral("null");
}

} // namespace

RequestOptions HttpHelper::_getOptions(bool anonymous)
{
    RequestOptions options;
    options.anonymous = anonymous;
    options.setHeader("Content-Type", json);
    options.setHeader("Accept", json);
    return options;
}

QCoro::Task<HttpResult> HttpHelper::get(QString path, bool quiet) const
{
    RequestOptions options = _getOptions(false);
    options.quiet = quiet;
    const HttpResponse response = co_await httpClient().send("GET", path, std::move(options));
    // Done before the status is looked at, so a cookie that comes with an error answer is stored
    // as well.
    _persistCookies(response);
    co_return co_await _handleResponse(response);
}

QCoro::Task<HttpResult> HttpHelper::post(QString path, Body body, bool isAnonymous) const
{
    try {
        // Null when the body holds an object, so this pointer also serves below as the test for
        // which form was given.
        const QString *text = std::get_if<QString>(&body);
        log(QStringLiteral("POST to %1 with body type: %2").arg(path, text ? QStringLiteral("QString") : QStringLiteral("QJsonObject")));
        if (text) {
            // A batch of items or a whole export would flood the log.
            log(QStringLiteral("Body content: ") + (text->size() > 2000 ? text->left(2000) + QStringLiteral("…") : *text));
            log(QStringLiteral("Body length: ") + QString::number(text->size()));
        }
        log(QStringLiteral("About to send POST request..."));

        RequestOptions options = _getOptions(isAnonymous);
        if (text)
            options.setHeader("Content-Type", "application/json; charset=utf-8");
        // Text goes out as it is, an object as compact JSON. An empty text gives no bytes, and
        // send() then makes the request without a body.
        const QByteArray bytes = text ? text->toUtf8()
                                      : QJsonDocument(std::get<QJsonObject>(body)).toJson(QJsonDocument::Compact);
        const HttpResponse response = co_await httpClient().send("POST", path, std::move(options), bytes);

        log(QStringLiteral("POST request completed"));
        log(QStringLiteral("Response status: ") + statusText(response.statusCode));
        log(QStringLiteral("Response headers: ") + headersForLog(response.headers));
        _persistCookies(response);
        co_return co_await _handleResponse(response);
    } catch (const std::exception &error) {
        // An invalid URL, for example, ends up here; the caller gets an HttpResult without data
        // instead of the exception.
        log(QStringLiteral("POST exception: ") + QString::fromUtf8(error.what()));
    }
    co_return HttpResult{};
}

QCoro::Task<HttpResult> HttpHelper::put(QString path, QString body) const
{
    try {
        const HttpResponse response = co_await httpClient().send("PUT", path, _getOptions(false), body.toUtf8());
        _persistCookies(response);
        co_return co_await _handleResponse(response);
    } catch (const std::exception &) {
        logTraced(QStringLiteral("unable to access the API"));
    }
    co_return HttpResult{};
}

QCoro::Task<HttpResult> HttpHelper::del(QString path, bool quiet) const
{
    RequestOptions options = _getOptions(false);
    options.quiet = quiet;
    try {
        // The options are copied, not moved, because the handler below still logs them.
        const HttpResponse response = co_await httpClient().send("DELETE", path, options);
        _persistCookies(response);
        co_return co_await _handleResponse(response);
    } catch (const HttpClientError &error) {
        // The client resolves every failure that has a response, so a raised
        // one never carries a response.
        logTraced(QStringLiteral("unable to access the API"));
        logTraced(QStringLiteral("requestOptions: ") + options.text());
        logTraced(QStringLiteral("message: ") + QString::fromUtf8(error.what()));
    }
    co_return HttpResult{};
}

QCoro::Task<HttpResult> HttpHelper::_handleResponse(HttpResponse response)
{
    const std::optional<int> status = response.statusCode;
    // An answer without text, such as a 204, gives an empty string and not a missing one, so
    // callers can still see that it succeeded.
    if (status && *status >= 200 && *status <= 299)
        co_return HttpResult{.data = response.body.value_or(QString())};

    log(QStringLiteral("HTTP error: ") + statusText(status));
    log(QStringLiteral("response: ") + response.body.value_or(QStringLiteral("null")));
    HttpResult result;
    // The client reports a request that got no answer as 499 without a body.
    result.unreachable = !response.body && status == 499;
    // A 404 with a body gets a reason; a 401 or a 500 does not. The body test also keeps out the
    // client's own 499, which falls within this range.
    if (response.body && status && *status >= 400 && *status <= 499 && *status != 401)
        result.refusal = response.reason();
    if (status == 401) {
        // Emitted before the result is returned, so directly connected slots run before the caller
        // goes on.
        Q_EMIT httpClient().unauthorized();
    } else if (status == 500 && response.body) {
        // These cases differ only in the log; the result is the same.
        if (response.body->isEmpty())
            log(QStringLiteral("timeout"));
        else if (response.body->contains(QLatin1String("SqlClient")))
            log(QStringLiteral("sql db problem"));
        else
            log(QStringLiteral("server error: ") + *response.body);
    }
    co_return result;
}

void HttpHelper::_persistCookies(const HttpResponse &response)
{
    for (const QString &value : response.headerValues("set-cookie")) {
        // Other cookies are passed over; the first match is stored and ends the search.
        if (!value.startsWith(QLatin1String("token")))
            continue;
        auto &storage = StorageService::user();
        storage.cookieWrite(value);
        // The expiry counts from now in local time; the one in the cookie's own attributes is not
        // read.
        storage.cookieExpiresWrite(devlog::timeStamp(QDateTime::currentDateTime().addDays(30), 0));
        return;
    }
}
