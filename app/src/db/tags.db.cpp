/*
 * Describes the tags table for creating it and for checking writes, and recognises the Bible tag
 * by its exact, case-sensitive title.
 */
#include "tags.db.h"

using namespace Qt::StringLiterals;

const TableInfo &Tags::info()
{
    // The first flag, when false, lets an insert omit the column, as createTag does with count;
    // the second puts title under the length check.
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

bool isBibleTag(const Tag &tag)
{
    return tag.title() == u"Bible";
}
