#pragma once

#include "row.record.h"
#include "schedule.h"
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
    Q_PROPERTY(Schedule schedule MEMBER m_schedule)

public:
    Practice() = default;
    Practice(qint64 userId, qint64 itemId, Schedule schedule);

    qint64 userId() const { return m_userId; }
    qint64 itemId() const { return m_itemId; }
    const Schedule &schedule() const { return m_schedule; }

    friend bool operator==(const Practice &, const Practice &) = default;

private:
    qint64 m_userId = 0;
    qint64 m_itemId = 0;
    Schedule m_schedule;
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
    std::optional<double> stability;
    std::optional<double> difficulty;

    static PracticesCompanion insert(qint64 itemId, const Schedule &schedule);
    // The schedule columns alone, as an update writes them.
    static PracticesCompanion update(const Schedule &schedule);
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
