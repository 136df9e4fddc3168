#include "user.store.h"

#include "db.exception.h"
#include "globals/dev.global.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

constexpr int stateVersion = 3;
// How long an open waits for a lock another connection holds; beyond it the
// open fails and is tried again later.
constexpr std::chrono::milliseconds lockWait = std::chrono::seconds(5);
// The driver's own wait for a lock, on every later statement.
constexpr int statementWait = 5000;
const QString readOnlyOption = u"QSQLITE_OPEN_READONLY"_s;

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

// Runs the step again while another connection holds the lock, until the
// deadline: SQLite answers some conflicts at once rather than wait, and every
// step is safe to repeat.
template<typename Step>
void withinLockWait(SqlConnection &connection, QDeadlineTimer deadline, Step step)
{
    for (;;) {
        connection.scalar(u"PRAGMA busy_timeout = %1"_s.arg(std::max<qint64>(deadline.remainingTime(), 0)));
        try {
            step();
            break;
        } catch (const DatabaseBusyException &) {
            if (deadline.hasExpired())
                throw;
            QThread::msleep(50);
        }
    }
    connection.scalar(u"PRAGMA busy_timeout = %1"_s.arg(statementWait));
}

// A file copied from another user's data folder is never used.
void checkOwner(SqlConnection &connection, qint64 userId)
{
    const QVariant owner = connection.scalar(u"SELECT value FROM meta WHERE key = 'user_id'"_s);
    if (owner.toLongLong() != userId)
        throw DatabaseDamagedException(u"the state belongs to user %1"_s.arg(owner.toString()));
}

// Read-only, on a file that exists: what can be learnt without writing.
void checkState(SqlConnection &connection, qint64 userId, QDeadlineTimer deadline)
{
    withinLockWait(connection, deadline, [&] {
        const QString check = connection.scalar(u"PRAGMA quick_check"_s).toString();
        if (check != u"ok"_s)
            throw DatabaseDamagedException(u"integrity check: "_s + check);
        if (connection.scalar(u"PRAGMA user_version"_s).toInt() > 0)
            checkOwner(connection, userId);
    });
}

void setUpState(SqlConnection &connection, qint64 userId)
{
    connection.scalar(u"PRAGMA journal_mode = WAL"_s);
    connection.exec(u"PRAGMA synchronous = FULL"_s);
    // Each step reads the version under the write lock: another connection
    // opening the same file at the same time may have taken the step already.
    for (bool current = false; !current;) {
        connection.exec(u"BEGIN IMMEDIATE"_s);
        try {
            const int version = connection.scalar(u"PRAGMA user_version"_s).toInt();
            // Newer since it was checked: not damage, the next open reads it as such.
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
    checkOwner(connection, userId);
}

void openState(SqlConnection &connection, qint64 userId, QDeadlineTimer deadline)
{
    withinLockWait(connection, deadline, [&] { setUpState(connection, userId); });
}

// Moves the file with its "-wal" and "-shm" to the same new name, all or
// none: a "-wal" left without its file would be dropped by SQLite as soon as
// a fresh file is begun in its place.
bool moveWhole(const QString &path, const QString &aside, const UserStore::Rename &rename)
{
    QStringList moved;
    for (const QString &ending : {QString(), u"-wal"_s, u"-shm"_s}) {
        if (!QFileInfo::exists(path + ending))
            continue;
        if (rename(path + ending, aside + ending)) {
            moved.append(ending);
            continue;
        }
        for (const QString &back : std::as_const(moved)) {
            if (!rename(aside + back, path + back))
                d(u"state: %1 could not be put back"_s.arg(aside + back));
        }
        return false;
    }
    return true;
}

// The changes waiting in a file set aside, read without writing to it.
QCoro::Task<std::optional<int>> countWaiting(QString filePath)
{
    Database copy(filePath, [](SqlConnection &) {}, readOnlyOption);
    std::optional<int> waiting;
    try {
        waiting = co_await copy.run(
            [](SqlConnection &c) { return c.scalar(u"SELECT COUNT(*) FROM outbox"_s).toInt(); });
    } catch (const std::exception &error) {
        d(u"state: the changes waiting in %1 cannot be counted (%2)"_s.arg(filePath, QString::fromUtf8(error.what())));
    }
    co_return waiting;
}

} // namespace

UserStore::UserStore(qint64 userId, QString filePath, Rename rename)
    : m_userId(userId)
    , m_filePath(std::move(filePath))
    , m_rename(rename ? std::move(rename)
                      : Rename([](const QString &from, const QString &to) { return QFile::rename(from, to); }))
{
}

QCoro::Task<> UserStore::open()
{
    m_database.reset();
    m_readOnly = false;
    m_setAside.reset();
    const qint64 userId = m_userId;
    const QDeadlineTimer deadline(lockWait);
    std::optional<QString> damage;
    const QFileInfo file(m_filePath);
    if ((!file.exists() || file.size() == 0) && QFileInfo(m_filePath + u"-wal"_s).size() > 0) {
        // SQLite would drop this "-wal" on beginning a fresh file.
        damage = u"a -wal without its database"_s;
    } else if (file.exists()) {
        // Read-only first: a damaged or newer file is left exactly as found.
        auto probe = std::make_unique<Database>(
            m_filePath, [userId, deadline](SqlConnection &c) { checkState(c, userId, deadline); }, readOnlyOption);
        try {
            const int version =
                co_await probe->run([](SqlConnection &c) { return c.scalar(u"PRAGMA user_version"_s).toInt(); });
            if (version > stateVersion) {
                d(u"state: %1 has version %2, newer than %3; read only"_s.arg(m_filePath).arg(version).arg(stateVersion));
                m_database = std::move(probe);
                m_readOnly = true;
                co_return;
            }
        } catch (const DatabaseDamagedException &error) {
            damage = error.message();
        }
    }
    if (damage)
        co_await moveAside(*damage);
    for (;;) {
        m_database = std::make_unique<Database>(
            m_filePath, [userId, deadline](SqlConnection &c) { openState(c, userId, deadline); });
        QString problem;
        try {
            co_await m_database->run([](SqlConnection &) {});
            co_return;
        } catch (const DatabaseDamagedException &error) {
            if (m_setAside) {
                m_database.reset();
                throw; // the fresh file itself: left to the next start
            }
            problem = error.message();
        }
        m_database.reset();
        co_await moveAside(problem);
    }
}

QCoro::Task<> UserStore::openToRead(std::chrono::milliseconds lockWait)
{
    m_database.reset();
    m_readOnly = true;
    m_setAside.reset();
    if (!QFileInfo(m_filePath).isFile())
        throw DatabaseUnavailableException(u"there is no state file %1"_s.arg(m_filePath));
    const qint64 userId = m_userId;
    const QDeadlineTimer deadline(lockWait);
    m_database = std::make_unique<Database>(
        m_filePath, [userId, deadline](SqlConnection &c) { checkState(c, userId, deadline); }, readOnlyOption);
    const int version =
        co_await m_database->run([](SqlConnection &c) { return c.scalar(u"PRAGMA user_version"_s).toInt(); });
    if (version != stateVersion) {
        m_database.reset();
        throw DatabaseUnavailableException(
            u"%1 has version %2, not %3; the app brings it up to date"_s.arg(m_filePath).arg(version).arg(stateVersion));
    }
}

QCoro::Task<> UserStore::moveAside(QString problem)
{
    const QString aside = m_filePath + u".unreadable-"_s
        + QDateTime::currentDateTime().toString(u"yyyyMMddTHHmmsszzz"_s);
    if (!moveWhole(m_filePath, aside, m_rename)) {
        d(u"state: %1 could not be read (%2) nor moved aside; left as it is"_s.arg(m_filePath, problem));
        throw DatabaseDamagedException(u"%1 could not be moved aside (%2)"_s.arg(m_filePath, problem));
    }
    d(u"state: %1 could not be read (%2); kept as %3, starting empty"_s.arg(m_filePath, problem, aside));
    const std::optional<int> waiting = co_await countWaiting(aside);
    m_setAside = SetAside{aside, waiting};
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
