#include "itemtags.db.h"

#include "row.text.h"
#include "sql.row.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

QString ItemTag::toString() const
{
    return RowText(u"ItemTag"_s).field(u"itemId"_s, m_itemId).field(u"tagId"_s, m_tagId).toString();
}

QJsonObject ItemTag::toJson() const
{
    return {{u"itemId"_s, m_itemId}, {u"tagId"_s, m_tagId}};
}

size_t qHash(const ItemTag &link, size_t seed)
{
    return qHashMulti(seed, link.itemId(), link.tagId());
}

const TableInfo &ItemTags::info()
{
    static const TableInfo table{
        u"item_tags"_s,
        u"CREATE TABLE IF NOT EXISTS item_tags ("
        "item_id INTEGER NOT NULL REFERENCES items (id), "
        "tag_id INTEGER NOT NULL REFERENCES tags (id), "
        "PRIMARY KEY (item_id, tag_id))"_s,
        {{u"item_id"_s, u"itemId"_s}, {u"tag_id"_s, u"tagId"_s}}};
    return table;
}

ItemTag ItemTags::read(const SqlRow &row)
{
    return ItemTag(row.integer(u"item_id"_s), row.integer(u"tag_id"_s));
}
