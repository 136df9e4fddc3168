#pragma once

#include "row.record.h"
#include "table.info.h"

#include <QString>
#include <optional>

// A row of `practice_changes`: the journal of practice results.
class PracticeChange : public RowRecord<PracticeChange>
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER m_id)
    Q_PROPERTY(qint64 itemId MEMBER m_itemId)
    Q_PROPERTY(qint64 grade MEMBER m_grade)
    Q_PROPERTY(qint64 interval MEMBER m_interval)
    Q_PROPERTY(qint64 repetition MEMBER m_repetition)
    Q_PROPERTY(double ease MEMBER m_ease)
    Q_PROPERTY(QString lastChange MEMBER m_lastChange)

public:
    PracticeChange() = default;
    PracticeChange(qint64 id, qint64 itemId, qint64 grade, qint64 interval, qint64 repetition, double ease,
                   QString lastChange);

    qint64 id() const { return m_id; }
    qint64 itemId() const { return m_itemId; }
    qint64 grade() const { return m_grade; }
    qint64 interval() const { return m_interval; }
    qint64 repetition() const { return m_repetition; }
    double ease() const { return m_ease; }
    const QString &lastChange() const { return m_lastChange; }

    friend bool operator==(const PracticeChange &, const PracticeChange &) = default;

private:
    qint64 m_id = 0;
    qint64 m_itemId = 0;
    qint64 m_grade = 0;
    qint64 m_interval = 0;
    qint64 m_repetition = 0;
    double m_ease = 0;
    QString m_lastChange;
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

    static PracticeChangesCompanion insert(qint64 itemId, qint64 grade, qint64 interval, qint64 repetition,
                                           double ease, QString lastChange);
    ColumnValues values() const;
};

// The `practice_changes` table.
class PracticeChanges
{
public:
    static const TableInfo &info();
    static PracticeChange read(const SqlRow &row) { return PracticeChange::read(row); }
};
