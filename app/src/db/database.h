#pragma once

#include "copyright.db.h"
#include "sql.connection.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QThreadPool>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

class ItemsDao;
class TagsDao;
class ItemTagsDao;
class PracticesDao;
class PracticeListDao;
class PracticeChangesDao;
class ScripturesDao;
class RecordingsDao;

// The local store: one worker thread owns the SQLite connection and runs every
// statement, in the order received. The file opens, and is rebuilt empty, on
// the first statement.
class Database
{
public:
    explicit Database(QString filePath, SqlConnection::OpeningSteps openingSteps = {}, QString connectOptions = {});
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
    PracticeListDao &practiceListDao();
    PracticeChangesDao &practiceChangesDao();
    ScripturesDao &scripturesDao();
    RecordingsDao &recordingsDao();

    // The cached copyright notice of a Bible version.
    QCoro::Task<std::optional<CopyrightData>> getCopyright(QString version);
    // A plain insert: a version already stored fails.
    QCoro::Task<> insertCopyright(CopyrightData row);

private:
    template<typename Fn>
    class WorkerCall;

    SqlConnection &openConnection();
    template<typename Call>
    static auto awaitCall(std::unique_ptr<Call> call) -> QCoro::Task<typename Call::Result>;

    QString m_filePath;
    SqlConnection::OpeningSteps m_openingSteps;
    QString m_connectOptions;
    QThreadPool m_worker;
    QObject m_resumer; // resumes waiting coroutines on the thread that made the database
    std::unique_ptr<SqlConnection> m_connection; // touched on the worker only
    std::unique_ptr<ItemsDao> m_itemsDao;
    std::unique_ptr<TagsDao> m_tagsDao;
    std::unique_ptr<ItemTagsDao> m_itemTagsDao;
    std::unique_ptr<PracticesDao> m_practicesDao;
    std::unique_ptr<PracticeListDao> m_practiceListDao;
    std::unique_ptr<PracticeChangesDao> m_practiceChangesDao;
    std::unique_ptr<ScripturesDao> m_scripturesDao;
    std::unique_ptr<RecordingsDao> m_recordingsDao;
};

// Runs the function on the worker and resumes the awaiting coroutine through
// a queued call on the resumer's thread, with the result or the exception.
template<typename Fn>
class Database::WorkerCall
{
public:
    using Result = std::invoke_result_t<Fn &, SqlConnection &>;

    WorkerCall(Database &database, Fn fn) : m_database(database), m_fn(std::move(fn)) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_database.m_worker.start([this, waiting] {
            try {
                if constexpr (std::is_void_v<Result>)
                    m_fn(m_database.openConnection());
                else
                    m_result.emplace(m_fn(m_database.openConnection()));
            } catch (...) {
                m_error = std::current_exception();
            }
            QMetaObject::invokeMethod(&m_database.m_resumer, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }

    Result await_resume()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<Result>)
            return std::move(*m_result);
    }

private:
    Database &m_database;
    Fn m_fn;
    std::optional<std::conditional_t<std::is_void_v<Result>, bool, Result>> m_result;
    std::exception_ptr m_error;
};

template<typename Fn>
auto Database::run(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn &, SqlConnection &>>
{
    return awaitCall(std::make_unique<WorkerCall<Fn>>(*this, std::move(fn)));
}

template<typename Call>
auto Database::awaitCall(std::unique_ptr<Call> call) -> QCoro::Task<typename Call::Result>
{
    if constexpr (std::is_void_v<typename Call::Result>)
        co_await *call;
    else
        co_return co_await *call;
}

// The process-wide database, created by initDatabase(); "db.sqlite" in the data folder.
Database &db();

// Start-up: starts the worker and creates db(); the file opens on the first statement.
QCoro::Task<> initDatabase();

// Waits for the worker and closes db(), so a later initDatabase() starts a fresh run.
void closeDatabase();
