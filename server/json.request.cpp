/*
 * Reads a request body into JSON values and checks their types, holding no state between calls. A
 * body goes through parseValue, which parseObject narrows to an object. The require functions
 * fetch a member through required, which leaves the two spellings to member, and test its type
 * before converting it, so a conversion default can't pass for real input.
 */
#include "json.request.h"

#include "http.error.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace JsonRequest {
namespace {

QString pascalCase(const QString &camelName)
{
    return camelName.left(1).toUpper() + camelName.mid(1);
}

// An explicit null counts as missing here, because member has already turned it into undefined.
QJsonValue required(const QJsonObject &object, const QString &camelName)
{
    const auto value = member(object, camelName);
    if (value.isUndefined())
        throw HttpError::badRequest(QStringLiteral("missing member \"%1\"").arg(camelName));
    return value;
}

HttpError wrongType(const QString &what, const char *expected)
{
    return HttpError::badRequest(QStringLiteral("\"%1\" must be %2").arg(what, QLatin1String(expected)));
}

} // namespace

QJsonObject parseObject(const QByteArray &body)
{
    const auto value = parseValue(body);
    if (!value.isObject())
        throw HttpError::badRequest(QStringLiteral("the body must be a JSON object"));
    return value.toObject();
}

QJsonValue parseValue(const QByteArray &body)
{
    // QJsonDocument holds only objects and arrays: wrap the body in an array
    // so a bare value parses too, then insist on exactly one element.
    QJsonParseError error;
    const auto document = QJsonDocument::fromJson('[' + body + ']', &error);
    // An empty body becomes "[]" with no element and "1,2" becomes two elements; both parse
    // without error, so the count is what refuses them.
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        throw HttpError::badRequest(QStringLiteral("the body is not valid JSON"));
    return document.array().first();
}

QJsonValue member(const QJsonObject &object, const QString &camelName)
{
    const auto camel = object.value(camelName);
    // A null under the camelCase name doesn't end the search: the PascalCase member may still hold
    // a value.
    if (!camel.isUndefined() && !camel.isNull())
        return camel;
    const auto pascal = object.value(pascalCase(camelName));
    return pascal.isNull() ? QJsonValue(QJsonValue::Undefined) : pascal;
}

QJsonObject requireObject(const QJsonObject &object, const QString &camelName)
{
    const auto value = required(object, camelName);
    if (!value.isObject())
        throw wrongType(camelName, "an object");
    return value.toObject();
}

QJsonArray requireArray(const QJsonObject &object, const QString &camelName)
{
    const auto value = required(object, camelName);
    if (!value.isArray())
        throw wrongType(camelName, "an array");
    return value.toArray();
}

QString requireString(const QJsonObject &object, const QString &camelName)
{
    const auto value = required(object, camelName);
    if (!value.isString())
        throw wrongType(camelName, "a string");
    return value.toString();
}

qint64 requireInteger(const QJsonObject &object, const QString &camelName)
{
    return toInteger(required(object, camelName), camelName);
}

qint64 toInteger(const QJsonValue &value, const QString &what)
{
    // Whole numbers within the range a double holds exactly (2^53).
    constexpr double limit = 9007199254740992.0;
    const double number = value.toDouble();
    if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > limit)
        throw wrongType(what, "an integer");
    return qint64(number);
}

} // namespace JsonRequest
