/*
 * Holds the schema of the items table and the reading of items sent by the server, which fills in
 * a missing creator before the record is parsed.
 */
#include "items.db.h"

using namespace Qt::StringLiterals;

Item Items::fromJson(const QJsonObject &json)
{
    // Answers from before the server named creators carry none.
    const bool named = !json.value(u"createdBy"_s).isUndefined() || !json.value(u"CreatedBy"_s).isUndefined();
    // Either spelling counts as named. Only an absent key is undefined, so a null creator also
    // goes to Item::fromJson() as it stands.
    if (named)
        return Item::fromJson(json);
    QJsonObject withCreator = json;
    // Changes the copy alone, since the caller's object is const; 0 is also the column's default
    // in the schema below.
    withCreator.insert(u"createdBy"_s, 0);
    return Item::fromJson(withCreator);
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
        "created_by INTEGER NOT NULL DEFAULT 0, "
        "PRIMARY KEY (id))"_s,
        {{u"id"_s, u"id"_s, false},
         {u"title"_s, u"title"_s, true, true},
         {u"content"_s, u"content"_s},
         {u"last_change"_s, u"lastChange"_s},
         {u"changed_by"_s, u"changedBy"_s, false},
         {u"created_by"_s, u"createdBy"_s, false}}};
    return table;
}
