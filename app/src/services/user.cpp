/*
 * Builds a User from JSON, checking id, email and name in that order and throwing at the first of
 * the wrong type.
 */
#include "user.h"

#include "row.json.h"

#include <QVariant>

User User::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    // A JSON 7 becomes a LongLong variant and 7.5 a Double, so fractions are refused.
    if (!id.isDouble() || id.toVariant().typeId() != QMetaType::LongLong)
        throw JsonTypeError(QStringLiteral("Member \"id\" must be an integer"));
    const QJsonValue email = json.value(QStringLiteral("email"));
    if (!email.isString())
        throw JsonTypeError(QStringLiteral("Member \"email\" must be a string"));
    const QJsonValue name = json.value(QStringLiteral("name"));
    if (!name.isString() && !name.isNull() && !name.isUndefined())
        throw JsonTypeError(QStringLiteral("Member \"name\" must be a string"));
    return User{id.toInteger(), name.toString(), email.toString()};
}
