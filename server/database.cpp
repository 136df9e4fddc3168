#include "database.h"

#include "private.files.h"
#include "schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace {

QString describe(const QSqlError &error)
{
    return error.text().isEmpty() ? QStringLiteral("unknown database error") : error.text();
}

} // namespace

Database::Database(const QString &filePath)
    : m_connectionName(QStringLiteral("kardia-server-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    auto connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    connection.setDatabaseName(filePath);
    connection.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!connection.open())
        throw DatabaseError("cannot open " + filePath.toStdString() + ": " + describe(connection.lastError()).toStdString());
    // SQLite gives the WAL and shared-memory files the mode of the database
    // file, but files an earlier run left keep theirs.
    PrivateFiles::makeFile(filePath);

    // WAL lets readers go on while a write commits; NORMAL is durable at
    // every checkpoint and never corrupts, which suits a library server.
    run(QStringLiteral("PRAGMA journal_mode = WAL"));
    run(QStringLiteral("PRAGMA synchronous = NORMAL"));
    for (const char *suffix : {"-wal", "-shm"})
        PrivateFiles::makeFile(filePath + QLatin1String(suffix));
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
    Schema::migrate(*this);
}

Database::~Database()
{
    {
        auto connection = QSqlDatabase::database(m_connectionName, false);
        connection.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlQuery Database::run(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseError(describe(query.lastError()).toStdString());
    for (const auto &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DatabaseError(describe(query.lastError()).toStdString());
    return query;
}

QVariant Database::scalar(const QString &sql, const QVariantList &values) const
{
    auto query = run(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

Transaction::Transaction(const Database &database)
    : m_database(database)
{
    m_database.run(QStringLiteral("BEGIN IMMEDIATE"));
}

Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_database.run(QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError &) {
        // SQLite has already rolled back when the failure ended the transaction.
    }
}

void Transaction::commit()
{
    m_database.run(QStringLiteral("COMMIT"));
    m_open = false;
}
