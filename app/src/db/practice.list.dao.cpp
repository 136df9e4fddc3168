/*
 * Loads and stores the practice list across the items, tags, item_tags and practices tables.
 * Reading runs three queries and joins their results in memory by item id; writing puts referenced
 * rows before the rows that refer to them. The helpers clearRows and storeRows open no transaction
 * themselves, so the public methods wrap them in one.
 */
#include "practice.list.dao.h"

#include "database.h"
#include "db.exception.h"
#include "items.dao.h"
#include "itemtags.dao.h"
#include "itemtags.db.h"
#include "practices.dao.h"
#include "tags.dao.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// Leaves the tags table alone, so tags without any link remain after a clear.
void clearRows(SqlConnection &connection)
{
    // Referring rows first: foreign keys are enforced.
    connection.exec(u"DELETE FROM item_tags"_s);
    connection.exec(u"DELETE FROM practices"_s);
    // Picks its rows through items, so it has to run while the items are still there.
    connection.exec(u"DELETE FROM recordings WHERE item_id IN (SELECT id FROM items)"_s);
    connection.exec(u"DELETE FROM items"_s);
}

// Items share a few tags: each is written once, as it last appears.
void storeRows(SqlConnection &connection, const QList<PracticeListRow> &rows)
{
    QHash<qint64, Tag> tags;
    QList<qint64> tagOrder;
    for (const PracticeListRow &row : rows) {
        for (const Tag &tag : row.tags) {
            // The hash keeps a tag's last version and tagOrder the order of first appearance, as
            // QHash iterates in no fixed order. Tags 5 "a", 7, then 5 "b" are written as 5 "b", 7.
            if (!tags.contains(tag.id()))
                tagOrder.append(tag.id());
            tags.insert(tag.id(), tag);
        }
    }
    for (qint64 id : tagOrder)
        TagsDao::storeRow(connection, tags.value(id));
    for (const PracticeListRow &row : rows) {
        // The item goes in first because its links and its practice row refer to it.
        ItemsDao::insertRow(connection, row.item);
        ItemTagsDao::replaceRows(connection, row.item.id(), row.tags);
        PracticesDao::insertRow(connection, row.practice);
    }
}

} // namespace

// Opens no transaction, so the writes stand or fall together only inside one the caller holds.
// Until the item also gets a practice row, getAll fails for the whole list.
void PracticeListDao::storeItem(SqlConnection &connection, const Item &item, const QList<Tag> &tags)
{
    ItemsDao::insertRow(connection, item);
    for (const Tag &tag : tags)
        TagsDao::storeRow(connection, tag);
    ItemTagsDao::replaceRows(connection, item.id(), tags);
}

QCoro::Task<QList<PracticeListRow>> PracticeListDao::getAll()
{
    return m_db.run([](SqlConnection &connection) {
        const QList<Item> items = connection.select(u"SELECT * FROM items"_s, {}, Items::read);
        QHash<qint64, Practice> practices;
        for (const Practice &practice : connection.select(u"SELECT * FROM practices"_s, {}, Practices::read))
            practices.insert(practice.itemId(), practice);
        // Sorting by the link's rowid lets the loop below append each item's tags in link order.
        const auto links = connection.select(
            u"SELECT item_tags.item_id, tags.* FROM item_tags JOIN tags ON tags.id = item_tags.tag_id"
            " ORDER BY item_tags.rowid"_s,
            {}, [](const SqlRow &row) { return std::pair(row.integer(u"item_id"_s), Tags::read(row)); });
        QHash<qint64, QList<Tag>> tags;
        for (const auto &[itemId, tag] : links)
            tags[itemId].append(tag);
        QList<PracticeListRow> rows;
        rows.reserve(items.size());
        for (const Item &item : items) {
            // A missing practice row ends the whole read, while an item without links simply gets
            // an empty tag list from value().
            const auto practice = practices.constFind(item.id());
            if (practice == practices.cend())
                throw DatabaseException(u"Item %1 has no practice row"_s.arg(item.id()));
            rows.append({item, tags.value(item.id()), *practice});
        }
        return rows;
    });
}

QCoro::Task<> PracticeListDao::store(QList<PracticeListRow> rows)
{
    return m_db.run([rows](SqlConnection &connection) {
        connection.transaction([&] { storeRows(connection, rows); });
    });
}

QCoro::Task<> PracticeListDao::replaceAll(QList<PracticeListRow> rows)
{
    return m_db.run([rows](SqlConnection &connection) {
        // Clearing and storing share one transaction, so a row that fails to insert does not cost
        // the user the old list.
        connection.transaction([&] {
            clearRows(connection);
            storeRows(connection, rows);
        });
    });
}

QCoro::Task<> PracticeListDao::clear()
{
    return m_db.run([](SqlConnection &connection) { connection.transaction([&] { clearRows(connection); }); });
}
