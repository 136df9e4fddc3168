#include "copyright.db.h"

#include "row.text.h"
#include "sql.row.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

QString CopyrightData::toString() const
{
    return RowText(u"CopyrightData"_s).field(u"version"_s, m_version).field(u"content"_s, m_content).toString();
}

QJsonObject CopyrightData::toJson() const
{
    return {{u"version"_s, m_version}, {u"content"_s, m_content}};
}

ColumnValues CopyrightData::columns() const
{
    return {{u"version"_s, m_version}, {u"content"_s, m_content}};
}

size_t qHash(const CopyrightData &copyright, size_t seed)
{
    return qHashMulti(seed, copyright.version(), copyright.content());
}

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

CopyrightData Copyright::read(const SqlRow &row)
{
    return CopyrightData(row.text(u"version"_s), row.text(u"content"_s));
}
