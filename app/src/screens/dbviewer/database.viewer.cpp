/*
 * Reads one table of the local database into memory as text for the viewer. open() checks the name
 * against tables() and starts load(), a coroutine that hands its query to the database worker,
 * then fills the name, columns, row model and error together and emits tableChanged. close()
 * empties the same state.
 */
#include "database.viewer.h"

#include "db/database.h"

#include <QPointer>
#include <QSqlRecord>

namespace {

// Carries the result from the query back to load(). A row's cells line up with columns by
// position.
struct TableContent
{
    QStringList columns;
    QList<QStringList> rows;
};

} // namespace

DatabaseViewer::DatabaseViewer(QObject *parent)
    : QObject(parent)
{
}

QStringList DatabaseViewer::tables() const
{
    QStringList names;
    for (const TableInfo *table : Database::tables())
        names.append(table->name);
    return names;
}

void DatabaseViewer::open(const QString &table)
{
    // Only the known tables: the name goes into the statement text.
    if (tables().contains(table))
        load(table);
}

void DatabaseViewer::close()
{
    m_table.clear();
    m_columns.clear();
    // The row model tells its views of the change itself; tableChanged below covers only the name,
    // columns and error.
    m_rows.setRows({});
    m_error.clear();
    Q_EMIT tableChanged();
}

QCoro::Task<> DatabaseViewer::load(QString table)
{
    // The viewer may be destroyed while the query runs. This pointer then turns null, and the
    // check after the await keeps the coroutine away from its members.
    QPointer<DatabaseViewer> self(this);
    m_rows.setLoading(true);
    TableContent content;
    QString error;
    // Named, not a temporary: GCC 12 destroys a lambda temporary that is part
    // of a co_await expression twice.
    const auto read = [table](SqlConnection &connection) {
        QSqlQuery &query = connection.exec(QStringLiteral("SELECT * FROM %1").arg(table));
        TableContent result;
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            result.columns.append(record.fieldName(i));
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < record.count(); ++i)
                row.append(query.value(i).toString());
            result.rows.append(row);
        }
        // The query is held by reference and outlives this lambda, so its open SELECT is ended
        // here.
        query.finish();
        return result;
    };
    try {
        content = co_await db().run(read);
    } catch (const std::exception &e) {
        // content stays empty on this path, so a failed read shows no columns and no rows beside
        // the error.
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    m_table = table;
    m_columns = content.columns;
    m_rows.setRows(std::move(content.rows));
    m_rows.setLoading(false);
    m_error = error;
    Q_EMIT tableChanged();
}
