#include "recordings.db.h"

#include "row.text.h"
#include "sql.row.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

QString Recording::toString() const
{
    return RowText(u"Recording"_s).field(u"itemId"_s, m_itemId).field(u"filePath"_s, m_filePath).toString();
}

QJsonObject Recording::toJson() const
{
    return {{u"itemId"_s, m_itemId}, {u"filePath"_s, m_filePath}};
}

ColumnValues Recording::columns() const
{
    return {{u"item_id"_s, m_itemId}, {u"file_path"_s, m_filePath}};
}

size_t qHash(const Recording &recording, size_t seed)
{
    return qHashMulti(seed, recording.itemId(), recording.filePath());
}

const TableInfo &Recordings::info()
{
    static const TableInfo table{
        u"recordings"_s,
        u"CREATE TABLE IF NOT EXISTS recordings ("
        "item_id INTEGER NOT NULL REFERENCES items (id), "
        "file_path TEXT NOT NULL)"_s,
        {{u"item_id"_s, u"itemId"_s}, {u"file_path"_s, u"filePath"_s}}};
    return table;
}

Recording Recordings::read(const SqlRow &row)
{
    return Recording(row.integer(u"item_id"_s), row.text(u"file_path"_s));
}
