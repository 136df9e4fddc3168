/*
 * Keeps the links between items and tags, with each public task running as one job on the database
 * worker. insertLink() and deleteLinks() hold the single steps, which replaceRows() combines on a
 * connection it is given. That lets the replacement join a larger job already running on the
 * worker.
 */
#include "itemtags.dao.h"

#include "database.h"

using namespace Qt::StringLiterals;

namespace {

void insertLink(SqlConnection &connection, qint64 itemId, qint64 tagId)
{
    connection.insert(ItemTags::info(), {{u"item_id"_s, itemId}, {u"tag_id"_s, tagId}});
}

void deleteLinks(SqlConnection &connection, qint64 itemId)
{
    connection.exec(u"DELETE FROM item_tags WHERE item_id = ?"_s, {itemId});
}

} // namespace

QCoro::Task<> ItemTagsDao::insertItemTag(qint64 itemId, qint64 tagId)
{
    return m_db.run([itemId, tagId](SqlConnection &connection) { insertLink(connection, itemId, tagId); });
}

QCoro::Task<> ItemTagsDao::deleteAllTagsForItem(qint64 itemId)
{
    return m_db.run([itemId](SqlConnection &connection) { deleteLinks(connection, itemId); });
}

QCoro::Task<> ItemTagsDao::replaceAllForItem(qint64 itemId, QList<Tag> tags)
{
    return m_db.run([itemId, tags](SqlConnection &connection) { replaceRows(connection, itemId, tags); });
}

void ItemTagsDao::replaceRows(SqlConnection &connection, qint64 itemId, const QList<Tag> &tags)
{
    // The old links go first because the pair is the primary key: going from tags 1 and 2 to tags
    // 2 and 3, inserting 2 would clash with the link still there. An empty list just removes the
    // links, and a tag listed twice fails on its second insert.
    deleteLinks(connection, itemId);
    for (const Tag &tag : tags)
        insertLink(connection, itemId, tag.id());
}

QCoro::Task<QList<ItemTag>> ItemTagsDao::getTagsForItem(qint64 itemId)
{
    return m_db.run([itemId](SqlConnection &connection) {
        return connection.select(u"SELECT * FROM item_tags WHERE item_id = ?"_s, {itemId}, ItemTags::read);
    });
}

QCoro::Task<qint64> ItemTagsDao::countByTagId(qint64 tagId)
{
    return m_db.run([tagId](SqlConnection &connection) {
        // COUNT(*) yields a row even when nothing matches, so an unused tag gives 0.
        return connection.scalar(u"SELECT COUNT(*) FROM item_tags WHERE tag_id = ?"_s, {tagId}).toLongLong();
    });
}
