#include "practice.update.h"

#include "http.error.h"
#include "json.member.h"
#include "json.request.h"

#include <QDateTime>

#include <cmath>

namespace {

void requireAtLeast(qint64 value, const char *name, qint64 minimum)
{
    if (value < minimum)
        throw HttpError::badRequest(QStringLiteral("\"%1\" must be at least %2").arg(QLatin1String(name)).arg(minimum));
}

} // namespace

PracticeUpdate PracticeUpdate::fromJson(const QJsonObject &body)
{
    PracticeUpdate update;
    update.itemId = JsonRequest::requireInteger(body, QStringLiteral("itemId"));
    try {
        update.schedule = Schedule::fromJson(body);
    } catch (const JsonMemberError &error) {
        throw HttpError::badRequest(error.message());
    }
    const Schedule &schedule = update.schedule;
    requireAtLeast(schedule.grade, "grade", 0);
    if (schedule.grade > maxGrade)
        throw HttpError::badRequest(QStringLiteral("\"grade\" must be at most %1").arg(maxGrade));
    requireAtLeast(schedule.interval, "interval", 0);
    requireAtLeast(schedule.repetition, "repetition", 0);
    // An ease below the SuperMemo-2 floor cannot come from a real step.
    if (!std::isfinite(schedule.ease) || schedule.ease < minimumEase)
        throw HttpError::badRequest(QStringLiteral("\"ease\" must be a number of at least %1").arg(minimumEase));
    if (!QDateTime::fromString(schedule.lastChange, Qt::ISODateWithMs).isValid())
        throw HttpError::badRequest(QStringLiteral("\"lastChange\" must be an ISO 8601 date and time"));
    return update;
}
