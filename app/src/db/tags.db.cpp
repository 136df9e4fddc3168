#include "tags.db.h"

#include "row.json.h"
#include "row.text.h"
#include "sql.row.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

Tag::Tag(qint64 id, QString title, QString lastChange, qint64 changedBy, qint64 count)
    : m_id(id)
    , m_title(std::move(title))
    , m_lastChange(std::move(lastChange))
    , m_changedBy(changedBy)
    , m_count(count)
{
}

QString Tag::toString() const
{
    return RowText(u"Tag"_s)
        .field(u"id"_s, m_id)
        .field(u"title"_s, m_title)
        .field(u"lastChange"_s, m_lastChange)
        .field(u"changedBy"_s, m_changedBy)
        .field(u"count"_s, m_count)
        .toString();
}

QJsonObject Tag::toJson() const
{
    return {{u"id"_s, m_id},
            {u"title"_s, m_title},
            {u"lastChange"_s, m_lastChange},
            {u"changedBy"_s, m_changedBy},
            {u"count"_s, m_count}};
}

ColumnValues Tag::columns() const
{
    return {{u"id"_s, m_id},
            {u"title"_s, m_title},
            {u"last_change"_s, m_lastChange},
            {u"changed_by"_s, m_changedBy},
            {u"count"_s, m_count}};
}

size_t qHash(const Tag &tag, size_t seed)
{
    return qHashMulti(seed, tag.id(), tag.title(), tag.lastChange(), tag.changedBy(), tag.count());
}

const TableInfo &Tags::info()
{
    static const TableInfo table{
        u"tags"_s,
        u"CREATE TABLE IF NOT EXISTS tags ("
        "id INTEGER NOT NULL, "
        "title TEXT NOT NULL, "
        "last_change TEXT NOT NULL, "
        "changed_by INTEGER NOT NULL DEFAULT 0, "
        "count INTEGER NOT NULL DEFAULT 0, "
        "PRIMARY KEY (id))"_s,
        {{u"id"_s, u"id"_s, false},
         {u"title"_s, u"title"_s, true, true},
         {u"last_change"_s, u"lastChange"_s},
         {u"changed_by"_s, u"changedBy"_s, false},
         {u"count"_s, u"count"_s, false}}};
    return table;
}

Tag Tags::read(const SqlRow &row)
{
    return Tag(row.integer(u"id"_s), row.text(u"title"_s), row.text(u"last_change"_s),
               row.integer(u"changed_by"_s), row.integer(u"count"_s));
}

Tag Tags::fromJson(const QJsonObject &json)
{
    return Tag(rowjson::integer(json, u"id"_s), rowjson::text(json, u"title"_s),
               rowjson::text(json, u"lastChange"_s), rowjson::integer(json, u"changedBy"_s),
               rowjson::integer(json, u"count"_s));
}

bool isBibleTag(const Tag &tag)
{
    return tag.title() == u"Bible";
}
