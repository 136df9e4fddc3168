#pragma once

#include "schedule.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <stdexcept>

// One graded practice as the application gives it: its own id (a UUID made
// when the grade is given), the item, the grade and the moment (UTC).
struct GradeEvent
{
    QString id;
    qint64 itemId = 0;
    qint64 grade = 0;
    QString at; // ISO 8601 with milliseconds, UTC

    // The grades the practice modes give.
    static constexpr qint64 minGrade = 1;
    static constexpr qint64 maxGrade = 6;

    // {"id","itemId","grade","at"}; throws GradeEventError naming the first
    // member that is missing, of the wrong type or out of bounds. `nowMSecs`
    // bounds the time: at most a day ahead, and not before 2000.
    static GradeEvent fromJson(const QJsonObject &json, qint64 nowMSecs);
    QJsonObject toJson() const;

    // Milliseconds since 1970 of `at` (a time without zone is UTC).
    qint64 atMSecs() const;

    // The same grade of the same item at the same moment.
    bool sameBody(const GradeEvent &other) const;

    friend bool operator==(const GradeEvent &, const GradeEvent &) = default;
};

class GradeEventError : public std::runtime_error
{
public:
    explicit GradeEventError(const QString &reason);
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

// The id as a UUID in its canonical lower-case form; empty when it is none.
QString canonicalEventId(const QString &text);

// Milliseconds since 1970 of an ISO 8601 time; a time without zone is UTC.
// -1 when it does not parse.
qint64 utcMSecsOf(const QString &timeStamp);
