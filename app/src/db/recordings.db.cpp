/*
 * Describes the recordings table; its item must exist, and keeping one row per item is up to the
 * writer.
 */
#include "recordings.db.h"

using namespace Qt::StringLiterals;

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
