/*
 * Pairs the value type for one link between an item and a tag with the description of the table
 * that stores it.
 */
#pragma once

#include "row.record.h"
#include "table.info.h"

// A row of `item_tags`: one tag carried by one item.
class ItemTag : public RowRecord<ItemTag>
{
    // These property names match the second names in ItemTags::info(), itemId for item_id and
    // tagId for tag_id, and must stay in step with them.
    Q_GADGET
    Q_PROPERTY(qint64 itemId MEMBER m_itemId)
    Q_PROPERTY(qint64 tagId MEMBER m_tagId)

public:
    ItemTag() = default;
    ItemTag(qint64 itemId, qint64 tagId) : m_itemId(itemId), m_tagId(tagId) {}

    qint64 itemId() const { return m_itemId; }
    qint64 tagId() const { return m_tagId; }

    friend bool operator==(const ItemTag &, const ItemTag &) = default;

private:
    qint64 m_itemId = 0;
    qint64 m_tagId = 0;
};

// The `item_tags` table.
class ItemTags
{
public:
    static const TableInfo &info();
    static ItemTag read(const SqlRow &row) { return ItemTag::read(row); }
};
