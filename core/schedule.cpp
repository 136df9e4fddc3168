/*
 * Moves a schedule between its fields and a JSON object, and works out its due date. Reading fails
 * with JsonMemberError on a bad required member; stability and difficulty may be missing and are
 * then 0.
 */
#include "schedule.h"

#include "grade.event.h"
#include "json.member.h"


Schedule Schedule::fromJson(const QJsonObject &json)
{
    // The values are matched by position, so their order must follow Schedule's own.
    Schedule schedule{requireJsonInteger(json, QStringLiteral("grade")),
                      requireJsonInteger(json, QStringLiteral("interval")),
                      requireJsonInteger(json, QStringLiteral("repetition")),
                      requireJsonNumber(json, QStringLiteral("ease")),
                      requireJsonText(json, QStringLiteral("lastChange"))};
    schedule.stability = optionalJsonNumber(json, QStringLiteral("stability"), 0);
    schedule.difficulty = optionalJsonNumber(json, QStringLiteral("difficulty"), 0);
    return schedule;
}

QJsonObject Schedule::toJson() const
{
    // The receiver writeJson fills, collecting the members in a QJsonObject.
    struct Writer
    {
        QJsonObject json;
        void integer(const char *name, qint64 value) { json.insert(QLatin1String(name), value); }
        void real(const char *name, double value) { json.insert(QLatin1String(name), value); }
        void text(const char *name, const QString &value) { json.insert(QLatin1String(name), value); }
    } writer;
    writeJson(writer);
    return writer.json;
}

QString Schedule::due() const
{
    const QDate changed = utcDateOf(lastChange);
    // Changed on the 1st with an interval of 6 gives the 7th; an invalid date gives an empty text.
    return changed.isValid() ? changed.addDays(interval).toString(Qt::ISODate) : QString();
}
