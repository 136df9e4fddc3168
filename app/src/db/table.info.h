#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

// One column of a local table: its SQL name, the record's field name (used in
// integrity messages) and what the integrity check asks of it.
struct Column
{
    QString name;
    QString field;
    bool requiredOnInsert = true;
    bool isTitle = false; // 1 to 100 characters
};

struct TableInfo
{
    QString name;
    QString createStatement;
    QList<Column> columns;
};

// The values one write stores; columns left out keep their defaults (insert)
// or their current values (update).
struct ColumnValue
{
    QString column;
    QVariant value;
};
using ColumnValues = QList<ColumnValue>;

template<typename T>
void addIfPresent(ColumnValues &values, const QString &column, const std::optional<T> &value)
{
    if (value)
        values.append({column, QVariant::fromValue(*value)});
}

// The values without one column.
ColumnValues without(ColumnValues values, const QString &column);

enum class WriteKind { insert, update };

// Throws InvalidDataException listing every failed column as "• field: reason".
void checkIntegrity(const TableInfo &table, const ColumnValues &values, WriteKind kind);
