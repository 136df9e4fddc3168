#include "database.h"

#include "db.exception.h"
#include "globals/dev.global.h"
#include "items.dao.h"
#include "itemtags.dao.h"
#include "platform/paths.h"
#include "practice.list.dao.h"
#include "practicechanges.dao.h"
#include "practices.dao.h"
#include "recordings.dao.h"
#include "scriptures.dao.h"
#include "tags.dao.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Deliberately never destroyed at exit: Qt's SQL globals may already be gone
// by then. closeDatabase() ends it when a fresh run is wanted.
Database *theDatabase = nullptr;

// Makes the DAO on the first request and returns the same object afterwards. The check takes no
// lock, so first requests must not overlap on several threads.
template<typename Dao>
Dao &lazy(std::unique_ptr<Dao> &dao, Database &database)
{
    if (!dao)
        dao = std::make_unique<Dao>(database);
    return *dao;
}

} // namespace

Database::Database(QString filePath, SqlConnection::OpeningSteps openingSteps, QString connectOptions)
    : m_filePath(std::move(filePath))
    , m_openingSteps(std::move(openingSteps))
    , m_connectOptions(std::move(connectOptions))
{
    // One thread that never expires: the connection belongs to it.
    m_worker.setMaxThreadCount(1);
    // By default a pool thread ends after 30 idle seconds, and its replacement would meet a
    // connection opened on another thread.
    m_worker.setExpiryTimeout(-1);
}

Database::~Database()
{
    // The connection must close on the thread that opened it, so the reset is queued behind the
    // statements already waiting. waitForDone() then blocks until all of them and the reset have
    // run, while the members they use still exist.
    m_worker.start([this] { m_connection.reset(); });
    m_worker.waitForDone();
}

const QList<const TableInfo *> &Database::tables()
{
    // Items and Tags stand before ItemTags because its foreign keys refer to both.
    static const QList<const TableInfo *> all{
        &Items::info(),  &Tags::info(),      &ItemTags::info(),   &Practices::info(),
        &Scriptures::info(), &Copyright::info(), &Recordings::info(), &PracticeChanges::info()};
    return all;
}

// Called inside the worker job, so a failure to open reaches the awaiting caller the same way as a
// failed statement.
SqlConnection &Database::openConnection()
{
    if (!m_connection)
        m_connection = std::make_unique<SqlConnection>(m_filePath, m_openingSteps, m_connectOptions);
    // Asked before each job, not just when the object is made, so a later job tries again if an
    // earlier opening failed.
    m_connection->ensureOpen();
    return *m_connection;
}

ItemsDao &Database::itemsDao() { return lazy(m_itemsDao, *this); }
TagsDao &Database::tagsDao() { return lazy(m_tagsDao, *this); }
ItemTagsDao &Database::itemTagsDao() { return lazy(m_itemTagsDao, *this); }
PracticesDao &Database::practicesDao() { return lazy(m_practicesDao, *this); }
PracticeListDao &Database::practiceListDao() { return lazy(m_practiceListDao, *this); }
PracticeChangesDao &Database::practiceChangesDao() { return lazy(m_practiceChangesDao, *this); }
ScripturesDao &Database::scripturesDao() { return lazy(m_scripturesDao, *this); }
RecordingsDao &Database::recordingsDao() { return lazy(m_recordingsDao, *this); }

// Not coroutines: GCC 12 destroys a lambda temporary that is part of a
// co_await expression twice, which drops a reference of every captured text.
QCoro::Task<std::optional<CopyrightData>> Database::getCopyright(QString version)
{
    return run([version](SqlConnection &connection) {
        return connection.selectOptional(u"SELECT * FROM copyright WHERE version = ?"_s, {version},
                                         Copyright::read);
    });
}

QCoro::Task<> Database::insertCopyright(CopyrightData row)
{
    return run([row](SqlConnection &connection) { connection.insert(Copyright::info(), row.columns()); });
}

Database &db()
{
    if (!theDatabase)
        throw DatabaseException(u"The database has not been initialised"_s);
    return *theDatabase;
}

QCoro::Task<> initDatabase()
{
    d(u"initDatabase"_s);
    const QString folder = documentsDirectory();
    if (folder.isEmpty())
        throw DatabaseException(u"No data folder for the database"_s);
    // Deleting first lets an earlier run finish its statements and close its connection before a
    // new one is made for the same file. References obtained from the old db() are dead from here
    // on. On the first start the pointer is null and the delete does nothing.
    delete theDatabase;
    theDatabase = new Database(QDir(folder).filePath(u"db.sqlite"_s));
    d(u"initDatabase finished"_s);
    co_return;
}

void closeDatabase()
{
    delete theDatabase;
    theDatabase = nullptr;
}
