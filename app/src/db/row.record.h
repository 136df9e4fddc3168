#pragma once

#include "table.info.h"
#include "wire.record.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>

class SqlRow;

// The SQL side of records, once for all record types. A record's plain
// fields are its columns, each named like its field in snake_case
// ("lastChange" is last_change), a schedule's fields in its place.
namespace rowrecord {
// A record type's columns, in field order.
QStringList columnNames(const QMetaObject &type);
// The work behind columnsOf and read; names are the type's columnNames.
ColumnValues columns(const QMetaObject &type, const QStringList &names, const void *record);
void read(const QMetaObject &type, const QStringList &names, void *record, const SqlRow &row);

// Worked out once per record type.
template<typename T>
const QStringList &columnNamesOf()
{
    static const QStringList names = columnNames(T::staticMetaObject);
    return names;
}

// Every field of a record as a column value.
template<typename T>
ColumnValues columnsOf(const T &record)
{
    return columns(T::staticMetaObject, columnNamesOf<T>(), &record);
}

// A record from a result row, by column name.
template<typename T>
T read(const SqlRow &row)
{
    T record;
    read(T::staticMetaObject, columnNamesOf<T>(), &record, row);
    return record;
}
} // namespace rowrecord

// A record the application alone keeps: a wire record that also writes and
// reads its own row.
//
//   class Scripture : public RowRecord<Scripture>
//   {
//       Q_GADGET
//       Q_PROPERTY(qint64 id MEMBER m_id)
//       ...
//   };
template<typename T>
class RowRecord : public WireRecord<T>
{
public:
    // Every field as a column value.
    ColumnValues columns() const { return rowrecord::columnsOf(static_cast<const T &>(*this)); }
    // From a result row, by column name.
    static T read(const SqlRow &row) { return rowrecord::read<T>(row); }

    friend bool operator==(const RowRecord &, const RowRecord &) = default;
};
