#pragma once

#include "copyright.db.h"
#include "sql.connection.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>
#include <optional>

class ItemsDao;
class TagsDao;
class ItemTagsDao;
class PracticesDao;
class PracticeChangesDao;
class ScripturesDao;
class RecordingsDao;

// The local store: one worker thread owns the SQLite connection and runs every
// statement, in the order received. The file opens, and is rebuilt empty, on
// the first statement.
class Database
{
public:
    explicit Database(QString filePath);
    ~Database(); // waits for queued statements, then closes the connection
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The eight tables, in order of creation and rebuild.
    static const QList<const TableInfo *> &tables();

    // Runs fn(SqlConnection &) on the worker; its result or exception arrives at co_await.
    template<typename Fn>
    auto run(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn &, SqlConnection &>>;

    ItemsDao &itemsDao();
    TagsDao &tagsDao();
    ItemTagsDao &itemTagsDao();
    PracticesDao &practicesDao();
    PracticeChangesDao &practiceChangesDao();
    ScripturesDao &scripturesDao();
    RecordingsDao &recordingsDao();

    // The cached copyright notice of a Bible version.
    QCoro::Task<std::optional<CopyrightData>> getCopyright(QString version);
    // A plain insert: a version already stored fails.
    QCoro::Task<> insertCopyright(CopyrightData row);

private:
    SqlConnection &openConnection();
    template<typename T>
    static QCoro::Task<T> resultOf(QFuture<T> future);

    QString m_filePath;
    QThreadPool m_worker;
    std::unique_ptr<SqlConnection> m_connection; // touched on the worker only
    std::unique_ptr<ItemsDao> m_itemsDao;
    std::unique_ptr<TagsDao> m_tagsDao;
    std::unique_ptr<ItemTagsDao> m_itemTagsDao;
    std::unique_ptr<PracticesDao> m_practicesDao;
    std::unique_ptr<PracticeChangesDao> m_practiceChangesDao;
    std::unique_ptr<ScripturesDao> m_scripturesDao;
    std::unique_ptr<RecordingsDao> m_recordingsDao;
};

template<typename Fn>
auto Database::run(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn &, SqlConnection &>>
{
    return resultOf(QtConcurrent::run(&m_worker, [this, fn = std::move(fn)]() mutable {
        return fn(openConnection());
    }));
}

template<typename T>
QCoro::Task<T> Database::resultOf(QFuture<T> future)
{
    if constexpr (std::is_void_v<T>)
        co_await future;
    else
        co_return co_await future;
}

// The process-wide database, created by initDatabase(); "db.sqlite" in the data folder.
Database &db();

// Start-up: starts the worker and creates db(); the file opens on the first statement.
QCoro::Task<> initDatabase();

// Waits for the worker and closes db(), so a later initDatabase() starts a fresh run.
void closeDatabase();
