#include "practice.update.h"

#include "http.error.h"
#include "json.request.h"

#include <QDateTime>

#include <cmath>

namespace {

qint64 requireAtLeast(const QJsonObject &body, const QString &name, qint64 minimum)
{
    const qint64 value = JsonRequest::requireInteger(body, name);
    if (value < minimum)
        throw HttpError::badRequest(QStringLiteral("\"%1\" must be at least %2").arg(name).arg(minimum));
    return value;
}

} // namespace

PracticeUpdate PracticeUpdate::fromJson(const QJsonObject &body)
{
    PracticeUpdate update;
    update.itemId = JsonRequest::requireInteger(body, QStringLiteral("itemId"));
    update.grade = requireAtLeast(body, QStringLiteral("grade"), 0);
    if (update.grade > maxGrade)
        throw HttpError::badRequest(QStringLiteral("\"grade\" must be at most %1").arg(maxGrade));
    update.interval = requireAtLeast(body, QStringLiteral("interval"), 0);
    update.repetition = requireAtLeast(body, QStringLiteral("repetition"), 0);

    const auto ease = JsonRequest::member(body, QStringLiteral("ease"));
    if (ease.isUndefined())
        throw HttpError::badRequest(QStringLiteral("missing member \"ease\""));
    // An ease below the SuperMemo-2 floor cannot come from a real step.
    if (!ease.isDouble() || !std::isfinite(ease.toDouble()) || ease.toDouble() < minimumEase)
        throw HttpError::badRequest(QStringLiteral("\"ease\" must be a number of at least %1").arg(minimumEase));
    update.ease = ease.toDouble();

    update.lastChange = JsonRequest::requireString(body, QStringLiteral("lastChange"));
    if (!QDateTime::fromString(update.lastChange, Qt::ISODateWithMs).isValid())
        throw HttpError::badRequest(QStringLiteral("\"lastChange\" must be an ISO 8601 date and time"));
    return update;
}
