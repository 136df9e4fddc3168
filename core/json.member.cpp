/*
 * Looks up members of a JSON object by name and checks their type before handing them on. All the
 * typed readers go through jsonMember, so each accepts a name in either spelling, and each throws
 * JsonMemberError when the type is wrong.
 */
#include "json.member.h"

#include <QVariant>

QJsonValue jsonMember(const QJsonObject &object, const QString &camelName)
{
    // "itemId" is tried first, then "ItemId". A null under the first name counts as absent, so the
    // second can still supply the value; with neither present the result is undefined.
    if (const auto it = object.constFind(camelName); it != object.constEnd() && !it->isNull())
        return *it;
    QString pascal = camelName;
    if (!pascal.isEmpty())
        pascal[0] = pascal[0].toUpper();
    return object.value(pascal);
}

JsonMemberError::JsonMemberError(const QString &camelName, const char *expected)
    : JsonMemberError(QStringLiteral("Member \"%1\" must be %2").arg(camelName, QLatin1String(expected)))
{
}

JsonMemberError::JsonMemberError(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

qint64 requireJsonInteger(const QJsonObject &object, const QString &camelName)
{
    const QJsonValue value = jsonMember(object, camelName);
    // Qt stores a parsed number as an integer when it is whole.
    if (!value.isDouble() || value.toVariant().typeId() != QMetaType::LongLong)
        throw JsonMemberError(camelName, "an integer");
    return value.toInteger();
}

double requireJsonNumber(const QJsonObject &object, const QString &camelName)
{
    const QJsonValue value = jsonMember(object, camelName);
    if (!value.isDouble())
        throw JsonMemberError(camelName, "a number");
    return value.toDouble();
}

QString requireJsonText(const QJsonObject &object, const QString &camelName)
{
    const QJsonValue value = jsonMember(object, camelName);
    if (!value.isString())
        throw JsonMemberError(camelName, "a string");
    return value.toString();
}

double optionalJsonNumber(const QJsonObject &object, const QString &camelName, double fallback)
{
    const QJsonValue value = jsonMember(object, camelName);
    // Only an absent or null member gives the fallback; a wrong type still throws.
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isDouble())
        throw JsonMemberError(camelName, "a number");
    return value.toDouble();
}
