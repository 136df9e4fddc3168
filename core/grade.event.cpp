#include "grade.event.h"

#include "json.member.h"

#include <QDateTime>
#include <QUuid>

namespace {

constexpr qint64 dayMSecs = 24 * 3600 * 1000;

} // namespace

GradeEventError::GradeEventError(const QString &reason)
    : std::runtime_error(reason.toStdString())
    , m_reason(reason)
{
}

QString canonicalEventId(const QString &text)
{
    const QUuid uuid = QUuid::fromString(text);
    return uuid.isNull() ? QString() : uuid.toString(QUuid::WithoutBraces);
}

qint64 utcMSecsOf(const QString &timeStamp)
{
    QDateTime moment = QDateTime::fromString(timeStamp, Qt::ISODateWithMs);
    if (!moment.isValid())
        return -1;
    if (moment.timeSpec() == Qt::LocalTime)
        moment.setTimeSpec(Qt::UTC);
    return moment.toMSecsSinceEpoch();
}

GradeEvent GradeEvent::fromJson(const QJsonObject &json, qint64 nowMSecs)
{
    GradeEvent event;
    try {
        event.id = requireJsonText(json, QStringLiteral("id"));
        event.itemId = requireJsonInteger(json, QStringLiteral("itemId"));
        event.grade = requireJsonInteger(json, QStringLiteral("grade"));
        event.at = requireJsonText(json, QStringLiteral("at"));
    } catch (const JsonMemberError &error) {
        throw GradeEventError(error.message());
    }
    const QString id = canonicalEventId(event.id);
    if (id.isEmpty())
        throw GradeEventError(QStringLiteral("\"id\" must be a UUID"));
    event.id = id;
    if (event.grade < minGrade || event.grade > maxGrade)
        throw GradeEventError(QStringLiteral("\"grade\" must be %1 to %2").arg(minGrade).arg(maxGrade));
    const qint64 at = event.atMSecs();
    if (at < 0)
        throw GradeEventError(QStringLiteral("\"at\" must be an ISO 8601 date and time"));
    static const qint64 earliest = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    if (at < earliest)
        throw GradeEventError(QStringLiteral("\"at\" must not be before 2000"));
    if (at > nowMSecs + dayMSecs)
        throw GradeEventError(QStringLiteral("\"at\" must not be more than a day ahead"));
    return event;
}

QJsonObject GradeEvent::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("itemId"), itemId},
            {QStringLiteral("grade"), grade},
            {QStringLiteral("at"), at}};
}

qint64 GradeEvent::atMSecs() const
{
    return utcMSecsOf(at);
}

bool GradeEvent::sameBody(const GradeEvent &other) const
{
    return itemId == other.itemId && grade == other.grade && atMSecs() == other.atMSecs();
}
