#pragma once

#include "sql.row.h"
#include "table.info.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>
#include <type_traits>

enum class OnConflict { fail, ignore };

// The database worker's side: the one SQLite connection, the opening steps and
// a cache of prepared statements. Lives and is used on the worker thread only.
// A statement commits on its own unless it runs inside transaction(); failures
// throw DatabaseException, or the subclass that says whether trying again may
// help (busy, unavailable) or the file is damaged.
class SqlConnection
{
public:
    // Run once when the file opens; without them the per-run cache is rebuilt.
    using OpeningSteps = std::function<void(SqlConnection &)>;

    // connectOptions: the driver's, as QSqlDatabase::setConnectOptions takes them.
    explicit SqlConnection(const QString &filePath, OpeningSteps openingSteps = {},
                           const QString &connectOptions = {});
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    // Opens the file and runs the opening steps, once per connection.
    void ensureOpen();

    // Runs one statement with positional arguments and returns the query,
    // positioned before its first row.
    QSqlQuery &exec(const QString &sql, const QVariantList &args = {});

    template<typename Read>
    auto select(const QString &sql, const QVariantList &args, Read read)
        -> QList<std::invoke_result_t<Read, const SqlRow &>>;

    // The one matching row, or none; several rows fail.
    template<typename Read>
    auto selectOptional(const QString &sql, const QVariantList &args, Read read)
        -> std::optional<std::invoke_result_t<Read, const SqlRow &>>;

    // The one matching row; none or several fail.
    template<typename Read>
    auto selectSingle(const QString &sql, const QVariantList &args, Read read)
        -> std::invoke_result_t<Read, const SqlRow &>;

    // The single value of the first row of a one-column result.
    QVariant scalar(const QString &sql, const QVariantList &args = {});

    // Runs fn(): its statements commit together, or none of them when it throws.
    // Not nested.
    template<typename Fn>
    void transaction(Fn fn);

    // Checks the values, then inserts them. The new row id, or none when an
    // ignored conflict inserted nothing.
    std::optional<qint64> insert(const TableInfo &table, const ColumnValues &values,
                                 OnConflict onConflict = OnConflict::fail);

    // Checks the values, then updates the rows matching `where`; the number of rows changed.
    int update(const TableInfo &table, const ColumnValues &values, const QString &where,
               const QVariantList &whereArgs);

private:
    [[noreturn]] static void failRowCount(qsizetype count, const QString &sql);
    void runOpeningSteps();
    void execUncached(const QString &sql);
    void begin();
    void commit();
    void rollback() noexcept;
    void finishRead(QSqlQuery &query);

    QString m_connectionName;
    OpeningSteps m_openingSteps;
    QSqlDatabase m_db;
    QHash<QString, QSqlQuery> m_statements;
    bool m_open = false;
};

template<typename Read>
auto SqlConnection::select(const QString &sql, const QVariantList &args, Read read)
    -> QList<std::invoke_result_t<Read, const SqlRow &>>
{
    QSqlQuery &query = exec(sql, args);
    const QSqlRecord record = query.record();
    QList<std::invoke_result_t<Read, const SqlRow &>> rows;
    while (query.next())
        rows.append(read(SqlRow(query, record)));
    finishRead(query);
    return rows;
}

template<typename Read>
auto SqlConnection::selectOptional(const QString &sql, const QVariantList &args, Read read)
    -> std::optional<std::invoke_result_t<Read, const SqlRow &>>
{
    auto rows = select(sql, args, read);
    if (rows.size() > 1)
        failRowCount(rows.size(), sql);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.takeFirst();
}

template<typename Read>
auto SqlConnection::selectSingle(const QString &sql, const QVariantList &args, Read read)
    -> std::invoke_result_t<Read, const SqlRow &>
{
    auto rows = select(sql, args, read);
    if (rows.size() != 1)
        failRowCount(rows.size(), sql);
    return rows.takeFirst();
}

template<typename Fn>
void SqlConnection::transaction(Fn fn)
{
    begin();
    try {
        fn();
    } catch (...) {
        rollback();
        throw;
    }
    commit();
}
