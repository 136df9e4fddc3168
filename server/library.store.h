#pragma once

#include "database.h"
#include "item.draft.h"
#include "records.h"

#include <QHash>
#include <QVariantList>

#include <optional>

// The shared library: tags and items. Writes run inside the caller's
// Transaction, so a request that also touches practice lists stays whole.
class LibraryStore
{
public:
    explicit LibraryStore(const Database &database);

    QList<Tag> tags() const;
    QList<ItemWithTags> itemsByTag(qint64 tagId) const;
    std::optional<ItemWithTags> item(qint64 itemId) const;
    // The items of these ids that exist, in no particular order.
    QList<ItemWithTags> items(const QList<qint64> &itemIds) const;
    std::optional<qint64> creatorOf(qint64 itemId) const;

    // The tags of every item that itemIdsQuery selects (a constant
    // sub-select with bound values), each list in the item's tag order.
    QHash<qint64, QList<Tag>> tagsOfItems(const QString &itemIdsQuery, const QVariantList &values) const;

    ItemWithTags create(const ItemDraft &draft, qint64 userId);
    ItemWithTags update(const ItemDraft &draft, qint64 userId);

    class Batch;

    // The library's side of a user leaving, once their list is gone: the
    // items they created that no list holds go with their tag links, and
    // the tags they created that no item carries any more; the other items
    // and tags stay without a trace of them (created and changed by 0).
    // Runs inside the caller's Transaction.
    struct Release
    {
        qint64 removedItems = 0;
        qint64 keptItems = 0;
    };
    Release releaseItemsOf(qint64 userId);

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
    QList<ItemWithTags> withTags(QList<Item> items, const QString &itemIdsQuery, const QVariantList &values) const;

    const Database &m_database;
    quint64 m_localChanges = 0;
};

// Items written to the library by one user in one go, inside the caller's
// Transaction: each statement prepared once for all of them, each tag the
// drafts name looked up once, and the tag counts and the library's version
// moved once, by finish().
class LibraryStore::Batch
{
public:
    Batch(LibraryStore &library, qint64 userId);

    // The library's item for the draft's Bible passage (see PassageKey), one
    // this batch created included; none for a draft that is no passage or a
    // passage the library lacks. Writes nothing.
    std::optional<qint64> passageItem(const ItemDraft &draft);
    // Looks up the passages of many drafts at once, for passageItem.
    void findPassages(const QList<ItemDraft> &drafts);

    // Stores a new item with its tags and gives its id. HttpError 400 for a
    // tag named by an id this server never gave out and no title.
    qint64 create(const ItemDraft &draft);

    // Gives the item draft.id the draft's title, content and tags.
    void change(const ItemDraft &draft);

    // Writes the counts and the version; the items of itemIds, in their
    // order, with their tags as now stored.
    QList<ItemWithTags> finish(const QList<qint64> &itemIds);

private:
    // The tags a draft names, as replaceTags stores them: an id this server
    // gave out, else found by title or created; each once, in order.
    struct Resolved
    {
        QList<qint64> tagIds;
        bool bible = false;
    };
    Resolved resolve(const QList<ItemDraft::TagRef> &tags);
    // The case-folded title of a tag this server gave out.
    std::optional<QString> keyOfTag(qint64 tagId);
    std::optional<QString> passageKey(const ItemDraft &draft, bool bible) const;
    // The key of a draft whose tags name "Bible", without creating any.
    std::optional<QString> passageKey(const ItemDraft &draft);
    void link(qint64 itemId, const QList<qint64> &tagIds);

    LibraryStore &m_library;
    const Database &m_database;
    const qint64 m_userId;
    QHash<qint64, std::optional<QString>> m_tagKeys;
    QHash<QString, qint64> m_tagIds; // by case-folded title
    QHash<QString, std::optional<qint64>> m_passages; // by key
    QHash<qint64, qint64> m_countChanges; // by tag
    QList<QVariantList> m_links; // item_tags rows to write
    bool m_changed = false;
    PreparedStatement m_insertItem;
};
