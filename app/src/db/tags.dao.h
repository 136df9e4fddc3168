#pragma once

#include "tags.db.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

class Database;
class SqlConnection;

class TagsDao
{
public:
    explicit TagsDao(Database &database) : m_db(database) {}

    // Inserts id, title, last change and changed-by unless the id is stored
    // (count keeps its default 0). The row as stored when it was inserted,
    // otherwise the given tag.
    QCoro::Task<Tag> create(Tag tag);
    // Inserts the tag when its id is not stored, otherwise overwrites the row.
    QCoro::Task<> createIfNotExists(Tag tag);
    static void storeRow(SqlConnection &connection, const Tag &tag);
    QCoro::Task<std::optional<Tag>> get(qint64 id);
    QCoro::Task<QList<Tag>> getTagsByIds(QList<qint64> ids);
    // Overwrites title, last change, changed-by and count; a missing row is left alone.
    QCoro::Task<> replace(Tag tag);

private:
    Database &m_db;
};
