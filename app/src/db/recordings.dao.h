#pragma once

#include "recordings.db.h"

#include <QCoro/QCoroTask>
#include <optional>

class Database;

class RecordingsDao
{
public:
    explicit RecordingsDao(Database &database) : m_db(database) {}

    // The item's recording, or none; several rows fail.
    QCoro::Task<std::optional<Recording>> getByItemId(qint64 itemId);
    // Inserts the item's recording and gives the new row id; when the item has
    // one already, points it at filePath and gives the number of rows changed.
    QCoro::Task<qint64> upsert(qint64 itemId, QString filePath);

private:
    Database &m_db;
};
