#pragma once

#include "item.draft.h"
#include "records.h"

#include <QHash>
#include <QVariantList>

#include <optional>

class Database;

// The shared library: tags and items. Writes run inside the caller's
// Transaction, so a request that also touches practice lists stays whole.
class LibraryStore
{
public:
    explicit LibraryStore(const Database &database);

    QList<Tag> tags() const;
    QList<ItemWithTags> itemsByTag(qint64 tagId) const;
    std::optional<ItemWithTags> item(qint64 itemId) const;
    std::optional<qint64> creatorOf(qint64 itemId) const;

    // The tags of every item that itemIdsQuery selects (a constant
    // sub-select with bound values), each list in the item's tag order.
    QHash<qint64, QList<Tag>> tagsOfItems(const QString &itemIdsQuery, const QVariantList &values) const;

    ItemWithTags create(const ItemDraft &draft, qint64 userId);
    ItemWithTags update(const ItemDraft &draft, qint64 userId);

    // Finds the tag by title, ignoring case, or creates it.
    qint64 tagIdForTitle(const QString &title, qint64 userId);

    // Grows with every committed change of tags or items, from any
    // instance on the same database.
    qint64 version() const;

    // Changes made through this object, committed or not: lets a cache of
    // this instance see its own writes at once.
    quint64 localChanges() const { return m_localChanges; }

    // Reads the columns of Item in order, starting at column first.
    static Item itemFromQuery(const class QSqlQuery &query, int first);

private:
    void markChanged();
    void replaceTags(qint64 itemId, const QList<ItemDraft::TagRef> &tags, qint64 userId);
    QList<ItemWithTags> withTags(QList<Item> items, const QString &itemIdsQuery, const QVariantList &values) const;

    const Database &m_database;
    quint64 m_localChanges = 0;
};
