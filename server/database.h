#pragma once

#include "database.address.h"
#include "sql.dialect.h"

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <stdexcept>

class QSqlError;

class DatabaseError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The database cannot serve now (connection lost, lock held too long); a
// later request may succeed. Requests answer it with 503.
class DatabaseUnavailable : public DatabaseError
{
public:
    using DatabaseError::DatabaseError;
};

// The server's database: its SQLite file, or a PostgreSQL database that
// several instances share. Every request runs on the HTTP server's thread,
// so one connection serves them all and requests never interleave. A lost
// PostgreSQL connection fails the request it broke and is opened again by
// the next request.
class Database
{
public:
    explicit Database(const DatabaseAddress &address);
    explicit Database(const QString &sqliteFilePath);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    const SqlDialect &dialect() const { return m_dialect; }

    // Prepares, binds the values in order and runs one statement.
    QSqlQuery run(const QString &sql, const QVariantList &values = {}) const;

    // Prepares once and runs the statement for each list of values, in
    // order: many writes of one shape without preparing each anew.
    void runEach(const QString &sql, const QList<QVariantList> &valueLists) const;

    // Writes many rows a hundred to a statement: `statement(n)` is the
    // statement for n rows, each row's values bound in turn. The statement
    // for a full hundred is prepared once.
    void runInHundreds(const std::function<QString(qsizetype rows)> &statement, const QList<QVariantList> &rows) const;

    // The first column of the first row, or an invalid value without rows.
    QVariant scalar(const QString &sql, const QVariantList &values = {}) const;

    // Throws DatabaseUnavailable unless the database answers now: for
    // SQLite through a fresh connection, since the open one keeps reading a
    // file that has since been removed or made unreadable.
    void probe() const;

    // Statements that failed, and connections that could not be opened.
    qint64 errorCount() const { return m_errors; }

private:
    friend class Transaction;
    friend class PreparedStatement;

    void open() const;
    void reconnect() const;
    bool lost(const QSqlError &error) const;
    [[noreturn]] void fail(const QSqlError &error) const;
    void begin() const;
    void commit() const;
    void rollback() const;

    DatabaseAddress m_address;
    SqlDialect m_dialect;
    QString m_connectionName;
    mutable bool m_lost = false;
    mutable int m_openTransactions = 0;
    mutable qint64 m_errors = 0;
};

// One statement prepared at its first run and run again with other values:
// rows of one shape without preparing each anew, which on PostgreSQL is a
// round trip of its own.
class PreparedStatement
{
public:
    PreparedStatement(const Database &database, QString sql);

    // Binds the values in order and runs the statement; its rows are read
    // from the query given, until the next run.
    QSqlQuery &run(const QVariantList &values);

private:
    const Database &m_database;
    QString m_sql;
    QSqlQuery m_query;
    bool m_prepared = false;
};

// All or nothing: rolled back unless commit() was reached. It holds the
// database's write lock from the start (see SqlDialect::beginWrite), so two
// writers never deadlock and never work on the same row at once.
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
