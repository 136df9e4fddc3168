#pragma once

#include "table.info.h"

#include <QJsonObject>
#include <QString>

class SqlRow;

// A row of `item_tags`: one tag carried by one item.
class ItemTag
{
public:
    ItemTag() = default;
    ItemTag(qint64 itemId, qint64 tagId) : m_itemId(itemId), m_tagId(tagId) {}

    qint64 itemId() const { return m_itemId; }
    qint64 tagId() const { return m_tagId; }

    QString toString() const;
    QJsonObject toJson() const;

    friend bool operator==(const ItemTag &, const ItemTag &) = default;

private:
    qint64 m_itemId = 0;
    qint64 m_tagId = 0;
};

size_t qHash(const ItemTag &link, size_t seed = 0);

// The `item_tags` table.
class ItemTags
{
public:
    static const TableInfo &info();
    static ItemTag read(const SqlRow &row);
};
