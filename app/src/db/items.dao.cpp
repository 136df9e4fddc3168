/*
 * Turns each request for items into one function that runs on the database worker, and hands back
 * the task that delivers its result. The functions capture their arguments by value because they
 * run later, on another thread, when the caller's variables may be gone. insertRow() is the step
 * for code that already holds the connection inside a worker job.
 */
#include "items.dao.h"

#include "database.h"

using namespace Qt::StringLiterals;

QCoro::Task<Item> ItemsDao::create(Item item)
{
    return m_db.run([item](SqlConnection &connection) {
        insertRow(connection, item);
        return item;
    });
}

void ItemsDao::insertRow(SqlConnection &connection, const Item &item)
{
    connection.insert(Items::info(), Items::columns(item));
}

QCoro::Task<std::optional<Item>> ItemsDao::get(qint64 id)
{
    return m_db.run([id](SqlConnection &connection) {
        return connection.selectOptional(u"SELECT * FROM items WHERE id = ?"_s, {id}, Items::read);
    });
}

QCoro::Task<QList<Item>> ItemsDao::getAll()
{
    return m_db.run([](SqlConnection &connection) {
        // Without ORDER BY the order of the list is not fixed; callers that need one must sort.
        return connection.select(u"SELECT * FROM items"_s, {}, Items::read);
    });
}

QCoro::Task<> ItemsDao::replace(Item item)
{
    return m_db.run([item](SqlConnection &connection) {
        // The id picks the row, so it is left out of the values being set.
        connection.update(Items::info(), without(Items::columns(item), u"id"_s), u"id = ?"_s, {item.id()});
    });
}

QCoro::Task<> ItemsDao::remove(qint64 id)
{
    return m_db.run([id](SqlConnection &connection) {
        // Referring rows first: foreign keys are enforced.
        connection.exec(u"DELETE FROM item_tags WHERE item_id = ?"_s, {id});
        connection.exec(u"DELETE FROM practices WHERE item_id = ?"_s, {id});
        connection.exec(u"DELETE FROM recordings WHERE item_id = ?"_s, {id});
        connection.exec(u"DELETE FROM items WHERE id = ?"_s, {id});
    });
}
