#pragma once

#include "copyright.db.h"
#include "scriptures.db.h"

#include <QCoro/QCoroTask>
#include <optional>
#include <utility>

class Database;

// The per-run cache of fetched passages.
class ScripturesDao
{
public:
    explicit ScripturesDao(Database &database) : m_db(database) {}

    // A plain insert: a passage already stored under its reference and version fails.
    QCoro::Task<> insert(Scripture scripture);
    QCoro::Task<std::optional<Scripture>> get(QString version, QString reference);
    // Every cached passage and copyright notice, in one call.
    QCoro::Task<std::pair<QList<Scripture>, QList<CopyrightData>>> getAll();

private:
    Database &m_db;
};
