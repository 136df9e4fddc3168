#pragma once

#include "items.db.h"
#include "practices.db.h"
#include "tags.db.h"

#include <QCoro/QCoroTask>
#include <QList>

class Database;
class SqlConnection;

// One entry of the cached practice list, as its rows.
struct PracticeListRow
{
    Item item;
    QList<Tag> tags;
    Practice practice;

    friend bool operator==(const PracticeListRow &, const PracticeListRow &) = default;
};

// The cached practice list as a whole. Each call is one transaction: a list
// of a thousand entries is stored in one commit, not one per row.
class PracticeListDao
{
public:
    explicit PracticeListDao(Database &database) : m_db(database) {}

    // Every cached item with its tags, in link order, and its practice row; an
    // item without a practice row fails.
    QCoro::Task<QList<PracticeListRow>> getAll();
    // Adds the rows: each distinct tag, inserted or overwritten as it last
    // appears, then each item (an existing id fails), its tag links and its
    // practice row.
    QCoro::Task<> store(QList<PracticeListRow> rows);
    // Removes every item and every row that refers to one, then adds the rows.
    QCoro::Task<> replaceAll(QList<PracticeListRow> rows);
    // Removes every item and every row that refers to one; practice_changes stays.
    QCoro::Task<> clear();

    // On the worker: an item with its tags and links, without a practice row.
    static void storeItem(SqlConnection &connection, const Item &item, const QList<Tag> &tags);

private:
    Database &m_db;
};
