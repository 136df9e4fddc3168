#include "json.decode.h"

#include "db/row.json.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QJsonDocument decode(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonTypeError(QStringLiteral("not JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    return document;
}

} // namespace

QJsonObject decodeJsonObject(const QString &text)
{
    const QJsonDocument document = decode(text);
    if (!document.isObject())
        throw JsonTypeError(QStringLiteral("expected a JSON object"));
    return document.object();
}

QJsonArray decodeJsonArray(const QString &text)
{
    const QJsonDocument document = decode(text);
    if (!document.isArray())
        throw JsonTypeError(QStringLiteral("expected a JSON array"));
    return document.array();
}

QJsonObject objectElement(const QJsonValue &element)
{
    if (!element.isObject())
        throw JsonTypeError(QStringLiteral("expected an array of JSON objects"));
    return element.toObject();
}
