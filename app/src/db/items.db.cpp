#include "items.db.h"

#include "row.json.h"
#include "row.text.h"
#include "sql.row.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

Item::Item(qint64 id, QString title, QString content, QString lastChange, qint64 changedBy)
    : m_id(id)
    , m_title(std::move(title))
    , m_content(std::move(content))
    , m_lastChange(std::move(lastChange))
    , m_changedBy(changedBy)
{
}

QString Item::toString() const
{
    return RowText(u"Item"_s)
        .field(u"id"_s, m_id)
        .field(u"title"_s, m_title)
        .field(u"content"_s, m_content)
        .field(u"lastChange"_s, m_lastChange)
        .field(u"changedBy"_s, m_changedBy)
        .toString();
}

QJsonObject Item::toJson() const
{
    return {{u"id"_s, m_id},
            {u"title"_s, m_title},
            {u"content"_s, m_content},
            {u"lastChange"_s, m_lastChange},
            {u"changedBy"_s, m_changedBy}};
}

ColumnValues Item::columns() const
{
    return {{u"id"_s, m_id},
            {u"title"_s, m_title},
            {u"content"_s, m_content},
            {u"last_change"_s, m_lastChange},
            {u"changed_by"_s, m_changedBy}};
}

size_t qHash(const Item &item, size_t seed)
{
    return qHashMulti(seed, item.id(), item.title(), item.content(), item.lastChange(), item.changedBy());
}

const TableInfo &Items::info()
{
    static const TableInfo table{
        u"items"_s,
        u"CREATE TABLE IF NOT EXISTS items ("
        "id INTEGER NOT NULL, "
        "title TEXT NOT NULL, "
        "content TEXT NOT NULL, "
        "last_change TEXT NOT NULL, "
        "changed_by INTEGER NOT NULL DEFAULT 0, "
        "PRIMARY KEY (id))"_s,
        {{u"id"_s, u"id"_s, false},
         {u"title"_s, u"title"_s, true, true},
         {u"content"_s, u"content"_s},
         {u"last_change"_s, u"lastChange"_s},
         {u"changed_by"_s, u"changedBy"_s, false}}};
    return table;
}

Item Items::read(const SqlRow &row)
{
    return Item(row.integer(u"id"_s), row.text(u"title"_s),
                row.text(u"content"_s), row.text(u"last_change"_s),
                row.integer(u"changed_by"_s));
}

Item Items::fromJson(const QJsonObject &json)
{
    return Item(rowjson::integer(json, u"id"_s), rowjson::text(json, u"title"_s),
                rowjson::text(json, u"content"_s),
                rowjson::text(json, u"lastChange"_s),
                rowjson::integer(json, u"changedBy"_s));
}
