#pragma once

#include "blocking_wait.h"
#include "log_capture.h"

#include "db/database.h"
#include "db/db.exception.h"
#include "platform/paths.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <optional>

// Starts a fresh run of the store, as the application does at start-up.
inline void startRun()
{
    closeDatabase();
    blockingWait(initDatabase());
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
        blockingWait(std::move(task));
    } catch (const E &error) {
        return error.message();
    }
    return std::nullopt;
}

// Runs SQL on the worker and returns the first column of every row.
inline QStringList column(const QString &sql)
{
    return blockingWait(db().run([sql](SqlConnection &connection) {
        QStringList values;
        QSqlQuery &query = connection.exec(sql);
        while (query.next())
            values << query.value(0).toString();
        query.finish();
        return values;
    }));
}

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
