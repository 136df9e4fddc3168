#include "schema.h"

#include "database.h"

#include <QStringList>

namespace Schema {
namespace {

// steps[n] takes the file from version n to n + 1.
const QList<QStringList> steps = {{
    QStringLiteral("CREATE TABLE users ("
                   " id INTEGER PRIMARY KEY,"
                   " email TEXT NOT NULL UNIQUE,"
                   " name TEXT NOT NULL DEFAULT '',"
                   " created_at TEXT NOT NULL)"),
    // One live code per address; a new request replaces it.
    QStringLiteral("CREATE TABLE sign_in_codes ("
                   " email TEXT PRIMARY KEY,"
                   " salt BLOB NOT NULL,"
                   " code_hash BLOB NOT NULL,"
                   " expires_at INTEGER NOT NULL,"
                   " failed_tries INTEGER NOT NULL DEFAULT 0)"),
    // When codes were asked for, for the hourly limit per address.
    QStringLiteral("CREATE TABLE sign_in_requests ("
                   " email TEXT NOT NULL,"
                   " requested_at INTEGER NOT NULL)"),
    QStringLiteral("CREATE INDEX sign_in_requests_by_email ON sign_in_requests (email, requested_at)"),
    QStringLiteral("CREATE TABLE sessions ("
                   " token_hash BLOB PRIMARY KEY,"
                   " user_id INTEGER NOT NULL REFERENCES users (id),"
                   " expires_at INTEGER NOT NULL)"),
    // title_key is the case-folded title, so "faith" finds "Faith".
    QStringLiteral("CREATE TABLE tags ("
                   " id INTEGER PRIMARY KEY,"
                   " title TEXT NOT NULL,"
                   " title_key TEXT NOT NULL UNIQUE,"
                   " last_change TEXT NOT NULL,"
                   " changed_by INTEGER NOT NULL DEFAULT 0,"
                   " created_by INTEGER NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE TABLE items ("
                   " id INTEGER PRIMARY KEY,"
                   " title TEXT NOT NULL,"
                   " content TEXT NOT NULL,"
                   " last_change TEXT NOT NULL,"
                   " changed_by INTEGER NOT NULL DEFAULT 0,"
                   " created_by INTEGER NOT NULL DEFAULT 0)"),
    // position keeps an item's tags in the order they were given.
    QStringLiteral("CREATE TABLE item_tags ("
                   " item_id INTEGER NOT NULL REFERENCES items (id),"
                   " tag_id INTEGER NOT NULL REFERENCES tags (id),"
                   " position INTEGER NOT NULL,"
                   " PRIMARY KEY (item_id, tag_id))"),
    QStringLiteral("CREATE INDEX item_tags_by_tag ON item_tags (tag_id, item_id)"),
    // id orders a user's list by when each entry was added.
    QStringLiteral("CREATE TABLE practices ("
                   " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                   " user_id INTEGER NOT NULL REFERENCES users (id),"
                   " item_id INTEGER NOT NULL REFERENCES items (id),"
                   " grade INTEGER NOT NULL DEFAULT 0,"
                   " interval INTEGER NOT NULL DEFAULT 0,"
                   " repetition INTEGER NOT NULL DEFAULT 0,"
                   " ease REAL NOT NULL DEFAULT 2.5,"
                   " last_change TEXT NOT NULL,"
                   " UNIQUE (user_id, item_id))"),
    QStringLiteral("CREATE TABLE server_meta ("
                   " key TEXT PRIMARY KEY,"
                   " value TEXT NOT NULL)"),
}, {
    // Each tag's number of items, kept by the writes that link items, so a
    // list that shows it never counts a large tag once per row.
    QStringLiteral("ALTER TABLE tags ADD COLUMN item_count INTEGER NOT NULL DEFAULT 0"),
    QStringLiteral("UPDATE tags SET item_count = (SELECT COUNT(*) FROM item_tags x WHERE x.tag_id = tags.id)"),
    // A user's list in the order it was added, without sorting it.
    QStringLiteral("CREATE INDEX practices_by_user ON practices (user_id, id)"),
}};

} // namespace

void migrate(const Database &database)
{
    const int version = database.scalar(QStringLiteral("PRAGMA user_version")).toInt();
    if (version > currentVersion)
        throw DatabaseError("the database was written by a newer server (schema version "
                            + std::to_string(version) + ")");
    Q_ASSERT(steps.size() == currentVersion);
    for (int from = version; from < currentVersion; ++from) {
        Transaction transaction(database);
        for (const auto &statement : steps.at(from))
            database.run(statement);
        // PRAGMA takes no bound values; the number is ours, not input.
        database.run(QStringLiteral("PRAGMA user_version = %1").arg(from + 1));
        transaction.commit();
    }
}

} // namespace Schema
