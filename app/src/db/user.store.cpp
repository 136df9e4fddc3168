#include "user.store.h"

#include "db.exception.h"
#include "globals/dev.global.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QDir>
#include <QThread>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

constexpr int stateVersion = 3;

// A random (version 4) UUID, in SQL.
const QString newUuid = u"lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2)"
                        " || '-' || substr('89ab', 1 + (abs(random()) % 4), 1) || substr(hex(randomblob(2)), 2)"
                        " || '-' || hex(randomblob(6)))"_s;

// The id of the waiting grade an old-style undo takes back.
const QString gradeUndone = u"SELECT json_extract(g.body, '$.id') FROM outbox g WHERE g.kind = 'grade'"
                            " AND g.item_id = outbox.item_id AND g.id < outbox.id"
                            " AND json_extract(g.body, '$.at') = json_extract(outbox.body, '$.lastChange')"
                            " ORDER BY g.id DESC LIMIT 1"_s;

// Migrations by version: entry n brings a file from version n to n + 1.
const QList<QStringList> &migrations()
{
    static const QList<QStringList> steps{{
        u"CREATE TABLE meta (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"_s,
        u"CREATE TABLE outbox (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL,"
        " item_id INTEGER NOT NULL, body TEXT NOT NULL, created TEXT NOT NULL,"
        " attempts INTEGER NOT NULL DEFAULT 0, next_attempt TEXT NOT NULL, last_error TEXT NOT NULL DEFAULT '')"_s,
        u"CREATE TABLE snapshot (position INTEGER PRIMARY KEY NOT NULL, item_id INTEGER NOT NULL,"
        " entry TEXT NOT NULL)"_s,
        u"CREATE TABLE recordings (item_id INTEGER PRIMARY KEY NOT NULL, path TEXT NOT NULL)"_s,
    }, {
        u"CREATE TABLE journal (position INTEGER PRIMARY KEY NOT NULL, entry TEXT NOT NULL)"_s,
    }, {
        // Waiting grades become events with ids of their own, and an undo
        // whose grade still waits names it by that id; an undo whose grade
        // was sent keeps the schedule it names, which the server still reads.
        u"UPDATE outbox SET kind = 'grade', body = json_object('id', %1, 'itemId', item_id,"
        " 'grade', json_extract(body, '$.grade'), 'at', json_extract(body, '$.lastChange'))"
        " WHERE kind = 'update' AND json_valid(body)"_s.arg(newUuid),
        u"UPDATE outbox SET body = json_object('id', (%1))"
        " WHERE kind = 'undo' AND json_valid(body) AND (%1) IS NOT NULL"_s.arg(gradeUndone),
        // Not JSON: the server could never have read it.
        u"DELETE FROM outbox WHERE kind = 'update'"_s,
    }};
    return steps;
}

void setUpState(SqlConnection &connection, qint64 userId)
{
    connection.scalar(u"PRAGMA journal_mode = WAL"_s);
    connection.exec(u"PRAGMA synchronous = FULL"_s);
    const QString check = connection.scalar(u"PRAGMA quick_check"_s).toString();
    if (check != u"ok"_s)
        throw DatabaseException(u"integrity check: "_s + check);
    // Each step reads the version under the write lock: another connection
    // opening the same file at the same time may have taken the step already.
    for (bool current = false; !current;) {
        connection.exec(u"BEGIN IMMEDIATE"_s);
        try {
            const int version = connection.scalar(u"PRAGMA user_version"_s).toInt();
            if (version > stateVersion)
                throw DatabaseException(u"state version %1 is newer than %2"_s.arg(version).arg(stateVersion));
            current = version == stateVersion;
            if (!current) {
                for (const QString &statement : migrations().at(version))
                    connection.exec(statement);
                if (version == 0)
                    connection.exec(u"INSERT INTO meta (key, value) VALUES ('user_id', ?)"_s, {userId});
                connection.exec(u"PRAGMA user_version = %1"_s.arg(version + 1));
            }
            connection.exec(u"COMMIT"_s);
        } catch (...) {
            connection.exec(u"ROLLBACK"_s);
            throw;
        }
    }
    // A file copied from another user's data folder is never used.
    const QVariant owner = connection.scalar(u"SELECT value FROM meta WHERE key = 'user_id'"_s);
    if (owner.toLongLong() != userId)
        throw DatabaseException(u"the state belongs to user %1"_s.arg(owner.toString()));
}

void openState(SqlConnection &connection, qint64 userId)
{
    // Another connection setting up the same file at the same moment can hold
    // the lock this one needs, and SQLite then answers "locked" at once rather
    // than wait. Every step is safe to repeat, so the set-up is tried again.
    for (int attempt = 1;; ++attempt) {
        try {
            setUpState(connection, userId);
            return;
        } catch (const DatabaseBusyException &) {
            if (attempt == 50)
                throw;
            QThread::msleep(100);
        }
    }
}

} // namespace

UserStore::UserStore(qint64 userId, QString filePath)
    : m_userId(userId)
    , m_filePath(std::move(filePath))
    , m_database(std::make_unique<Database>(m_filePath, [userId](SqlConnection &c) { openState(c, userId); }))
{
}

QCoro::Task<> UserStore::open()
{
    QString problem;
    try {
        co_await m_database->run([](SqlConnection &) {});
        co_return;
    } catch (const DatabaseBusyException &) {
        throw; // held by another connection: nothing is wrong with the file
    } catch (const std::exception &error) {
        problem = QString::fromUtf8(error.what());
    }
    setAside(problem);
    co_await m_database->run([](SqlConnection &) {});
}

void UserStore::setAside(const QString &problem)
{
    const qint64 userId = m_userId;
    m_database.reset(); // closes the connection
    const QString aside = m_filePath + u".unreadable-"_s
        + QDateTime::currentDateTime().toString(u"yyyyMMddTHHmmsszzz"_s);
    const bool moved = QFile::rename(m_filePath, aside);
    for (const QString &suffix : {u"-wal"_s, u"-shm"_s}) {
        if (moved)
            QFile::rename(m_filePath + suffix, aside + suffix);
        else
            QFile::remove(m_filePath + suffix);
    }
    d(moved ? u"state: %1 could not be read (%2); kept as %3, starting empty"_s.arg(m_filePath, problem, aside)
            : u"state: %1 could not be read (%2) nor moved aside"_s.arg(m_filePath, problem));
    m_database = std::make_unique<Database>(m_filePath, [userId](SqlConnection &c) { openState(c, userId); });
}

QString UserStore::filePathFor(qint64 userId)
{
    return QDir(documentsDirectory()).filePath(u"state-%1.sqlite"_s.arg(userId));
}

void UserStore::remove(const QString &filePath)
{
    for (const QString &suffix : {QString(), u"-wal"_s, u"-shm"_s})
        QFile::remove(filePath + suffix);
}
