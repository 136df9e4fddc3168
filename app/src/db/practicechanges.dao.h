#pragma once

#include "practicechanges.db.h"

#include <QCoro/QCoroTask>

class Database;

class PracticeChangesDao
{
public:
    explicit PracticeChangesDao(Database &database) : m_db(database) {}

    // Appends one journal row; every column but the id must be present. The new row id.
    QCoro::Task<qint64> insertChange(PracticeChangesCompanion change);

private:
    Database &m_db;
};
