#pragma once

#include "row.record.h"
#include "table.info.h"
#include "wire.records.h"

// The `items` table.
class Items
{
public:
    static const TableInfo &info();
    static Item read(const SqlRow &row) { return rowrecord::read<Item>(row); }
    static ColumnValues columns(const Item &item) { return rowrecord::columnsOf(item); }
    // Reads an item the server sent; a missing "createdBy" reads as 0.
    // Throws JsonTypeError.
    static Item fromJson(const QJsonObject &json);
};
