/*
 * Builds the JSON error answers in two forms, as a QHttpServerResponse and as raw HTTP/1.1 bytes,
 * both drawing on the same body and the same rule for the refusal header.
 */
#include "error.answer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ErrorAnswer {

QByteArray body(const QString &reason)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("error"), reason}}).toJson(QJsonDocument::Compact);
}

bool isRefusal(int status)
{
    return status >= 400 && status < 500;
}

QHttpServerResponse response(Status status, const QString &reason)
{
    QHttpServerResponse answer(QByteArrayLiteral("application/json"), body(reason), status);
    if (isRefusal(int(status)))
        answer.setHeader(refusalHeader, QByteArrayLiteral("1"));
    return answer;
}

QByteArray raw(Status status, const QByteArray &statusText, const QString &reason)
{
    const QByteArray content = body(reason);
    // Content-Length counts the UTF-8 bytes of the finished JSON, not the characters of the
    // reason: an "é" adds two.
    QByteArray answer = "HTTP/1.1 " + QByteArray::number(int(status)) + ' ' + statusText + "\r\n"
                        "Content-Type: application/json\r\n"
                        "Content-Length: " + QByteArray::number(content.size()) + "\r\n";
    if (isRefusal(int(status)))
        answer += refusalHeader + ": 1\r\n";
    return answer + "Connection: close\r\n\r\n" + content;
}

} // namespace ErrorAnswer
