#pragma once

#include "schedule.fold.h"

#include "practices.db.h"

#include <QCoro/QCoroTask>

class Database;
class SqlConnection;

class PracticesDao
{
public:
    explicit PracticesDao(Database &database) : m_db(database) {}

    // The item's practice row; none or several fail.
    QCoro::Task<Practice> get(qint64 itemId);
    // A plain insert that never writes user_id (it stays 0): an item that has
    // a row already fails. The row as stored.
    QCoro::Task<Practice> create(Practice practice);
    static void insertRow(SqlConnection &connection, const Practice &practice);
    // Runs one step of the chosen schedule on the item's row and journals it,
    // both with the same UTC time stamp (the step's, or now). An item without
    // a row fails and writes nothing. The journal row's id.
    QCoro::Task<qint64> updatePractice(qint64 itemId, FoldStep step, ScheduleChoice choice);
    // Takes a graded practice back: the item's row gets `before` again and
    // the journal row goes.
    QCoro::Task<> restore(Practice before, qint64 changeId);

private:
    Database &m_db;
};
