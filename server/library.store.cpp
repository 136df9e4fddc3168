#include "library.store.h"

#include "database.h"
#include "http.error.h"
#include "timestamp.h"

#include <QSqlQuery>

namespace {

const QString tagColumns = QStringLiteral("t.id, t.title, t.last_change, t.changed_by, t.item_count");

const QString itemColumns = QStringLiteral(
    "i.id, i.title, i.content, i.last_change, i.changed_by, i.created_by");

Tag tagFromQuery(const QSqlQuery &query, int first)
{
    return {query.value(first).toLongLong(), query.value(first + 1).toString(),
            query.value(first + 2).toString(), query.value(first + 3).toLongLong(),
            query.value(first + 4).toLongLong()};
}

} // namespace

LibraryStore::LibraryStore(const Database &database)
    : m_database(database)
{
}

Item LibraryStore::itemFromQuery(const QSqlQuery &query, int first)
{
    Item item(query.value(first).toLongLong(), query.value(first + 1).toString(), query.value(first + 2).toString(),
              query.value(first + 3).toString(), query.value(first + 4).toLongLong());
    item.setCreatedBy(query.value(first + 5).toLongLong());
    return item;
}

QList<Tag> LibraryStore::tags() const
{
    auto query = m_database.run(QStringLiteral("SELECT %1 FROM tags t ORDER BY t.id").arg(tagColumns));
    QList<Tag> tags;
    while (query.next())
        tags.append(tagFromQuery(query, 0));
    return tags;
}

QList<ItemWithTags> LibraryStore::itemsByTag(qint64 tagId) const
{
    const QString ids = QStringLiteral("SELECT item_id FROM item_tags WHERE tag_id = ?");
    auto query = m_database.run(
        QStringLiteral("SELECT %1 FROM items i WHERE i.id IN (%2) ORDER BY i.id").arg(itemColumns, ids), {tagId});
    QList<Item> items;
    while (query.next())
        items.append(itemFromQuery(query, 0));
    return withTags(std::move(items), ids, {tagId});
}

std::optional<ItemWithTags> LibraryStore::item(qint64 itemId) const
{
    auto query = m_database.run(QStringLiteral("SELECT %1 FROM items i WHERE i.id = ?").arg(itemColumns), {itemId});
    if (!query.next())
        return std::nullopt;
    const auto found = withTags({itemFromQuery(query, 0)}, QStringLiteral("SELECT id FROM items WHERE id = ?"), {itemId});
    return found.first();
}

std::optional<qint64> LibraryStore::creatorOf(qint64 itemId) const
{
    const auto creator = m_database.scalar(QStringLiteral("SELECT created_by FROM items WHERE id = ?"), {itemId});
    if (!creator.isValid())
        return std::nullopt;
    return creator.toLongLong();
}

QHash<qint64, QList<Tag>> LibraryStore::tagsOfItems(const QString &itemIdsQuery, const QVariantList &values) const
{
    auto query = m_database.run(QStringLiteral("SELECT x.item_id, %1 FROM item_tags x JOIN tags t ON t.id = x.tag_id"
                                               " WHERE x.item_id IN (%2) ORDER BY x.item_id, x.position")
                                    .arg(tagColumns, itemIdsQuery),
                                values);
    QHash<qint64, QList<Tag>> tags;
    while (query.next())
        tags[query.value(0).toLongLong()].append(tagFromQuery(query, 1));
    return tags;
}

QList<ItemWithTags> LibraryStore::withTags(QList<Item> items, const QString &itemIdsQuery,
                                           const QVariantList &values) const
{
    const auto tags = tagsOfItems(itemIdsQuery, values);
    QList<ItemWithTags> result;
    result.reserve(items.size());
    for (auto &item : items) {
        const qint64 id = item.id();
        result.append({std::move(item), tags.value(id)});
    }
    return result;
}

ItemWithTags LibraryStore::create(const ItemDraft &draft, qint64 userId)
{
    const qint64 itemId = m_database
                              .scalar(QStringLiteral("INSERT INTO items (title, content, last_change, changed_by, created_by)"
                                                     " VALUES (?, ?, ?, ?, ?) RETURNING id"),
                                      {draft.title, draft.content, currentTimestamp(), userId, userId})
                              .toLongLong();
    replaceTags(itemId, draft.tags, userId);
    markChanged();
    return *item(itemId);
}

ItemWithTags LibraryStore::update(const ItemDraft &draft, qint64 userId)
{
    m_database.run(QStringLiteral("UPDATE items SET title = ?, content = ?, last_change = ?, changed_by = ? WHERE id = ?"),
                   {draft.title, draft.content, currentTimestamp(), userId, *draft.id});
    replaceTags(*draft.id, draft.tags, userId);
    markChanged();
    return *item(*draft.id);
}

void LibraryStore::replaceTags(qint64 itemId, const QList<ItemDraft::TagRef> &tags, qint64 userId)
{
    m_database.run(QStringLiteral("UPDATE tags SET item_count = item_count - 1"
                                  " WHERE id IN (SELECT tag_id FROM item_tags WHERE item_id = ?)"),
                   {itemId});
    m_database.run(QStringLiteral("DELETE FROM item_tags WHERE item_id = ?"), {itemId});
    QList<qint64> linked;
    for (const auto &ref : tags) {
        const bool known = ref.id > 0
            && m_database.scalar(QStringLiteral("SELECT 1 FROM tags WHERE id = ?"), {ref.id}).isValid();
        if (!known && ref.title.isEmpty())
            throw HttpError::badRequest(QStringLiteral("unknown tag %1").arg(ref.id));
        // An id this server never gave out falls back to the title.
        const qint64 tagId = known ? ref.id : tagIdForTitle(ref.title, userId);
        if (linked.contains(tagId))
            continue;
        m_database.run(QStringLiteral("INSERT INTO item_tags (item_id, tag_id, position) VALUES (?, ?, ?)"),
                       {itemId, tagId, linked.size()});
        m_database.run(QStringLiteral("UPDATE tags SET item_count = item_count + 1 WHERE id = ?"), {tagId});
        linked.append(tagId);
    }
}

qint64 LibraryStore::tagIdForTitle(const QString &title, qint64 userId)
{
    const QString key = title.toCaseFolded();
    const auto existing = m_database.scalar(QStringLiteral("SELECT id FROM tags WHERE title_key = ?"), {key});
    if (existing.isValid())
        return existing.toLongLong();
    const auto id = m_database.scalar(QStringLiteral("INSERT INTO tags (title, title_key, last_change, changed_by, created_by)"
                                                     " VALUES (?, ?, ?, ?, ?) RETURNING id"),
                                      {title, key, currentTimestamp(), userId, userId});
    markChanged();
    return id.toLongLong();
}

qint64 LibraryStore::version() const
{
    return m_database.scalar(QStringLiteral("SELECT version FROM library_version")).toLongLong();
}

void LibraryStore::markChanged()
{
    ++m_localChanges;
    m_database.run(QStringLiteral("UPDATE library_version SET version = version + 1"));
}
