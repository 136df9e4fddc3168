#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Reading request bodies. The application writes PascalCase members for
// items and camelCase elsewhere, so each member is looked up under its
// camelCase name first and then with a capital first letter. Every failure
// is an HttpError 400 whose reason names the member.
namespace JsonRequest {

QJsonObject parseObject(const QByteArray &body);

// Any single JSON value, including a bare number as "practice/Create" sends.
QJsonValue parseValue(const QByteArray &body);

// The member under camelName, else under its PascalCase form; undefined
// when neither is present or the one found is null.
QJsonValue member(const QJsonObject &object, const QString &camelName);

QJsonObject requireObject(const QJsonObject &object, const QString &camelName);
QJsonArray requireArray(const QJsonObject &object, const QString &camelName);
QString requireString(const QJsonObject &object, const QString &camelName);
qint64 requireInteger(const QJsonObject &object, const QString &camelName);

// A JSON number without a fraction; what names the value in the reason.
qint64 toInteger(const QJsonValue &value, const QString &what);

} // namespace JsonRequest
