/*
 * Reads required members from a JSON object and throws JsonTypeError when one does not fit. The
 * three readers share one path: member() picks the value by key, the reader tests its type, and
 * fail() builds the message and throws, so the conversion after the test sees only the right type.
 */
#include "row.json.h"

#include <QJsonValue>
#include <QVariant>

using namespace Qt::StringLiterals;

// The bytes are made from m_message, since the parameter has been moved from; this relies on
// m_message being declared first.
JsonTypeError::JsonTypeError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

namespace {

QJsonValue member(const QJsonObject &json, const QString &camelName)
{
    const QJsonValue camel = json.value(camelName);
    if (!camel.isUndefined() && !camel.isNull())
        return camel;
    // The name must not be empty, as its first character is changed in place.
    QString pascal = camelName;
    pascal[0] = pascal[0].toUpper();
    // May still be undefined or null, which the callers' type tests refuse.
    return json.value(pascal);
}

// Qt stores a parsed number as an integer when it is whole.
bool isInteger(const QJsonValue &value)
{
    return value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong;
}

[[noreturn]] void fail(const QString &camelName, const char *expected)
{
    throw JsonTypeError(u"Member \"%1\" must be %2"_s.arg(camelName, QLatin1String(expected)));
}

} // namespace

namespace rowjson {

qint64 integer(const QJsonObject &json, const QString &camelName)
{
    const QJsonValue value = member(json, camelName);
    if (!isInteger(value))
        fail(camelName, "an integer");
    return value.toInteger();
}

double real(const QJsonObject &json, const QString &camelName)
{
    const QJsonValue value = member(json, camelName);
    if (!value.isDouble())
        fail(camelName, "a number");
    return value.toDouble();
}

QString text(const QJsonObject &json, const QString &camelName)
{
    const QJsonValue value = member(json, camelName);
    if (!value.isString())
        fail(camelName, "a string");
    return value.toString();
}

} // namespace rowjson
