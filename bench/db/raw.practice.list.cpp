/*
 * Times nothing itself but does the work that the DAOs are measured against: it makes the tables
 * from the same definitions, stores the list and reads it back. Statement wraps a prepared
 * statement for repeated use, and exec() runs SQL without parameters. The constructor must have
 * made the tables before storeAndRead() prepares its statements. An SQLite error found in opening,
 * preparing or stepping is thrown as std::runtime_error.
 */
#include "raw.practice.list.h"

#include "db/database.h"

#include <QByteArray>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// Owns one prepared statement. bind() returns the object so that calls chain into run(), which
// resets the statement for its next use. A reset keeps the bound values, so a parameter left
// unbound would repeat its previous value. Parameter indexes start at 1.
class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        // A failed prepare leaves the pointer null, so nothing needs finalising although the
        // destructor does not run after this throw.
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }

    // The callers write qint64(0) because a plain 0 is an int, which converts equally well to this
    // overload and to the double one and would not compile.
    Statement &bind(int index, qint64 value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Statement &bind(int index, double value)
    {
        sqlite3_bind_double(m_stmt, index, value);
        return *this;
    }
    Statement &bind(int index, const QByteArray &value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, as the binding outlives the temporary
        // strings the callers pass.
        sqlite3_bind_text(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Steps through every row, reading each column as the DAOs' readers do; the row count.
    int run()
    {
        int rows = 0;
        int rc;
        while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
            // The values are dropped; they are fetched, and text is decoded to QString, so that
            // the cost of reading counts.
            for (int i = 0; i < sqlite3_column_count(m_stmt); ++i)
                if (sqlite3_column_type(m_stmt, i) == SQLITE_TEXT)
                    QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i)),
                                      sqlite3_column_bytes(m_stmt, i));
                else
                    sqlite3_column_int64(m_stmt, i);
            ++rows;
        }
        // Reset before the check, so the statement is reusable on both paths. The error of the
        // failed step is still there for sqlite3_errmsg() afterwards.
        sqlite3_reset(m_stmt);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
        return rows;
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

void exec(sqlite3 *db, const QString &sql)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
}

} // namespace

RawPracticeList::RawPracticeList(const QString &filePath)
{
    if (sqlite3_open(filePath.toUtf8().constData(), &m_db) != SQLITE_OK)
        throw std::runtime_error("cannot open");
    sqlite3 *db = m_db;
    exec(db, QStringLiteral("PRAGMA journal_mode = WAL"));
    exec(db, QStringLiteral("PRAGMA synchronous = NORMAL"));
    for (const TableInfo *table : Database::tables()) {
        exec(db, QStringLiteral("DROP TABLE IF EXISTS ") + table->name);
        exec(db, table->createStatement);
    }
    // Switched on only after the tables are replaced, since with foreign keys enforced SQLite
    // deletes a table's rows, with the checks that brings, before dropping it.
    exec(db, QStringLiteral("PRAGMA foreign_keys = ON"));
}

RawPracticeList::~RawPracticeList()
{
    // sqlite3_close() refuses while prepared statements remain; those of storeAndRead() are
    // finalised when its inner block ends.
    sqlite3_close(m_db);
}

void RawPracticeList::storeAndRead(int entries, int tagCount)
{
    sqlite3 *db = m_db;
    {
        Statement insertItem(db, "INSERT INTO items (id, title, content, last_change, changed_by) VALUES (?, ?, ?, ?, ?)");
        Statement getTag(db, "SELECT * FROM tags WHERE id = ?");
        Statement insertTag(db, "INSERT OR IGNORE INTO tags (id, title, last_change, changed_by) VALUES (?, ?, ?, ?)");
        Statement updateTag(db, "UPDATE tags SET title = ?, last_change = ?, changed_by = ?, count = ? WHERE id = ?");
        Statement deleteLinks(db, "DELETE FROM item_tags WHERE item_id = ?");
        Statement insertLink(db, "INSERT INTO item_tags (item_id, tag_id) VALUES (?, ?)");
        Statement insertPractice(db, "INSERT INTO practices (item_id, grade, interval, repetition, ease, last_change) "
                                     "VALUES (?, ?, ?, ?, ?, ?)");
        Statement allItems(db, "SELECT * FROM items");
        Statement allPractices(db, "SELECT * FROM practices");
        Statement allLinks(db, "SELECT item_tags.item_id, tags.* FROM item_tags JOIN tags ON tags.id = item_tags.tag_id"
                               " ORDER BY item_tags.rowid");

        const QByteArray stamp("2024-05-01T09:30:12Z");
        exec(db, QStringLiteral("BEGIN"));
        // Each distinct tag once, as the DAO writes them.
        for (qint64 tag = 1; tag <= tagCount; ++tag) {
            const QByteArray title = QByteArray("Tag ") + QByteArray::number(tag);
            // On freshly made tables no tag is found, so each one takes the insert branch and is
            // read once more.
            if (getTag.bind(1, tag).run() == 0) {
                insertTag.bind(1, tag).bind(2, title).bind(3, stamp).bind(4, qint64(0)).run();
                getTag.bind(1, tag).run();
            } else {
                updateTag.bind(1, title).bind(2, stamp).bind(3, qint64(0)).bind(4, qint64(5)).bind(5, tag).run();
            }
        }
        for (qint64 id = 1; id <= entries; ++id) {
            insertItem.bind(1, id).bind(2, QByteArray("Psalm ") + QByteArray::number(id))
                .bind(3, QByteArray("The Lord is my shepherd; I shall not want.")).bind(4, stamp).bind(5, qint64(0)).run();
            // Two neighbouring tags per item, wrapping at the end: with 20 tags, item 18 gets 19
            // and 20, item 19 gets 20 and 1. Both were stored by the loop above, before any link
            // names them.
            const qint64 tags[] = {id % tagCount + 1, (id + 1) % tagCount + 1};
            deleteLinks.bind(1, id).run();
            for (qint64 tag : tags)
                insertLink.bind(1, id).bind(2, tag).run();
            insertPractice.bind(1, id).bind(2, qint64(0)).bind(3, qint64(0)).bind(4, qint64(0)).bind(5, 2.5)
                .bind(6, stamp).run();
        }
        exec(db, QStringLiteral("COMMIT"));

        // Read after the commit, so these queries see the stored list outside the write
        // transaction.
        allItems.run();
        allPractices.run();
        allLinks.run();
    }
}
