#pragma once

#include "row.record.h"
#include "table.info.h"
#include "wire.records.h"

// The `tags` table.
class Tags
{
public:
    static const TableInfo &info();
    static Tag read(const SqlRow &row) { return rowrecord::read<Tag>(row); }
    static ColumnValues columns(const Tag &tag) { return rowrecord::columnsOf(tag); }
    // Reads a tag the server sent; throws JsonTypeError.
    static Tag fromJson(const QJsonObject &json) { return Tag::fromJson(json); }
};

// The tag that marks scripture items: exactly "Bible".
bool isBibleTag(const Tag &tag);
