/*
 * Describes the item_tags table once; its key allows a pair one time, and both columns refer to
 * rows that must exist first.
 */
#include "itemtags.db.h"

using namespace Qt::StringLiterals;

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
