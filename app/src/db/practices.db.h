#pragma once

#include "row.record.h"
#include "table.info.h"

#include <QString>
#include <chrono>
#include <optional>

// A row of `practices`: one entry of the practice list with its SuperMemo-2
// schedule. The store never writes user_id, so it is always 0.
class Practice : public RowRecord<Practice>
{
    Q_GADGET
    Q_PROPERTY(qint64 userId MEMBER m_userId)
    Q_PROPERTY(qint64 itemId MEMBER m_itemId)
    Q_PROPERTY(qint64 grade MEMBER m_grade)
    Q_PROPERTY(qint64 interval MEMBER m_interval)
    Q_PROPERTY(qint64 repetition MEMBER m_repetition)
    Q_PROPERTY(double ease MEMBER m_ease)
    Q_PROPERTY(QString lastChange MEMBER m_lastChange)

public:
    Practice() = default;
    Practice(qint64 userId, qint64 itemId, qint64 grade, qint64 interval, qint64 repetition, double ease,
             QString lastChange);

    qint64 userId() const { return m_userId; }
    qint64 itemId() const { return m_itemId; }
    qint64 grade() const { return m_grade; }
    qint64 interval() const { return m_interval; }
    qint64 repetition() const { return m_repetition; }
    double ease() const { return m_ease; }
    const QString &lastChange() const { return m_lastChange; }

    friend bool operator==(const Practice &, const Practice &) = default;

private:
    qint64 m_userId = 0;
    qint64 m_itemId = 0;
    qint64 m_grade = 0;
    qint64 m_interval = 0;
    qint64 m_repetition = 0;
    double m_ease = 2.5;
    QString m_lastChange;
};

// Values to write into `practices`; user_id is never among them.
struct PracticesCompanion
{
    std::optional<qint64> itemId;
    std::optional<qint64> grade;
    std::optional<qint64> interval;
    std::optional<qint64> repetition;
    std::optional<double> ease;
    std::optional<QString> lastChange;

    static PracticesCompanion insert(qint64 itemId, qint64 grade, QString lastChange,
                                     std::optional<qint64> interval = {},
                                     std::optional<qint64> repetition = {}, std::optional<double> ease = {});
    ColumnValues values() const;
};

// The `practices` table.
class Practices
{
public:
    static const TableInfo &info();
    static Practice read(const SqlRow &row) { return Practice::read(row); }
    // A fresh schedule for an item, not stored yet.
    static Practice getNew(qint64 itemId);
    // Reads a schedule the server sent; throws JsonTypeError.
    static Practice fromJson(const QJsonObject &json) { return Practice::fromJson(json); }
};

// A moment as UTC ISO-8601 text: milliseconds, microseconds only when they
// are not zero, then "Z" (2024-03-05T14:07:09.123456Z).
QString utcTimeStamp(std::chrono::system_clock::time_point at = std::chrono::system_clock::now());
