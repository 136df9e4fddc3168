#pragma once

#include "items.db.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

class Database;
class SqlConnection;

// Items, and on removal every row that refers to an item.
class ItemsDao
{
public:
    explicit ItemsDao(Database &database) : m_db(database) {}

    // A plain insert of every column: an existing id fails.
    QCoro::Task<Item> create(Item item);
    static void insertRow(SqlConnection &connection, const Item &item);
    QCoro::Task<std::optional<Item>> get(qint64 id);
    QCoro::Task<QList<Item>> getAll();
    // Overwrites the row with item's id; a missing row is left alone.
    QCoro::Task<> replace(Item item);
    // Deletes the item's tag links, practice row and recordings, then the item.
    // Its practice_changes rows stay. No transaction: a failing delete leaves
    // the earlier ones done.
    QCoro::Task<> remove(qint64 id);

private:
    Database &m_db;
};
