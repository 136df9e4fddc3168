#include "schedule.h"

#include "json.member.h"

Schedule Schedule::fromJson(const QJsonObject &json)
{
    return Schedule{requireJsonInteger(json, QStringLiteral("grade")),
                    requireJsonInteger(json, QStringLiteral("interval")),
                    requireJsonInteger(json, QStringLiteral("repetition")),
                    requireJsonNumber(json, QStringLiteral("ease")),
                    requireJsonText(json, QStringLiteral("lastChange"))};
}
