#pragma once

#include "schedule.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// What a practice mode saw of memory, as counts.
struct RecallDetail
{
    std::optional<qint64> words;       // in the passage
    std::optional<qint64> fromMemory;  // Type, Speak: words not supplied by the timer or a hint
    std::optional<qint64> corrections; // Rearrange: wrong drops and moves back
    bool firstLetters = false;         // Type taking each word from its first letter

    bool isEmpty() const { return !words && !fromMemory && !corrections && !firstLetters; }
    // Known members only, each a whole number of at least 0 (firstLetters a
    // boolean), fromMemory at most words; throws GradeEventError.
    static RecallDetail fromJson(const QJsonValue &json);
    QJsonObject toJson() const;

    friend bool operator==(const RecallDetail &, const RecallDetail &) = default;
};

// What a completed practice mode saw: the share recalled (none for study)
// and the counts behind it.
struct PracticeOutcome
{
    std::optional<double> recall;
    RecallDetail detail{};
};

// One graded practice as the application gives it: its own id (a UUID made
// when the grade is given), the item, the grade, the moment (UTC), and what
// the mode saw of memory. A practice without `recall` or `rating` was study
// (look over, record, listen).
struct GradeEvent
{
    QString id;
    qint64 itemId = 0;
    qint64 grade = 0;
    QString at; // ISO 8601 with milliseconds, UTC
    std::optional<double> recall{}; // 0-1: the share recalled
    std::optional<qint64> rating{}; // 1-4 (again, hard, good, easy), said outright
    RecallDetail detail{};

    // The grades the practice modes give.
    static constexpr qint64 minGrade = 1;
    static constexpr qint64 maxGrade = 6;
    // Listen's: study by ear, which the daily goal leaves out.
    static constexpr qint64 listenGrade = 3;
    static constexpr qint64 minRating = 1;
    static constexpr qint64 maxRating = 4;

    bool isStudy() const { return !recall && !rating; }

    // {"id","itemId","grade","at"} and, when given, "recall", "rating" and
    // "detail"; throws GradeEventError naming the first member that is
    // missing, of the wrong type or out of bounds. `nowMSecs` bounds the
    // time: at most a day ahead, and not before 2000.
    static GradeEvent fromJson(const QJsonObject &json, qint64 nowMSecs);
    QJsonObject toJson() const;

    // Milliseconds since 1970 of `at` (a time without zone is UTC).
    qint64 atMSecs() const;

    // The same grade of the same item at the same moment, with the same recall.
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

// The UTC calendar day of an ISO 8601 time, read without a full parse when
// it is written in UTC, as the stores write it; invalid when it does not parse.
QDate utcDateOf(const QString &timeStamp);
