#include "copyright.db.h"

using namespace Qt::StringLiterals;

const TableInfo &Copyright::info()
{
    static const TableInfo table{
        u"copyright"_s,
        u"CREATE TABLE IF NOT EXISTS copyright ("
        "version TEXT NOT NULL, "
        "content TEXT NOT NULL, "
        "PRIMARY KEY (version))"_s,
        {{u"version"_s, u"version"_s}, {u"content"_s, u"content"_s}}};
    return table;
}
