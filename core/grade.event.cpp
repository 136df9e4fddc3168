/*
 * Turns graded practices from JSON into checked events and back, and reads the time stamps they
 * carry. GradeEvent::fromJson fetches the required members through the JSON helpers, bounds them,
 * and leaves the counts to RecallDetail::fromJson. Both readers stop at the first bad member with
 * a GradeEventError. Writing leaves out whatever is absent, so reading the result gives those
 * members their empty values again.
 */
#include "grade.event.h"

#include "json.member.h"

#include <QDateTime>
#include <QStringList>
#include <QUuid>

namespace {

// 86,400,000 fits an int, in which the product is computed before it widens; 25 days written this
// way would overflow.
constexpr qint64 dayMSecs = 24 * 3600 * 1000;

const QString recallKey = QStringLiteral("recall");
const QString ratingKey = QStringLiteral("rating");
const QString detailKey = QStringLiteral("detail");

// A count in the detail: absent, or a whole number of at least 0.
std::optional<qint64> countIn(const QJsonObject &detail, const QString &key)
{
    const QJsonValue value = detail.value(key);
    if (value.isUndefined())
        return std::nullopt;
    // The default of -1 makes a non-number fail the range check too. The round trip through qint64
    // finds fractions: 3.5 becomes 3 and differs, while 3.0 passes. Null is not undefined, so it
    // is refused here.
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number != double(qint64(number)))
        throw GradeEventError(QStringLiteral("\"detail.%1\" must be a whole number of at least 0").arg(key));
    return qint64(number);
}

} // namespace

RecallDetail RecallDetail::fromJson(const QJsonValue &json)
{
    if (json.isUndefined() || json.isNull())
        return {};
    if (!json.isObject())
        throw GradeEventError(QStringLiteral("\"detail\" must be an object"));
    const QJsonObject object = json.toObject();
    // The members are read below by their position in this list, so a new name belongs at the end.
    static const QStringList known{QStringLiteral("words"), QStringLiteral("fromMemory"),
                                   QStringLiteral("corrections"), QStringLiteral("firstLetters")};
    // An unknown member is an error rather than ignored, so a misspelt count is not lost silently.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(it.key()))
            throw GradeEventError(QStringLiteral("\"detail\" has no member \"%1\"").arg(it.key()));
    }
    RecallDetail detail;
    detail.words = countIn(object, known.at(0));
    detail.fromMemory = countIn(object, known.at(1));
    detail.corrections = countIn(object, known.at(2));
    const QJsonValue firstLetters = object.value(known.at(3));
    if (!firstLetters.isUndefined() && !firstLetters.isBool())
        throw GradeEventError(QStringLiteral("\"detail.firstLetters\" must be true or false"));
    detail.firstLetters = firstLetters.toBool();
    // 8 of 8 words passes and 9 of 8 fails; fromMemory without words fails as well, as there is
    // nothing to measure it against.
    if (detail.fromMemory && (!detail.words || *detail.fromMemory > *detail.words))
        throw GradeEventError(QStringLiteral("\"detail.fromMemory\" must not exceed \"detail.words\""));
    return detail;
}

QJsonObject RecallDetail::toJson() const
{
    QJsonObject json;
    if (words)
        json.insert(QStringLiteral("words"), *words);
    if (fromMemory)
        json.insert(QStringLiteral("fromMemory"), *fromMemory);
    if (corrections)
        json.insert(QStringLiteral("corrections"), *corrections);
    // False is left out, since fromJson reads an absent member as false.
    if (firstLetters)
        json.insert(QStringLiteral("firstLetters"), true);
    return json;
}

GradeEventError::GradeEventError(const QString &reason)
    : std::runtime_error(reason.toStdString())
    , m_reason(reason)
{
}

QString canonicalEventId(const QString &text)
{
    // Different spellings of one UUID, in upper case or in braces, come out as the same text, so
    // ids can be compared as strings.
    const QUuid uuid = QUuid::fromString(text);
    return uuid.isNull() ? QString() : uuid.toString(QUuid::WithoutBraces);
}

qint64 utcMSecsOf(const QString &timeStamp)
{
    QDateTime moment = QDateTime::fromString(timeStamp, Qt::ISODateWithMs);
    if (!moment.isValid())
        return -1;
    // A stamp without a zone parses as local time. This relabels it without moving the clock:
    // 14:07 stays 14:07, whatever zone the machine is in.
    if (moment.timeSpec() == Qt::LocalTime)
        moment.setTimeSpec(Qt::UTC);
    return moment.toMSecsSinceEpoch();
}

QDate utcDateOf(const QString &timeStamp)
{
    // "2024-03-05T14:07:09.123Z" or the same without zone: the date is the
    // first ten characters. Anything with an offset is parsed in full.
    const bool utc = timeStamp.size() > 10 && timeStamp.at(10) == u'T'
        && (timeStamp.endsWith(u'Z') || (timeStamp.indexOf(u'+', 11) < 0 && timeStamp.indexOf(u'-', 11) < 0));
    // The search for an offset starts at 11, past the date's own hyphens.
    // "2024-03-05T23:30:00-05:00" has one there, so it takes the full parse and gives 6 March, its
    // day in UTC.
    if (utc) {
        const auto number = [&](int from, int length) {
            int value = 0;
            for (int i = from; i < from + length; ++i) {
                const char16_t c = timeStamp.at(i).unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                value = value * 10 + (c - u'0');
            }
            return value;
        };
        if (timeStamp.at(4) == u'-' && timeStamp.at(7) == u'-')
            return QDate(number(0, 4), number(5, 2), number(8, 2));
    }
    const qint64 msecs = utcMSecsOf(timeStamp);
    return msecs < 0 ? QDate() : QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).date();
}

GradeEvent GradeEvent::fromJson(const QJsonObject &json, qint64 nowMSecs)
{
    GradeEvent event;
    // Only the four required members throw JsonMemberError; it is turned into GradeEventError here
    // so that callers need to catch one type.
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
    // Computed once, on the first call that gets this far.
    static const qint64 earliest = QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    if (at < earliest)
        throw GradeEventError(QStringLiteral("\"at\" must not be before 2000"));
    if (at > nowMSecs + dayMSecs)
        throw GradeEventError(QStringLiteral("\"at\" must not be more than a day ahead"));
    const QJsonValue recall = json.value(recallKey);
    if (!recall.isUndefined() && !recall.isNull()) {
        const double share = recall.toDouble(-1);
        // The negated range also refuses NaN, for which both comparisons are false.
        if (!recall.isDouble() || !(share >= 0 && share <= 1))
            throw GradeEventError(QStringLiteral("\"recall\" must be a number from 0 to 1"));
        event.recall = share;
    }
    const QJsonValue rating = json.value(ratingKey);
    if (!rating.isUndefined() && !rating.isNull()) {
        // The default of 0 lies below minRating, and the round trip through qint64 refuses 2.5.
        const double value = rating.toDouble(0);
        if (!rating.isDouble() || value != double(qint64(value)) || value < minRating || value > maxRating)
            throw GradeEventError(QStringLiteral("\"rating\" must be %1 to %2").arg(minRating).arg(maxRating));
        event.rating = qint64(value);
    }
    event.detail = RecallDetail::fromJson(json.value(detailKey));
    return event;
}

QJsonObject GradeEvent::toJson() const
{
    // The time is written as it was received, not normalised.
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("itemId"), itemId},
                     {QStringLiteral("grade"), grade},
                     {QStringLiteral("at"), at}};
    if (recall)
        json.insert(recallKey, *recall);
    if (rating)
        json.insert(ratingKey, *rating);
    if (!detail.isEmpty())
        json.insert(detailKey, detail.toJson());
    return json;
}

qint64 GradeEvent::atMSecs() const
{
    return utcMSecsOf(at);
}

bool GradeEvent::sameBody(const GradeEvent &other) const
{
    // The id is left out, and times compare as instants: "14:00:00Z" and "15:00:00+01:00" on one
    // day match here, though operator== tells them apart.
    return itemId == other.itemId && grade == other.grade && atMSecs() == other.atMSecs() && recall == other.recall
           && rating == other.rating && detail == other.detail;
}
