/*
 * Defines the practice_changes table and turns a schedule into a row for it.
 * PracticeChangesCompanion::insert copies the schedule into optional fields, values names the
 * columns of those that are set, and info describes the table to the code that runs the insert.
 * The column names in all these places have to agree.
 */
#include "practicechanges.db.h"

using namespace Qt::StringLiterals;

PracticeChange::PracticeChange(qint64 id, qint64 itemId, Schedule schedule)
    : m_id(id)
    , m_itemId(itemId)
    , m_schedule(std::move(schedule))
{
}

PracticeChangesCompanion PracticeChangesCompanion::insert(qint64 itemId, const Schedule &schedule)
{
    // Filled by position, so the order must follow the fields of the struct; several neighbours
    // share a type, and a swap would still compile.
    return {itemId,        schedule.grade,      schedule.interval,  schedule.repetition,
            schedule.ease, schedule.lastChange, schedule.stability, schedule.difficulty};
}

ColumnValues PracticeChangesCompanion::values() const
{
    ColumnValues values;
    // A field without a value adds no column.
    const auto add = [&values](const QString &column, const auto &value) { addIfPresent(values, column, value); };
    add(u"item_id"_s, itemId);
    add(u"grade"_s, grade);
    add(u"interval"_s, interval);
    add(u"repetition"_s, repetition);
    add(u"ease"_s, ease);
    add(u"last_change"_s, lastChange);
    add(u"stability"_s, stability);
    add(u"difficulty"_s, difficulty);
    return values;
}

// item_id carries no foreign key, so journal rows may outlive their item. AUTOINCREMENT keeps the
// id of a deleted row from being given out again.
const TableInfo &PracticeChanges::info()
{
    // Built once, on the first call. IF NOT EXISTS leaves an existing table as it is, so a column
    // added here does not reach older databases through this statement.
    static const TableInfo table{
        u"practice_changes"_s,
        u"CREATE TABLE IF NOT EXISTS practice_changes ("
        "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "item_id INTEGER NOT NULL, "
        "grade INTEGER NOT NULL, "
        "interval INTEGER NOT NULL, "
        "repetition INTEGER NOT NULL, "
        "ease REAL NOT NULL, "
        "last_change TEXT NOT NULL, "
        "stability REAL NOT NULL DEFAULT 0, "
        "difficulty REAL NOT NULL DEFAULT 0)"_s,
        {{u"id"_s, u"id"_s, false},
         {u"item_id"_s, u"itemId"_s},
         {u"grade"_s, u"grade"_s},
         {u"interval"_s, u"interval"_s},
         {u"repetition"_s, u"repetition"_s},
         {u"ease"_s, u"ease"_s},
         {u"last_change"_s, u"lastChange"_s},
         {u"stability"_s, u"stability"_s, false},
         {u"difficulty"_s, u"difficulty"_s, false}}};
    return table;
}
