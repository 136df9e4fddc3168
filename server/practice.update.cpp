/*
 * Turns the JSON body of a practice update into a checked PracticeUpdate. Schedule::fromJson reads
 * the schedule's members and the tests after it bound their values, so a caller gets either a
 * whole update within bounds or an exception. The tests run in a fixed order and stop at the first
 * failure, so a body with several bad members reports one at a time.
 */
#include "practice.update.h"

#include "fsrs.h"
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
    // A member that Schedule::fromJson rejects arrives as JsonMemberError; rethrowing it as a 400
    // makes it look the same to the caller as the range failures below.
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
    // The adaptive memory: none (0), or what an FSRS-6 step can give.
    if (!std::isfinite(schedule.stability) || schedule.stability < 0 || schedule.stability > Fsrs::maxStability)
        throw HttpError::badRequest(QStringLiteral("\"stability\" must be a number from 0 to %1").arg(Fsrs::maxStability));
    // isfinite is needed because NaN compares false with both bounds and would pass. Zero stands
    // apart from the range: 0 and 1 are accepted, 0.5 and 10.5 are not.
    if (!std::isfinite(schedule.difficulty) || (schedule.difficulty != 0 && (schedule.difficulty < 1 || schedule.difficulty > 10)))
        throw HttpError::badRequest(QStringLiteral("\"difficulty\" must be 0 or a number from 1 to 10"));
    // The parsed time is dropped; the schedule keeps the text as it was sent.
    if (!QDateTime::fromString(schedule.lastChange, Qt::ISODateWithMs).isValid())
        throw HttpError::badRequest(QStringLiteral("\"lastChange\" must be an ISO 8601 date and time"));
    return update;
}
