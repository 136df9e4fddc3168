#include "practicechanges.db.h"

#include "row.text.h"
#include "sql.row.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

PracticeChange::PracticeChange(qint64 id, qint64 itemId, qint64 grade, qint64 interval, qint64 repetition,
                               double ease, QString lastChange)
    : m_id(id)
    , m_itemId(itemId)
    , m_grade(grade)
    , m_interval(interval)
    , m_repetition(repetition)
    , m_ease(ease)
    , m_lastChange(std::move(lastChange))
{
}

QString PracticeChange::toString() const
{
    return RowText(u"PracticeChange"_s)
        .field(u"id"_s, m_id)
        .field(u"itemId"_s, m_itemId)
        .field(u"grade"_s, m_grade)
        .field(u"interval"_s, m_interval)
        .field(u"repetition"_s, m_repetition)
        .field(u"ease"_s, m_ease)
        .field(u"lastChange"_s, m_lastChange)
        .toString();
}

QJsonObject PracticeChange::toJson() const
{
    return {{u"id"_s, m_id},
            {u"itemId"_s, m_itemId},
            {u"grade"_s, m_grade},
            {u"interval"_s, m_interval},
            {u"repetition"_s, m_repetition},
            {u"ease"_s, m_ease},
            {u"lastChange"_s, m_lastChange}};
}

size_t qHash(const PracticeChange &change, size_t seed)
{
    return qHashMulti(seed, change.id(), change.itemId(), change.grade(), change.interval(), change.repetition(),
                      change.ease(), change.lastChange());
}

PracticeChangesCompanion PracticeChangesCompanion::insert(qint64 itemId, qint64 grade, qint64 interval,
                                                          qint64 repetition, double ease, QString lastChange)
{
    return {itemId, grade, interval, repetition, ease, std::move(lastChange)};
}

ColumnValues PracticeChangesCompanion::values() const
{
    ColumnValues values;
    const auto add = [&values](const QString &column, const auto &value) { addIfPresent(values, column, value); };
    add(u"item_id"_s, itemId);
    add(u"grade"_s, grade);
    add(u"interval"_s, interval);
    add(u"repetition"_s, repetition);
    add(u"ease"_s, ease);
    add(u"last_change"_s, lastChange);
    return values;
}

const TableInfo &PracticeChanges::info()
{
    static const TableInfo table{
        u"practice_changes"_s,
        u"CREATE TABLE IF NOT EXISTS practice_changes ("
        "id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
        "item_id INTEGER NOT NULL, "
        "grade INTEGER NOT NULL, "
        "interval INTEGER NOT NULL, "
        "repetition INTEGER NOT NULL, "
        "ease REAL NOT NULL, "
        "last_change TEXT NOT NULL)"_s,
        {{u"id"_s, u"id"_s, false},
         {u"item_id"_s, u"itemId"_s},
         {u"grade"_s, u"grade"_s},
         {u"interval"_s, u"interval"_s},
         {u"repetition"_s, u"repetition"_s},
         {u"ease"_s, u"ease"_s},
         {u"last_change"_s, u"lastChange"_s}}};
    return table;
}

PracticeChange PracticeChanges::read(const SqlRow &row)
{
    return PracticeChange(row.integer(u"id"_s), row.integer(u"item_id"_s), row.integer(u"grade"_s),
                          row.integer(u"interval"_s), row.integer(u"repetition"_s), row.real(u"ease"_s),
                          row.text(u"last_change"_s));
}
