#include "json.member.h"

QJsonValue jsonMember(const QJsonObject &object, const QString &camelName)
{
    if (const auto it = object.constFind(camelName); it != object.constEnd() && !it->isNull())
        return *it;
    QString pascal = camelName;
    if (!pascal.isEmpty())
        pascal[0] = pascal[0].toUpper();
    return object.value(pascal);
}
