/*
 * Opens one SQLite connection on demand, runs statements through a cache of prepared queries and
 * turns driver errors into typed exceptions. ensureOpen has to succeed before other calls; it runs
 * either the caller's opening steps or the ones that rebuild the cache tables. Reads go through
 * exec and end in finishRead, which releases the statement for its next use. Writes from records
 * pass checkIntegrity first, then build their SQL from the column names.
 */
#include "sql.connection.h"

#include "database.h"
#include "db.exception.h"
#include "globals/dev.global.h"
#include "recordings.db.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

constexpr int schemaVersion = 2;

QString errorText(const QSqlError &error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

// By SQLite's primary result code (an extended code keeps it in its low byte).
[[noreturn]] void fail(const QSqlError &error)
{
    bool known = false;
    // The mask reduces an extended code to its primary one: 517 (SQLITE_BUSY_SNAPSHOT) & 0xff is
    // 5, so it counts as busy. A code that isn't a number ends as a plain DatabaseException.
    const int code = error.nativeErrorCode().toInt(&known) & 0xff;
    if (!known)
        throw DatabaseException(errorText(error));
    switch (code) {
    case 5:  // SQLITE_BUSY
    case 6:  // SQLITE_LOCKED: another connection holds the file
        throw DatabaseBusyException(errorText(error));
    case 10: // SQLITE_IOERR
    case 13: // SQLITE_FULL
    case 14: // SQLITE_CANTOPEN
    case 15: // SQLITE_PROTOCOL
        throw DatabaseUnavailableException(errorText(error));
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        throw DatabaseDamagedException(errorText(error));
    default:
        throw DatabaseException(errorText(error));
    }
}

// Every column is NOT NULL, but the driver binds a null QString as NULL: it
// goes in as the empty text.
QVariant bindable(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return u""_s;
    return value;
}

QString uniqueConnectionName()
{
    // Qt keeps connections in a process-wide registry by name, and adding a name twice replaces
    // the first connection. The counter gives each object its own.
    static QAtomicInt counter;
    return u"kardia-db-%1"_s.arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

SqlConnection::SqlConnection(const QString &filePath, OpeningSteps openingSteps, const QString &connectOptions)
    : m_connectionName(uniqueConnectionName())
    , m_openingSteps(std::move(openingSteps))
{
    // This only registers and configures the connection; the file is opened in ensureOpen.
    m_db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
    m_db.setDatabaseName(filePath);
    m_db.setConnectOptions(connectOptions);
}

SqlConnection::~SqlConnection()
{
    // The order matters: the queries and m_db must let go of the connection before removeDatabase,
    // which otherwise warns that it is still in use and leaves those queries unusable.
    m_statements.clear();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void SqlConnection::ensureOpen()
{
    if (m_open)
        return;
    if (!m_db.open())
        fail(m_db.lastError());
    try {
        if (m_openingSteps)
            m_openingSteps(*this);
        else
            runOpeningSteps();
    } catch (...) {
        // Closing finalizes the prepared statements: none is kept for the next open.
        m_statements.clear();
        m_db.close();
        throw;
    }
    // Set only after the opening steps succeed, so a failed open is tried again from the start on
    // the next call.
    m_open = true;
}

void SqlConnection::runOpeningSteps()
{
    // The file is a per-run cache: WAL with synchronous NORMAL keeps every
    // statement atomic without a disk flush per statement.
    execUncached(u"PRAGMA journal_mode = WAL"_s);
    execUncached(u"PRAGMA synchronous = NORMAL"_s);

    // SQLite reports 0 for a file whose user_version was never set, which is how a new file is
    // recognised.
    const int from = scalar(u"PRAGMA user_version"_s).toInt();
    if (from == 0) {
        d(u"creating"_s);
        for (const TableInfo *table : Database::tables())
            execUncached(table->createStatement);
    } else if (from != schemaVersion) {
        d(u"Sqlite DB updated: From %1 To %2"_s.arg(from).arg(schemaVersion));
        if (from == 1)
            execUncached(Recordings::info().createStatement);
    }

    d(u"rebuildDb"_s);
    // Runs for every starting version, so rows from an earlier opening don't survive in these
    // tables.
    for (const TableInfo *table : Database::tables()) {
        d(u"table: "_s + table->name);
        execUncached(u"DROP TABLE IF EXISTS "_s + table->name);
        execUncached(table->createStatement);
    }
    // Enabled only after the drops: with enforcement on, SQLite deletes a table's rows before
    // dropping it, which rows in other tables that refer to them can make fail.
    execUncached(u"PRAGMA foreign_keys = ON"_s);
    // Written last, so a step that fails earlier doesn't record the new version.
    execUncached(u"PRAGMA user_version = %1"_s.arg(schemaVersion));
}

// For statements of the opening steps: the query ends with this call and takes no place in
// m_statements.
void SqlConnection::execUncached(const QString &sql)
{
    QSqlQuery query(m_db);
    if (!query.exec(sql))
        fail(query.lastError());
}

void SqlConnection::begin()
{
    if (!m_db.transaction())
        fail(m_db.lastError());
}

void SqlConnection::commit()
{
    if (m_db.commit())
        return;
    // Read before the rollback, which can replace the connection's last error. Rolling back closes
    // the transaction that the failed commit may have left open.
    const QSqlError error = m_db.lastError();
    rollback();
    fail(error);
}

// Callers are already handling an error, so a failure here is logged and the first error stays the
// one reported.
void SqlConnection::rollback() noexcept
{
    if (!m_db.rollback())
        d(u"rollback failed: "_s + errorText(m_db.lastError()));
}

// The returned query belongs to the cache. Finish with it before the next exec: the same SQL
// restarts it, and new SQL can move the cache's entries.
QSqlQuery &SqlConnection::exec(const QString &sql, const QVariantList &args)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        QSqlQuery query(m_db);
        // Set before the query runs; it spares the driver from keeping rows already passed, so
        // results can only be read from first to last.
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            fail(query.lastError());
        it = m_statements.insert(sql, std::move(query));
    }
    QSqlQuery &query = *it;
    for (qsizetype i = 0; i < args.size(); ++i)
        query.bindValue(int(i), bindable(args[i]));
    if (!query.exec())
        fail(query.lastError());
    return query;
}

void SqlConnection::finishRead(QSqlQuery &query)
{
    // next() returns false both at the end and on an error, so the error tells them apart. It is
    // copied before finish(), which resets the statement and ends its hold on the file.
    const QSqlError error = query.lastError();
    query.finish();
    if (error.isValid())
        fail(error);
}

void SqlConnection::failRowCount(qsizetype count, const QString &sql)
{
    throw DatabaseException(u"Expected one row but found %1 for: %2"_s.arg(count).arg(sql));
}

QVariant SqlConnection::scalar(const QString &sql, const QVariantList &args)
{
    QSqlQuery &query = exec(sql, args);
    // Without a row the result is an invalid QVariant, which callers can test with isValid().
    const QVariant value = query.next() ? query.value(0) : QVariant();
    finishRead(query);
    return value;
}

std::optional<qint64> SqlConnection::insert(const TableInfo &table, const ColumnValues &values,
                                            OnConflict onConflict)
{
    checkIntegrity(table, values, WriteKind::insert);
    QStringList columns;
    QVariantList args;
    for (const ColumnValue &value : values) {
        columns << value.column;
        args << value.value;
    }
    // Values for id and title in tags give "INSERT INTO tags (id, title) VALUES (?, ?)". Each set
    // of columns makes its own SQL text and so its own cached statement.
    const QString verb = onConflict == OnConflict::ignore ? u"INSERT OR IGNORE"_s : u"INSERT"_s;
    const QString placeholders = QStringList(columns.size(), u"?"_s).join(u", "_s);
    QSqlQuery &query = exec(u"%1 INTO %2 (%3) VALUES (%4)"_s.arg(verb, table.name, columns.join(u", "_s),
                                                                placeholders),
                            args);
    // With ignore, a conflict is no error and shows only as zero affected rows.
    if (query.numRowsAffected() == 0)
        return std::nullopt;
    return query.lastInsertId().toLongLong();
}

int SqlConnection::update(const TableInfo &table, const ColumnValues &values, const QString &where,
                          const QVariantList &whereArgs)
{
    checkIntegrity(table, values, WriteKind::update);
    QStringList assignments;
    QVariantList args;
    for (const ColumnValue &value : values) {
        assignments << value.column + u" = ?"_s;
        args << value.value;
    }
    // The SET placeholders come before those of the WHERE clause, so the values have to precede
    // whereArgs.
    args << whereArgs;
    return exec(u"UPDATE %1 SET %2 WHERE %3"_s.arg(table.name, assignments.join(u", "_s), where), args)
        .numRowsAffected();
}
