/*
 * Checks how the store opens its SQLite file: when the file appears, which tables a rebuild
 * leaves, what happens to an older schema or an earlier run's rows, and how failures travel from
 * the worker to the caller. init() closes the store and deletes the file before each test, so a
 * test decides itself what lies on disk before it calls startRun() or initDatabase(). Opening is
 * lazy: the first statement opens the file, so the tests run one before they look at the log or
 * the tables. The expected tables and log lines both derive from tableNames.
 */
#include "db.fixture.h"
#include "db/items.dao.h"
#include "db/itemtags.dao.h"
#include "db/practices.dao.h"
#include "db/recordings.dao.h"
#include "db/scriptures.dao.h"
#include "db/tags.dao.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// The order counts: newFile compares this list with sqlite_master in rowid order, and rebuildLog
// takes the order of the log lines from it. A table added to the schema needs an entry here at its
// place of creation.
const QStringList tableNames{u"items"_s,      u"tags"_s,      u"item_tags"_s,  u"practices"_s,
                             u"scriptures"_s, u"copyright"_s, u"recordings"_s, u"practice_changes"_s};

// The lines one rebuild logs: "rebuildDb" and then one line per table, so 9 lines for the 8
// tables.
QStringList rebuildLog()
{
    QStringList lines{u"rebuildDb"_s};
    for (const QString &table : tableNames)
        lines << u"table: "_s + table;
    return lines;
}

// Columns as "name TYPE notnull=N default=D pk=P", in table order.
QStringList tableInfo(const QString &table)
{
    // The connection is only handed to functions passed to run(), so the schema is read there. The
    // name is captured by value, so the lambda does not depend on the caller's string.
    return blockingWait(db().run([table](SqlConnection &connection) {
        QStringList columns;
        QSqlQuery &query = connection.exec(u"SELECT name, type, \"notnull\", dflt_value, pk "
                                           "FROM pragma_table_info(?)"_s,
                                           {table});
        // dflt_value is SQL NULL for a column without a default and is written as "none"; a
        // declared default arrives as its SQL text, such as 2.5. pk is 0 outside the primary key
        // and otherwise the column's place in it, counted from 1, so the two columns of item_tags
        // show 1 and 2.
        while (query.next())
            columns << u"%1 %2 notnull=%3 default=%4 pk=%5"_s.arg(
                query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                query.value(3).isNull() ? u"none"_s : query.value(3).toString(), query.value(4).toString());
        // exec returns a reference, so the query outlives this lambda. finish() ends the read, so
        // that no open cursor stays behind on the connection.
        query.finish();
        return columns;
    }));
}

} // namespace

class OpenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Closing comes first, so that no open connection loses its file. The -wal and -shm files
        // have to go too, since they belong to the deleted database and must not meet a new one of
        // the same name. A file that isn't there makes remove return false, which is ignored.
        closeDatabase();
        for (const QString &suffix : {u""_s, u"-wal"_s, u"-shm"_s})
            QFile::remove(databaseFile() + suffix);
    }

    void cleanupTestCase() { closeDatabase(); }

    // initDatabase leaves the file closed; the first statement creates and rebuilds it.
    void newFile()
    {
        // The capture begins before initDatabase and lasts for the whole test, so the later
        // comparison expects the complete history, not just the new lines.
        LogCapture log;
        blockingWait(initDatabase());
        QCOMPARE(log.messages(), (QStringList{u"initDatabase"_s, u"initDatabase finished"_s}));
        QVERIFY(!QFile::exists(databaseFile()));

        // This is the first statement, so it opens the file. A new file logs "creating" before the
        // rebuild and ends with version 2.
        QCOMPARE(column(u"PRAGMA user_version"_s), QStringList{u"2"_s});
        QCOMPARE(log.messages(),
                 QStringList({u"initDatabase"_s, u"initDatabase finished"_s, u"creating"_s}) + rebuildLog());
        // foreign_keys is a setting of the connection, not of the file, so it has to be switched
        // on at each opening. The constraint failures that the store tests expect depend on it.
        QCOMPARE(column(u"PRAGMA foreign_keys"_s), QStringList{u"1"_s});
        QCOMPARE(column(u"PRAGMA journal_mode"_s), QStringList{u"wal"_s});
        // SQLite adds sqlite_sequence itself for AUTOINCREMENT, so it is left out. In a new file
        // the rowid order is the order of creation.
        QCOMPARE(column(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name != 'sqlite_sequence' "
                        "ORDER BY rowid"_s),
                 tableNames);
    }

    void schema_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("items") << u"items"_s
                               << QStringList{u"id INTEGER notnull=1 default=none pk=1"_s,
                                              u"title TEXT notnull=1 default=none pk=0"_s,
                                              u"content TEXT notnull=1 default=none pk=0"_s,
                                              u"last_change TEXT notnull=1 default=none pk=0"_s,
                                              u"changed_by INTEGER notnull=1 default=0 pk=0"_s,
                                              u"created_by INTEGER notnull=1 default=0 pk=0"_s};
        QTest::newRow("tags") << u"tags"_s
                              << QStringList{u"id INTEGER notnull=1 default=none pk=1"_s,
                                             u"title TEXT notnull=1 default=none pk=0"_s,
                                             u"last_change TEXT notnull=1 default=none pk=0"_s,
                                             u"changed_by INTEGER notnull=1 default=0 pk=0"_s,
                                             u"count INTEGER notnull=1 default=0 pk=0"_s};
        QTest::newRow("item_tags") << u"item_tags"_s
                                   << QStringList{u"item_id INTEGER notnull=1 default=none pk=1"_s,
                                                  u"tag_id INTEGER notnull=1 default=none pk=2"_s};
        // interval, repetition, ease, stability and difficulty have defaults here, so an insert
        // may leave them out; the new ease is then 2.5.
        QTest::newRow("practices") << u"practices"_s
                                   << QStringList{u"user_id INTEGER notnull=1 default=0 pk=1"_s,
                                                  u"item_id INTEGER notnull=1 default=none pk=2"_s,
                                                  u"grade INTEGER notnull=1 default=none pk=0"_s,
                                                  u"interval INTEGER notnull=1 default=0 pk=0"_s,
                                                  u"repetition INTEGER notnull=1 default=0 pk=0"_s,
                                                  u"ease REAL notnull=1 default=2.5 pk=0"_s,
                                                  u"last_change TEXT notnull=1 default=none pk=0"_s,
                                                  u"stability REAL notnull=1 default=0 pk=0"_s,
                                                  u"difficulty REAL notnull=1 default=0 pk=0"_s};
        QTest::newRow("scriptures") << u"scriptures"_s
                                    << QStringList{u"reference TEXT notnull=1 default=none pk=1"_s,
                                                   u"version TEXT notnull=1 default=none pk=2"_s,
                                                   u"title TEXT notnull=1 default=none pk=0"_s,
                                                   u"verse_numbers TEXT notnull=1 default=none pk=0"_s,
                                                   u"verses TEXT notnull=1 default=none pk=0"_s};
        QTest::newRow("copyright") << u"copyright"_s
                                   << QStringList{u"version TEXT notnull=1 default=none pk=1"_s,
                                                  u"content TEXT notnull=1 default=none pk=0"_s};
        // Neither column is a key, so the schema itself admits several recordings for one item.
        QTest::newRow("recordings") << u"recordings"_s
                                    << QStringList{u"item_id INTEGER notnull=1 default=none pk=0"_s,
                                                   u"file_path TEXT notnull=1 default=none pk=0"_s};
        // Unlike in practices, interval, repetition and ease have no default, so a journal row
        // must supply them.
        QTest::newRow("practice_changes") << u"practice_changes"_s
                                          << QStringList{u"id INTEGER notnull=1 default=none pk=1"_s,
                                                         u"item_id INTEGER notnull=1 default=none pk=0"_s,
                                                         u"grade INTEGER notnull=1 default=none pk=0"_s,
                                                         u"interval INTEGER notnull=1 default=none pk=0"_s,
                                                         u"repetition INTEGER notnull=1 default=none pk=0"_s,
                                                         u"ease REAL notnull=1 default=none pk=0"_s,
                                                         u"last_change TEXT notnull=1 default=none pk=0"_s,
                                                         u"stability REAL notnull=1 default=0 pk=0"_s,
                                                         u"difficulty REAL notnull=1 default=0 pk=0"_s};
    }

    void schema()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        // init() has removed the file, so the columns come from newly built tables. startRun alone
        // opens nothing; the query in tableInfo does.
        startRun();
        QCOMPARE(tableInfo(table), columns);
    }

    void foreignKeysAndAutoincrement()
    {
        startRun();
        // Joins each table with its own foreign keys, one line per key. practice_changes does not
        // appear: no constraint ties its item_id to items, so journal rows can outlive their item.
        QCOMPARE(column(u"SELECT m.name || '.' || f.\"from\" || ' -> ' || f.\"table\" || '.' || f.\"to\" "
                        "FROM sqlite_master m, pragma_foreign_key_list(m.name) f ORDER BY m.rowid, f.\"from\""_s),
                 (QStringList{u"item_tags.item_id -> items.id"_s, u"item_tags.tag_id -> tags.id"_s,
                              u"practices.item_id -> items.id"_s, u"recordings.item_id -> items.id"_s}));
        QCOMPARE(column(u"SELECT name FROM sqlite_master WHERE sql LIKE '%AUTOINCREMENT%'"_s),
                 QStringList{u"practice_changes"_s});
    }

    void upgradeFromVersion1()
    {
        // A file with version 1 and a two-column items table. It is written while the store is
        // closed, which init() has seen to.
        writeFileBefore({u"CREATE TABLE items (id INTEGER NOT NULL PRIMARY KEY, title TEXT NOT NULL)"_s,
                         u"INSERT INTO items VALUES (1, 'old')"_s, u"PRAGMA user_version = 1"_s});
        LogCapture log;
        startRun();
        // The first statement triggers the upgrade. The row 'old' is not carried over: the tables
        // are rebuilt, not migrated.
        QCOMPARE(blockingWait(db().itemsDao().getAll()), QList<Item>());
        QCOMPARE(log.messages(),
                 QStringList({u"initDatabase"_s, u"initDatabase finished"_s, u"Sqlite DB updated: From 1 To 2"_s})
                     + rebuildLog());
        QCOMPARE(column(u"PRAGMA user_version"_s), QStringList{u"2"_s});
        // Six columns in place of two show that the old table was replaced, not kept.
        QCOMPARE(tableInfo(u"items"_s).size(), 6);
    }

    // Rows of the previous run are gone, and a query issued right after
    // initDatabase is answered only after the rebuild.
    void previousRunIsEmptied()
    {
        // The item and the tag come first, because the link, the practice and the recording refer
        // to them by foreign key.
        startRun();
        const Item item(1, u"John 3:16"_s, u"KJV"_s, u"2024-05-01T09:30:12Z"_s, 0);
        const Tag tag(2, u"Bible"_s, u"2024-05-01T09:30:12Z"_s, 0, 0);
        blockingWait(db().itemsDao().create(item));
        blockingWait(db().tagsDao().create(tag));
        blockingWait(db().itemTagsDao().insertItemTag(1, 2));
        blockingWait(db().practicesDao().create(Practices::getNew(1)));
        // This also writes a journal row, so that with the inserts around it all eight tables hold
        // a row before the restart.
        blockingWait(db().practicesDao().updatePractice(1, FoldStep{.grade = 5}, {}));
        blockingWait(db().recordingsDao().upsert(1, u"/tmp/1.m4a"_s));
        blockingWait(db().scripturesDao().insert(Scripture::fromLists(u"John 3:16"_s, u"KJV"_s, u"John 3:16"_s,
                                                                        {u"16"_s}, {u"For God"_s})));
        blockingWait(db().insertCopyright(CopyrightData(u"KJV"_s, u"Public domain"_s)));

        // Started after the first run, so the "creating" of that run is not in this log.
        LogCapture log;
        startRun();
        QCOMPARE(blockingWait(db().itemsDao().getAll()), QList<Item>());
        QVERIFY(log.messages().contains(u"rebuildDb"_s));
        // The file exists and has the current version, so the tables are rebuilt without a
        // "creating" line.
        QVERIFY(!log.messages().contains(u"creating"_s));
        for (const QString &table : tableNames)
            QCOMPARE(column(u"SELECT COUNT(*) FROM "_s + table), QStringList{u"0"_s});
    }

    // A failed opening fails the statement that asked for it; the worker lives on.
    void openingFailureReachesCaller()
    {
        // A directory at the database path keeps SQLite from opening a file there. startRun still
        // succeeds, since it does not open the file; the failure falls to getAll.
        QVERIFY(QDir().mkpath(databaseFile()));
        startRun();
        QVERIFY(failureOf(db().itemsDao().getAll()).has_value());

        // The failed opening is not remembered: once the directory is gone, the next statement
        // opens the file anew.
        QVERIFY(QDir(databaseFile()).removeRecursively());
        QCOMPARE(blockingWait(db().itemsDao().getAll()), QList<Item>());
    }

    // Exceptions thrown on the worker arrive with their type and text.
    void workerErrorsReachCaller()
    {
        startRun();
        QCOMPARE(failureOf(db().run([](SqlConnection &connection) { connection.exec(u"SELECT * FROM nope"_s); })),
                 u"no such table: nope"_s);
        // failureOf catches only the named type, so an exception that lost its type on the way
        // would escape and fail the test.
        QCOMPARE(failureOf<InvalidDataException>(
                     db().run([](SqlConnection &) { throw InvalidDataException(u"bad row"_s); })),
                 u"bad row"_s);
        QCOMPARE(blockingWait(db().itemsDao().getAll()), QList<Item>());
    }

    void useBeforeInitFails()
    {
        // init() has closed the store and nothing has started it again, so db() itself throws,
        // before there is a task to wait for.
        QVERIFY_THROWS_EXCEPTION(DatabaseException, db());
    }
};

QTEST_GUILESS_MAIN(OpenTest)
#include "open.test.moc"
