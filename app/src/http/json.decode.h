#pragma once

#include "globals/dev.global.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <source_location>

// Server bodies decoded as JSON of the expected shape; anything else throws
// JsonTypeError with the parser's reason.
QJsonObject decodeJsonObject(const QString &text);
QJsonArray decodeJsonArray(const QString &text);
// An array element that must be an object; throws JsonTypeError.
QJsonObject objectElement(const QJsonValue &element);

// Every element of a JSON array body read with `read`, in order. On any
// failure the reason is logged for `path` (labelled by the caller's file)
// and there is no list, never a partial one.
template<typename T>
std::optional<QList<T>> tryReadJsonList(const QString &path, const QString &body, T (*read)(const QJsonObject &),
                                        std::source_location where = std::source_location::current())
{
    try {
        QList<T> list;
        for (const QJsonValue &element : decodeJsonArray(body))
            list.append(read(objectElement(element)));
        return list;
    } catch (const std::exception &error) {
        d(QStringLiteral("API did not return json for %1: %2").arg(path, QString::fromUtf8(error.what())),
          DebugName::http, trace(where));
        return std::nullopt;
    }
}

// As tryReadJsonList, with an empty list when the body is unreadable.
template<typename T>
QList<T> readJsonList(const QString &path, const QString &body, T (*read)(const QJsonObject &),
                      std::source_location where = std::source_location::current())
{
    return tryReadJsonList(path, body, read, where).value_or(QList<T>());
}
