/*
 * Looks a value up by its possibly prefixed name and throws when the result lacks it, so a wrong
 * name can't pass for 0 or empty text.
 */
#include "sql.row.h"

#include "db.exception.h"

using namespace Qt::StringLiterals;

QVariant SqlRow::value(const QString &column) const
{
    const QString name = m_prefix.isEmpty() ? column : m_prefix + QLatin1Char('.') + column;
    const int index = m_record.indexOf(name);
    if (index < 0)
        throw DatabaseException(u"No column %1 in the result"_s.arg(name));
    return m_query.value(index);
}
