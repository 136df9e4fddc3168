/*
 * Sets and finds headers without regard to case, tells the server's own refusals from other
 * failures, and builds log text. Cookie values are masked in headersForLog, which
 * RequestOptions::text uses too, so headers bound for a log have to pass through it.
 */
#include "http.response.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
bool isCookieHeader(const QByteArray &name)
{
    return name.compare("set-cookie", Qt::CaseInsensitive) == 0
        || name.compare("cookie", Qt::CaseInsensitive) == 0;
}
} // namespace

// Replaces the value of the first match in place and keeps the name's old spelling, so setting
// "accept" after "Accept" leaves one entry.
void RequestOptions::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QString RequestOptions::text() const
{
    const QString mark = anonymous ? QStringLiteral("anon: true") : QStringLiteral("withCredentials: true");
    return QStringLiteral("{%1, headers: %2}").arg(mark, headersForLog(headers));
}

bool isAnonymous(const RequestOptions &options)
{
    return options.anonymous;
}

QStringList HttpResponse::headerValues(const QByteArray &name) const
{
    QStringList values;
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            values.append(QString::fromUtf8(value));
    }
    return values;
}

bool HttpResponse::isServerRefusal() const
{
    // A transport failure has status 499, which is in the range, but it has no body and fails the
    // first test. The header counts even when its value is empty.
    return body && statusCode && *statusCode >= 400 && *statusCode <= 499 && !headerValues(refusalHeader).isEmpty();
}

QString HttpResponse::reason() const
{
    const QString text = body.value_or(QString()).trimmed();
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
    // {"error":"too long"} gives the text too long, while {"error":5} or plain text comes back
    // whole, trimmed. A missing body gives an empty string.
    if (json.isObject() && json.object().value(QStringLiteral("error")).isString())
        return json.object().value(QStringLiteral("error")).toString();
    return text;
}

QString headersForLog(const HttpHeaders &headers)
{
    QStringList lines;
    for (const auto &[name, value] : headers) {
        const QString shown = isCookieHeader(name) ? QStringLiteral("(not logged)") : QString::fromUtf8(value);
        lines.append(QString::fromUtf8(name) + QStringLiteral(": ") + shown);
    }
    return QLatin1Char('{') + lines.join(QStringLiteral(", ")) + QLatin1Char('}');
}
