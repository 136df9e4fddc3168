#pragma once

#include "row.record.h"
#include "schedule.h"
#include "table.info.h"

#include <QString>
#include <optional>

// A row of `practice_changes`: the journal of practice results.
class PracticeChange : public RowRecord<PracticeChange>
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER m_id)
    Q_PROPERTY(qint64 itemId MEMBER m_itemId)
    Q_PROPERTY(Schedule schedule MEMBER m_schedule)

public:
    PracticeChange() = default;
    PracticeChange(qint64 id, qint64 itemId, Schedule schedule);

    qint64 id() const { return m_id; }
    qint64 itemId() const { return m_itemId; }
    // The schedule the practice left.
    const Schedule &schedule() const { return m_schedule; }

    friend bool operator==(const PracticeChange &, const PracticeChange &) = default;

private:
    qint64 m_id = 0;
    qint64 m_itemId = 0;
    Schedule m_schedule;
};

// Values to write into `practice_changes`; the id is assigned by the database.
struct PracticeChangesCompanion
{
    std::optional<qint64> itemId;
    std::optional<qint64> grade;
    std::optional<qint64> interval;
    std::optional<qint64> repetition;
    std::optional<double> ease;
    std::optional<QString> lastChange;
    std::optional<double> stability;
    std::optional<double> difficulty;

    static PracticeChangesCompanion insert(qint64 itemId, const Schedule &schedule);
    ColumnValues values() const;
};

// The `practice_changes` table.
class PracticeChanges
{
public:
    static const TableInfo &info();
    static PracticeChange read(const SqlRow &row) { return PracticeChange::read(row); }
};
