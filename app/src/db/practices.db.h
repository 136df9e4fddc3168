#pragma once

#include "row.record.h"
#include "schedule.h"
#include "table.info.h"
#include "wire.records.h"

#include <QString>
#include <chrono>
#include <optional>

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

// The `practices` table. The store never writes user_id, so a stored
// practice's userId is always 0.
class Practices
{
public:
    static const TableInfo &info();
    static Practice read(const SqlRow &row) { return rowrecord::read<Practice>(row); }
    // A fresh schedule for an item, not stored yet.
    static Practice getNew(qint64 itemId);
    // Reads a schedule the server sent; throws JsonTypeError.
    static Practice fromJson(const QJsonObject &json) { return Practice::fromJson(json); }
};

// A moment as UTC ISO-8601 text: milliseconds, microseconds only when they
// are not zero, then "Z" (2024-03-05T14:07:09.123456Z).
QString utcTimeStamp(std::chrono::system_clock::time_point at = std::chrono::system_clock::now());
