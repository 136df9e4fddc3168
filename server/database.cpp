/*
 * Runs the server's SQL on one named QtSql connection, to either SQLite or PostgreSQL, and turns
 * driver errors into exceptions. Constructing a Database opens the connection and brings the
 * schema up to date. Statements go through run() or a PreparedStatement, and their errors through
 * fail(), which marks a lost connection so that a later statement reconnects first. A count of
 * open transactions forbids that reconnect while one is under way. Transaction pairs each begin
 * with a commit or a rollback.
 */
#include "database.h"

#include "private.files.h"
#include "schema.h"
#include "server.log.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

namespace {

// As long as SQLite's busy time-out: a request that waits longer for the
// write lock answers 503 rather than holding up every request behind it.
const QString requestLockTimeout = QStringLiteral("SET lock_timeout = '5s'");

// Never gives an empty text, which probe() relies on: there an empty string means success.
QString describe(const QSqlError &error)
{
    const QString text = error.text().simplified();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

} // namespace

Database::Database(const QString &sqliteFilePath)
    : Database(DatabaseAddress::sqliteFile(sqliteFilePath))
{
}

// The random part of the name keeps several Database objects in one process from replacing each
// other's connection in QtSql's global registry.
Database::Database(const DatabaseAddress &address)
    : m_address(address),
      m_dialect(address.engine),
      m_connectionName(QStringLiteral("kardia-server-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    try {
        auto connection = QSqlDatabase::addDatabase(m_dialect.driver(), m_connectionName);
        if (!connection.isValid())
            throw DatabaseError("QtSql has no " + m_dialect.driver().toStdString() + " driver"
                                + (m_dialect.isPostgresql() ? " (Debian package libqt6sql6-psql)" : ""));
        if (m_dialect.isPostgresql()) {
            connection.setHostName(address.host);
            connection.setPort(address.port);
            connection.setUserName(address.user);
            connection.setDatabaseName(address.name);
            // Never from the command line, where every local user can read it.
            const QString password = qEnvironmentVariable("KARDIA_DATABASE_PASSWORD");
            if (!password.isEmpty())
                connection.setPassword(password);
            QStringList options = {QStringLiteral("connect_timeout=10"), QStringLiteral("application_name=kardia-server")};
            if (!address.sslMode.isEmpty())
                options.append(QStringLiteral("sslmode=") + address.sslMode);
            // QtSql wants one string split by semicolons, such as
            // connect_timeout=10;application_name=kardia-server;sslmode=require.
            connection.setConnectOptions(options.join(QLatin1Char(';')));
        } else {
            connection.setDatabaseName(address.filePath);
            connection.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        }
        open();
        // At start, another instance's upgrade is waited for however long it takes.
        if (m_dialect.isPostgresql())
            run(QStringLiteral("SET lock_timeout = 0"));
        // Needs the open connection, and on PostgreSQL must stand between the two lock_timeout
        // settings: open() has already set five seconds, which would otherwise cut the wait short.
        Schema::migrate(*this);
        if (m_dialect.isPostgresql())
            run(requestLockTimeout);
    } catch (...) {
        // The destructor does not run when a constructor throws, so the registered connection is
        // removed here. The local handle went out of scope with the try block.
        QSqlDatabase::removeDatabase(m_connectionName);
        throw;
    }
}

Database::~Database()
{
    {
        // The inner block lets this handle go before removeDatabase, which warns about a
        // connection still in use. The false keeps database() from opening the connection just to
        // close it.
        auto connection = QSqlDatabase::database(m_connectionName, false);
        connection.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Serves both the constructor and reconnect(), because these settings belong to the session and
// must be made again on each new connection.
void Database::open() const
{
    auto connection = QSqlDatabase::database(m_connectionName, false);
    if (!connection.open())
        throw DatabaseError("cannot open " + m_address.display().toStdString() + ": "
                            + describe(connection.lastError()).toStdString());
    if (m_dialect.isPostgresql()) {
        run(requestLockTimeout);
        // Notices ("already exists, skipping") are not the operator's business.
        run(QStringLiteral("SET client_min_messages = warning"));
        return;
    }
    // SQLite gives the WAL and shared-memory files the mode of the database
    // file, but files an earlier run left keep theirs.
    PrivateFiles::makeFile(m_address.filePath);
    // WAL lets readers go on while a write commits; NORMAL is durable at
    // every checkpoint and never corrupts, which suits a library server.
    run(QStringLiteral("PRAGMA journal_mode = WAL"));
    run(QStringLiteral("PRAGMA synchronous = NORMAL"));
    for (const char *suffix : {"-wal", "-shm"})
        PrivateFiles::makeFile(m_address.filePath + QLatin1String(suffix));
    // SQLite keeps this setting per connection and not in the file, so it is repeated at each
    // open.
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
}

void Database::reconnect() const
{
    // Within a transaction the lost work cannot be picked up again.
    if (m_openTransactions > 0)
        throw DatabaseUnavailable("the connection to the database was lost");
    {
        auto connection = QSqlDatabase::database(m_connectionName, false);
        connection.close();
    }
    // Cleared before open(), whose own statements go through run(); with the flag still set, run()
    // would call reconnect() again without end.
    m_lost = false;
    try {
        open();
    } catch (const DatabaseError &error) {
        // Set again so that the next statement makes a new attempt instead of using a closed
        // connection.
        m_lost = true;
        ++m_errors;
        throw DatabaseUnavailable(error.what());
    }
    qCInfo(lcServer).noquote() << "connected to" << m_address.display() << "again";
}

// Some errors name a lost connection outright, others carry no state and leave it open. Only for
// the second kind is a small query sent to find out.
bool Database::lost(const QSqlError &error) const
{
    if (m_dialect.connectionLost(error))
        return true;
    if (!m_dialect.withoutState(error))
        return false;
    // Inside a failed transaction the probe fails too, but with a state.
    QSqlQuery probe(QSqlDatabase::database(m_connectionName, false));
    // Asked directly and not through run(), whose failure would lead back here. A probe that fails
    // with an ordinary state still proves that the server answered.
    return !probe.exec(QStringLiteral("SELECT 1")) && (m_dialect.connectionLost(probe.lastError())
                                                       || m_dialect.withoutState(probe.lastError()));
}

// Always throws, and callers count on that: they go on as if the statement had succeeded. The
// failed statement is not retried; the reconnect waits for a later one.
void Database::fail(const QSqlError &error) const
{
    ++m_errors;
    if (lost(error)) {
        m_lost = true;
        throw DatabaseUnavailable("lost the connection to " + m_address.display().toStdString() + ": "
                                  + describe(error).toStdString());
    }
    if (m_dialect.busy(error))
        throw DatabaseUnavailable("the database stayed locked: " + describe(error).toStdString());
    throw DatabaseError(describe(error).toStdString());
}

QSqlQuery Database::run(const QString &sql, const QVariantList &values) const
{
    if (m_lost)
        reconnect();
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    // Rows can be read once, from first to last, which spares the driver from keeping those
    // already passed.
    query.setForwardOnly(true);
    // A statement without values has no input in it; run it as it is, since
    // PostgreSQL prepares only queries and changes of rows, not BEGIN or
    // CREATE TABLE.
    if (values.isEmpty()) {
        if (!query.exec(sql))
            fail(query.lastError());
        return query;
    }
    if (!query.prepare(sql))
        fail(query.lastError());
    // Values are bound by position, so their order must be that of the placeholders.
    for (const auto &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(query.lastError());
    return query;
}

// Prepares once for all lists, and not at all when there are none. It opens no transaction, so
// without the caller's own, the lists before a failing one stay written.
void Database::runEach(const QString &sql, const QList<QVariantList> &valueLists) const
{
    PreparedStatement statement(*this, sql);
    for (const QVariantList &values : valueLists)
        statement.run(values);
}

// The callback must build SQL with placeholders for the given number of rows, laid out row by row,
// as valuesOf flattens them.
void Database::runInHundreds(const std::function<QString(qsizetype rows)> &statement,
                             const QList<QVariantList> &rows) const
{
    constexpr qsizetype batch = 100;
    const auto valuesOf = [&rows](qsizetype from, qsizetype count) {
        QVariantList values;
        for (const QVariantList &row : rows.mid(from, count))
            values += row;
        return values;
    };
    // Integer division rounds down: 250 rows give 200, sent as two runs of one prepared statement,
    // and the remaining 50 get a statement of their own. With 200 rows nothing remains, and with
    // none nothing is sent.
    const qsizetype full = rows.size() / batch * batch;
    if (full > 0) {
        PreparedStatement hundred(*this, statement(batch));
        for (qsizetype from = 0; from < full; from += batch)
            hundred.run(valuesOf(from, batch));
    }
    if (full < rows.size())
        run(statement(rows.size() - full), valuesOf(full, rows.size() - full));
}

// No row at all gives an invalid QVariant, which isNull() reports just as it does an SQL NULL.
QVariant Database::scalar(const QString &sql, const QVariantList &values) const
{
    auto query = run(sql, values);
    return query.next() ? query.value(0) : QVariant();
}

void Database::probe() const
{
    if (m_dialect.isPostgresql()) {
        run(QStringLiteral("SELECT 1"));
        return;
    }
    const QString name = m_connectionName + QStringLiteral("-probe");
    QString failure;
    {
        // A second, read-only connection opens the file by its path, so the check covers the file
        // as it is now and not only the handle already held. The block ends before removeDatabase
        // so that connection and query are gone by then.
        auto connection = QSqlDatabase::addDatabase(m_dialect.driver(), name);
        connection.setDatabaseName(m_address.filePath);
        connection.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
        if (!connection.open()) {
            failure = describe(connection.lastError());
        } else {
            QSqlQuery query(connection);
            // A table without a row counts as a failure too, although the driver reports no error.
            if (!query.exec(QStringLiteral("SELECT version FROM library_version")) || !query.next())
                failure = describe(query.lastError());
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty()) {
        // Counted here because this connection's errors do not pass through fail().
        ++m_errors;
        throw DatabaseUnavailable("cannot read " + m_address.display().toStdString() + ": " + failure.toStdString());
    }
}

void Database::begin() const
{
    const auto statements = m_dialect.beginWrite();
    run(statements.first());
    // Raised only once the first statement has succeeded, so a failed start leaves nothing to
    // undo.
    ++m_openTransactions;
    try {
        for (qsizetype n = 1; n < statements.size(); ++n)
            run(statements.at(n));
    } catch (...) {
        // The Transaction being constructed will have no destructor call after a throw, so the
        // rollback has to happen here.
        rollback();
        throw;
    }
}

void Database::commit() const
{
    run(QStringLiteral("COMMIT"));
    // Not reached when COMMIT throws; the Transaction is then still open, and its destructor
    // lowers the count through rollback().
    --m_openTransactions;
}

void Database::rollback() const
{
    // Lowered first, whatever follows, since a count left above zero would block every later
    // reconnect.
    --m_openTransactions;
    // A lost connection took its transaction with it.
    if (m_lost)
        return;
    try {
        run(QStringLiteral("ROLLBACK"));
    } catch (const DatabaseError &) {
        // SQLite has already rolled back when the failure ended the transaction.
    }
}

PreparedStatement::PreparedStatement(const Database &database, QString sql)
    : m_database(database), m_sql(std::move(sql))
{
}

// Prepares at the first call and reuses the query afterwards. The reference is to that same query,
// so its rows must be read before the next run().
QSqlQuery &PreparedStatement::run(const QVariantList &values)
{
    if (!m_prepared) {
        if (m_database.m_lost)
            m_database.reconnect();
        m_query = QSqlQuery(QSqlDatabase::database(m_database.m_connectionName, false));
        m_query.setForwardOnly(true);
        if (!m_query.prepare(m_sql))
            m_database.fail(m_query.lastError());
        // Set only after a successful prepare, so a failed one is tried again at the next call.
        m_prepared = true;
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        m_query.bindValue(int(i), values.at(i));
    if (!m_query.exec())
        m_database.fail(m_query.lastError());
    return m_query;
}

Transaction::Transaction(const Database &database)
    : m_database(database)
{
    m_database.begin();
}

// Undoes the work when the scope is left without a commit, by an early return or an exception
// alike.
Transaction::~Transaction()
{
    if (m_open)
        m_database.rollback();
}

void Transaction::commit()
{
    m_database.commit();
    // Cleared only after the commit has succeeded, so a failed one is still rolled back by the
    // destructor.
    m_open = false;
}
