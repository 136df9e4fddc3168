#pragma once

#include "itemtags.db.h"
#include "tags.db.h"

#include <QCoro/QCoroTask>
#include <QList>

class Database;
class SqlConnection;

class ItemTagsDao
{
public:
    explicit ItemTagsDao(Database &database) : m_db(database) {}

    // A plain insert: an existing pair, or a missing item or tag, fails.
    QCoro::Task<> insertItemTag(qint64 itemId, qint64 tagId);
    QCoro::Task<> deleteAllTagsForItem(qint64 itemId);
    // Deletes the item's links, then links the tags in list order. No
    // transaction: a failing insert leaves the delete and earlier inserts done.
    QCoro::Task<> replaceAllForItem(qint64 itemId, QList<Tag> tags);
    static void replaceRows(SqlConnection &connection, qint64 itemId, const QList<Tag> &tags);
    QCoro::Task<QList<ItemTag>> getTagsForItem(qint64 itemId);
    QCoro::Task<qint64> countByTagId(qint64 tagId);

private:
    Database &m_db;
};
