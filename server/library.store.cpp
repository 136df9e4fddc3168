/*
 * Stores items, tags and the ordered links between them in SQL tables, and keeps a count of items
 * on each tag and a version number for the whole library. Reads fetch the items first and then
 * attach their tags with a second query. Creating or changing items goes through a Batch: item
 * rows are written at once, while links and count changes wait in memory until finish writes them,
 * raises the version and reads the items back. A Batch dropped before finish therefore leaves its
 * items without links.
 */
#include "library.store.h"

#include "database.h"
#include "http.error.h"
#include "passage.key.h"
#include "timestamp.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {

// tagFromQuery reads these by position, so the order here and there must change together. The
// query must name the tags table t.
const QString tagColumns = QStringLiteral("t.id, t.title, t.last_change, t.changed_by, t.item_count");

// Read by position in itemFromQuery, with created_by last; the query must name the items table i.
const QString itemColumns = QStringLiteral(
    "i.id, i.title, i.content, i.last_change, i.changed_by, i.created_by");

// As many ids as one statement binds, well within every engine's limit.
constexpr qsizetype idsPerStatement = 500;

// For 3 this gives "?,?,?", ready to stand inside IN (…).
QString placeholders(qsizetype count)
{
    return QStringList(count, QStringLiteral("?")).join(u',');
}

// The null carries the string type, so the column is bound as an absent text and not as an empty
// one.
QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

// `first` is the column where the tag starts: 0 when the query selects tags alone, 1 when an item
// id comes before them.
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
    // The same subquery picks the items and, inside withTags, their tags, so the ids needn't be
    // bound one by one. Each use binds tagId once.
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

// Asks in chunks, so 1200 ids take rounds of 500, 500 and 200. Ids without an item are left out
// and the rows come in no promised order; a caller that needs the order of itemIds has to restore
// it, as Batch::finish does.
QList<ItemWithTags> LibraryStore::items(const QList<qint64> &itemIds) const
{
    QList<ItemWithTags> found;
    for (qsizetype from = 0; from < itemIds.size(); from += idsPerStatement) {
        QVariantList values;
        for (const qint64 id : itemIds.mid(from, idsPerStatement))
            values.append(id);
        const QString ids = placeholders(values.size());
        auto query = m_database.run(QStringLiteral("SELECT %1 FROM items i WHERE i.id IN (%2)").arg(itemColumns, ids), values);
        QList<Item> items;
        while (query.next())
            items.append(itemFromQuery(query, 0));
        // Releases this statement before withTags runs the next one.
        query.finish();
        found += withTags(std::move(items), ids, values);
    }
    return found;
}

// None means there is no such item. An item that releaseItemsOf has kept answers 0 instead.
std::optional<qint64> LibraryStore::creatorOf(qint64 itemId) const
{
    const auto creator = m_database.scalar(QStringLiteral("SELECT created_by FROM items WHERE id = ?"), {itemId});
    if (!creator.isValid())
        return std::nullopt;
    return creator.toLongLong();
}

// itemIdsQuery is placed into the SQL text inside IN (…), so it is either a subselect or a list of
// question marks, and `values` must match its placeholders. Tags come in the order of their link
// positions; an item without tags has no entry in the result.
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
        // Taken before the move, since the braces below move the item out before its tags are
        // looked up.
        const qint64 id = item.id();
        result.append({std::move(item), tags.value(id)});
    }
    return result;
}

ItemWithTags LibraryStore::create(const ItemDraft &draft, qint64 userId)
{
    Batch batch(*this, userId);
    const qint64 itemId = batch.create(draft);
    return batch.finish({itemId}).constFirst();
}

// The draft must carry an id: it is dereferenced here and in Batch::change.
ItemWithTags LibraryStore::update(const ItemDraft &draft, qint64 userId)
{
    Batch batch(*this, userId);
    batch.change(draft);
    return batch.finish({*draft.id}).constFirst();
}

// Removes the user's items that are in nobody's practices and keeps the others with 0 as creator.
// Of 10 items with 3 practised by someone, 7 go and 3 stay. Each step reads rows that a later one
// deletes or rewrites, so the order matters.
LibraryStore::Release LibraryStore::releaseItemsOf(qint64 userId)
{
    const QString unlisted = QStringLiteral("SELECT id FROM items WHERE created_by = ?"
                                            " AND NOT EXISTS (SELECT 1 FROM practices p WHERE p.item_id = items.id)");
    Release release;
    release.removedItems = m_database.scalar(QStringLiteral("SELECT COUNT(*) FROM (%1) AS u").arg(unlisted), {userId}).toLongLong();
    // Runs while the links still exist, since they tell how much to subtract: a tag on 5 items, 2
    // of them going, drops to 3. The subquery appears twice in the text, hence the user id bound
    // twice.
    m_database.run(QStringLiteral("UPDATE tags SET item_count = item_count - (SELECT COUNT(*) FROM item_tags x"
                                  " WHERE x.tag_id = tags.id AND x.item_id IN (%1))"
                                  " WHERE id IN (SELECT tag_id FROM item_tags WHERE item_id IN (%1))")
                       .arg(unlisted),
                   {userId, userId});
    // Links go before items, because the subquery finds the ids in the items table and would come
    // back empty afterwards.
    m_database.run(QStringLiteral("DELETE FROM item_tags WHERE item_id IN (%1)").arg(unlisted), {userId});
    m_database.run(QStringLiteral("DELETE FROM items WHERE id IN (%1)").arg(unlisted), {userId});
    // With the links gone, tags of this user that no item carries any longer can be told apart and
    // removed. Tags still on some item stay and lose their creator below.
    m_database.run(QStringLiteral("DELETE FROM tags WHERE created_by = ?"
                                  " AND NOT EXISTS (SELECT 1 FROM item_tags x WHERE x.tag_id = tags.id)"),
                   {userId});
    // The unlisted items are deleted by now, so the rows changed here are exactly the kept ones.
    release.keptItems = m_database.run(QStringLiteral("UPDATE items SET created_by = 0 WHERE created_by = ?"), {userId})
                            .numRowsAffected();
    for (const char *statement : {"UPDATE items SET changed_by = 0 WHERE changed_by = ?",
                                  "UPDATE tags SET changed_by = 0 WHERE changed_by = ?",
                                  "UPDATE tags SET created_by = 0 WHERE created_by = ?"})
        m_database.run(QLatin1String(statement), {userId});
    markChanged();
    return release;
}

// Titles are matched by their case-folded form: "Psalms" and "PSALMS" are one tag, which keeps the
// spelling it was first stored with. A new tag gets no item count here; Batch::finish adds that
// once the links are written.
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

// Raises the counter in this object along with the version stored in the database; call it after a
// write that readers of the library should notice.
void LibraryStore::markChanged()
{
    ++m_localChanges;
    m_database.run(QStringLiteral("UPDATE library_version SET version = version + 1"));
}

LibraryStore::Batch::Batch(LibraryStore &library, qint64 userId)
    : m_library(library),
      m_database(library.m_database),
      m_userId(userId),
      m_insertItem(m_database,
                   QStringLiteral("INSERT INTO items (title, content, last_change, changed_by, created_by, passage_key)"
                                  " VALUES (?, ?, ?, ?, ?, ?) RETURNING id"))
{
}

// Gives the case-folded title of a tag id, or none for an unknown one. Misses are remembered too,
// so an unknown id is queried once per batch, and ids of 0 or below aren't queried at all.
std::optional<QString> LibraryStore::Batch::keyOfTag(qint64 tagId)
{
    if (tagId <= 0)
        return std::nullopt;
    auto known = m_tagKeys.constFind(tagId);
    if (known == m_tagKeys.cend()) {
        const QVariant key = m_database.scalar(QStringLiteral("SELECT title_key FROM tags WHERE id = ?"), {tagId});
        known = m_tagKeys.insert(tagId, key.isValid() ? std::optional(key.toString()) : std::nullopt);
    }
    return *known;
}

// Turns a draft's tag references into tag ids, creating tags for new titles. A known id wins over
// the title sent with it. With "Psalms" stored as tag 7, the references 7 and then 0 with "psalms"
// give the single id 7.
LibraryStore::Batch::Resolved LibraryStore::Batch::resolve(const QList<ItemDraft::TagRef> &tags)
{
    Resolved resolved;
    for (const auto &ref : tags) {
        qint64 tagId = ref.id;
        std::optional<QString> key = keyOfTag(ref.id);
        // An id this server never gave out falls back to the title.
        if (!key) {
            if (ref.title.isEmpty())
                throw HttpError::badRequest(QStringLiteral("unknown tag %1").arg(ref.id));
            key = ref.title.toCaseFolded();
            auto found = m_tagIds.constFind(*key);
            if (found == m_tagIds.cend())
                found = m_tagIds.insert(*key, m_library.tagIdForTitle(ref.title, m_userId));
            tagId = *found;
        }
        // A tag named twice keeps its first place; a second entry would add another link and count
        // the item twice.
        if (resolved.tagIds.contains(tagId))
            continue;
        resolved.tagIds.append(tagId);
        resolved.bible = resolved.bible || *key == PassageKey::bibleTagKey;
    }
    return resolved;
}

std::optional<QString> LibraryStore::Batch::passageKey(const ItemDraft &draft, bool bible) const
{
    return bible ? PassageKey::of(draft.title, draft.content) : std::nullopt;
}

// Decides from the references alone whether the draft has the bible tag, without resolve, so
// looking for a passage creates no tags.
std::optional<QString> LibraryStore::Batch::passageKey(const ItemDraft &draft)
{
    const bool bible = std::any_of(draft.tags.cbegin(), draft.tags.cend(), [this](const ItemDraft::TagRef &ref) {
        const auto key = keyOfTag(ref.id);
        return (key ? *key : ref.title.toCaseFolded()) == PassageKey::bibleTagKey;
    });
    return passageKey(draft, bible);
}

void LibraryStore::Batch::findPassages(const QList<ItemDraft> &drafts)
{
    QStringList keys;
    for (const ItemDraft &draft : drafts) {
        const auto key = passageKey(draft);
        if (key && !m_passages.contains(*key)) {
            // Entered as not found before asking, so drafts sharing a passage ask for it once and
            // a passage without an item isn't asked for again. The query below overwrites those it
            // finds.
            m_passages.insert(*key, std::nullopt);
            keys.append(*key);
        }
    }
    // The oldest item of each passage, should there be several.
    for (qsizetype from = 0; from < keys.size(); from += idsPerStatement) {
        const QStringList chunk = keys.mid(from, idsPerStatement);
        auto query = m_database.run(QStringLiteral("SELECT passage_key, MIN(id) FROM items WHERE passage_key IN (%1)"
                                                   " GROUP BY passage_key")
                                        .arg(placeholders(chunk.size())),
                                    QVariantList(chunk.cbegin(), chunk.cend()));
        while (query.next())
            m_passages.insert(query.value(0).toString(), query.value(1).toLongLong());
    }
}

// Calling findPassages with all drafts beforehand answers this from memory; otherwise each new
// passage costs a query of its own.
std::optional<qint64> LibraryStore::Batch::passageItem(const ItemDraft &draft)
{
    const auto key = passageKey(draft);
    if (!key)
        return std::nullopt;
    if (!m_passages.contains(*key))
        findPassages({draft});
    return m_passages.value(*key);
}

// Inserts the row at once because the links need its id. The links themselves wait for finish.
qint64 LibraryStore::Batch::create(const ItemDraft &draft)
{
    const Resolved tags = resolve(draft.tags);
    const auto key = passageKey(draft, tags.bible);
    QSqlQuery &query = m_insertItem.run(
        {draft.title, draft.content, currentTimestamp(), m_userId, m_userId, textOrNull(key)});
    query.next();
    const qint64 itemId = query.value(0).toLongLong();
    // Frees the prepared statement so the next create can run it again.
    query.finish();
    link(itemId, tags.tagIds);
    // Later drafts of the same passage find this one.
    if (key && !m_passages.value(*key))
        m_passages.insert(*key, itemId);
    return itemId;
}

// Replaces the item's fields and its whole set of links. Old tags count down and new ones up in
// the same map: going from tags 3 and 5 to 5 and 8 leaves -1 for 3, 0 for 5 and +1 for 8.
void LibraryStore::Batch::change(const ItemDraft &draft)
{
    const qint64 itemId = *draft.id;
    const Resolved tags = resolve(draft.tags);
    m_database.run(QStringLiteral("UPDATE items SET title = ?, content = ?, last_change = ?, changed_by = ?,"
                                  " passage_key = ? WHERE id = ?"),
                   {draft.title, draft.content, currentTimestamp(), m_userId,
                    textOrNull(passageKey(draft, tags.bible)), itemId});
    auto linked = m_database.run(QStringLiteral("SELECT tag_id FROM item_tags WHERE item_id = ?"), {itemId});
    while (linked.next())
        --m_countChanges[linked.value(0).toLongLong()];
    linked.finish();
    m_database.run(QStringLiteral("DELETE FROM item_tags WHERE item_id = ?"), {itemId});
    link(itemId, tags.tagIds);
}

// Queues the links without writing them. The index becomes the stored position, which later gives
// the tags back in the draft's order.
void LibraryStore::Batch::link(qint64 itemId, const QList<qint64> &tagIds)
{
    for (qsizetype position = 0; position < tagIds.size(); ++position) {
        m_links.append({itemId, tagIds.at(position), position});
        ++m_countChanges[tagIds.at(position)];
    }
    // Set even for an item without tags, since its own row has been written.
    m_changed = true;
}

// Writes what the batch has gathered and answers the items in the order of itemIds. Links and
// counts must be written before the items are read back, or the answer would show old tags and
// counts. What was gathered is cleared on the way, so a second call doesn't write it again.
QList<ItemWithTags> LibraryStore::Batch::finish(const QList<qint64> &itemIds)
{
    m_database.runInHundreds(
        [](qsizetype rows) {
            return QStringLiteral("INSERT INTO item_tags (item_id, tag_id, position) VALUES %1")
                .arg(QStringList(rows, QStringLiteral("(?, ?, ?)")).join(u','));
        },
        m_links);
    m_links.clear();
    QList<QVariantList> counts;
    for (auto it = m_countChanges.cbegin(); it != m_countChanges.cend(); ++it) {
        // Tags that lost and regained the same item need no update.
        if (it.value() != 0)
            counts.append({it.value(), it.key()});
    }
    m_database.runEach(QStringLiteral("UPDATE tags SET item_count = item_count + ? WHERE id = ?"), counts);
    m_countChanges.clear();
    // Once per batch, however many items it wrote.
    if (m_changed)
        m_library.markChanged();
    m_changed = false;
    // items gives no order, so its results are looked up by id to follow itemIds.
    QHash<qint64, ItemWithTags> byId;
    for (ItemWithTags &found : m_library.items(itemIds))
        byId.insert(found.item.id(), std::move(found));
    QList<ItemWithTags> ordered;
    ordered.reserve(itemIds.size());
    for (const qint64 id : itemIds)
        ordered.append(byId.value(id));
    return ordered;
}
