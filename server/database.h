#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <stdexcept>

class DatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The server's SQLite file. Every request runs on the HTTP server's thread,
// so one connection serves them all and requests never interleave; the
// busy time-out covers a second process (a backup, the sqlite3 shell).
class Database
{
public:
    explicit Database(const QString &filePath);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Prepares, binds the values in order and runs one statement.
    QSqlQuery run(const QString &sql, const QVariantList &values = {}) const;

    // The first column of the first row, or an invalid value without rows.
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;

private:
    QString m_connectionName;
};

// All or nothing: rolled back unless commit() was reached. IMMEDIATE takes
// the write lock at once, so two writers never deadlock on an upgrade.
class Transaction
{
public:
    explicit Transaction(const Database &database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    const Database &m_database;
    bool m_open = true;
};
