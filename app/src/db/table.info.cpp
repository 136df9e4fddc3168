/*
 * Checks the values of a write against a table's column list before any SQL is built from them.
 * Problems are collected first and thrown together, so one exception names them all.
 */
#include "table.info.h"

#include "db.exception.h"

#include <QStringList>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The message in checkIntegrity spells this number out, so change both together.
constexpr qsizetype maxTitleLength = 100;

// Returns the first match, as a pointer into the caller's list that is valid only while that list
// is unchanged.
const ColumnValue *find(const ColumnValues &values, const QString &column)
{
    const auto it = std::find_if(values.cbegin(), values.cend(),
                                 [&](const ColumnValue &v) { return v.column == column; });
    return it == values.cend() ? nullptr : &*it;
}

} // namespace

void checkIntegrity(const TableInfo &table, const ColumnValues &values, WriteKind kind)
{
    QStringList failures;
    for (const ColumnValue &value : values) {
        const bool known = std::any_of(table.columns.cbegin(), table.columns.cend(),
                                       [&](const Column &column) { return column.name == value.column; });
        if (!known)
            failures << u"• %1: No such column"_s.arg(value.column);
    }
    for (const Column &column : table.columns) {
        const ColumnValue *value = find(values, column.name);
        QString reason;
        if (!value) {
            // An update may leave out any column, even a title, because the row keeps its value.
            if (kind == WriteKind::insert && column.requiredOnInsert)
                reason = u"This value was required, but isn't present"_s;
        } else if (column.isTitle) {
            // Counts UTF-16 units: 100 pass and 101 fail. A null value reads as empty text and
            // fails as too short.
            const qsizetype length = value->value.toString().size();
            if (length < 1)
                reason = u"Must at least be 1 characters long."_s;
            else if (length > maxTitleLength)
                reason = u"Must at most be 100 characters long."_s;
        }
        if (!reason.isEmpty())
            failures << u"• %1: %2"_s.arg(column.field, reason);
    }
    if (!failures.isEmpty())
        throw InvalidDataException(u"Invalid data for table %1:\n%2"_s
                                       .arg(table.name, failures.join(QLatin1Char('\n'))));
}

ColumnValues without(ColumnValues values, const QString &column)
{
    // The list was passed by value, so the caller's own stays as it was.
    values.removeIf([&](const ColumnValue &value) { return value.column == column; });
    return values;
}
