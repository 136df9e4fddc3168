#pragma once

#include "db/database.h"
#include "db/db.exception.h"
#include "globals/dev.global.h"
#include "platform/paths.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <exception>
#include <optional>

// Runs the task to its end in a nested event loop and returns its result or
// rethrows its exception. (QCoro 0.8's waitFor never returns when the task throws.)
template<typename T>
T await(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto drive = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                result = true;
            } else {
                result = co_await task;
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    drive();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Starts a fresh run of the store, as the application does at start-up.
inline void startRun()
{
    closeDatabase();
    await(initDatabase());
}

inline QString databaseFile()
{
    return QDir(documentsDirectory()).filePath(QStringLiteral("db.sqlite"));
}

// The message of the E that the task fails with, or none when it succeeds.
template<typename E = DatabaseException, typename T>
std::optional<QString> failureOf(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const E &error) {
        return error.message();
    }
    return std::nullopt;
}

// Runs SQL on the worker and returns the first column of every row.
inline QStringList column(const QString &sql)
{
    return await(db().run([sql](SqlConnection &connection) {
        QStringList values;
        QSqlQuery &query = connection.exec(sql);
        while (query.next())
            values << query.value(0).toString();
        query.finish();
        return values;
    }));
}

// Log lines written while it lives.
class LogCapture
{
public:
    LogCapture() { devlog::setSink([this](const QString &line) { m_lines << line; }); }
    ~LogCapture() { devlog::setSink({}); }

    // The messages, without the coloured prefix.
    QStringList messages() const
    {
        QStringList messages;
        for (const QString &line : m_lines)
            messages << line.section(QStringLiteral("\x1b[0m "), 1);
        return messages;
    }

private:
    QStringList m_lines;
};

// Writes a database file the way an earlier run or version left it, before the store opens it.
inline void writeFileBefore(const QStringList &statements)
{
    const QString name = QStringLiteral("fixture");
    {
        QSqlDatabase file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        file.setDatabaseName(databaseFile());
        QVERIFY(file.open());
        for (const QString &statement : statements) {
            QSqlQuery query(file);
            QVERIFY2(query.exec(statement), qPrintable(statement));
        }
        file.close();
    }
    QSqlDatabase::removeDatabase(name);
}
