#include "schema.h"

#include "database.h"
#include "passage.key.h"

#include <QHash>
#include <QStringList>

namespace Schema {
namespace {

// steps[n] takes the database from version n to n + 1. Type words in
// braces are the dialect's (SqlDialect::schema).
const QList<QStringList> steps = {{
    QStringLiteral("CREATE TABLE users ("
                   " id {id},"
                   " email TEXT NOT NULL UNIQUE,"
                   " name TEXT NOT NULL DEFAULT '',"
                   " created_at TEXT NOT NULL)"),
    // One live code per address; a new request replaces it.
    QStringLiteral("CREATE TABLE sign_in_codes ("
                   " email TEXT PRIMARY KEY,"
                   " salt {blob} NOT NULL,"
                   " code_hash {blob} NOT NULL,"
                   " expires_at {int} NOT NULL,"
                   " failed_tries {int} NOT NULL DEFAULT 0)"),
    // When codes were asked for, for the hourly limit per address.
    QStringLiteral("CREATE TABLE sign_in_requests ("
                   " email TEXT NOT NULL,"
                   " requested_at {int} NOT NULL)"),
    QStringLiteral("CREATE INDEX sign_in_requests_by_email ON sign_in_requests (email, requested_at)"),
    QStringLiteral("CREATE TABLE sessions ("
                   " token_hash {blob} PRIMARY KEY,"
                   " user_id {int} NOT NULL REFERENCES users (id),"
                   " expires_at {int} NOT NULL)"),
    // title_key is the case-folded title, so "faith" finds "Faith".
    QStringLiteral("CREATE TABLE tags ("
                   " id {id},"
                   " title TEXT NOT NULL,"
                   " title_key TEXT NOT NULL UNIQUE,"
                   " last_change TEXT NOT NULL,"
                   " changed_by {int} NOT NULL DEFAULT 0,"
                   " created_by {int} NOT NULL DEFAULT 0)"),
    QStringLiteral("CREATE TABLE items ("
                   " id {id},"
                   " title TEXT NOT NULL,"
                   " content TEXT NOT NULL,"
                   " last_change TEXT NOT NULL,"
                   " changed_by {int} NOT NULL DEFAULT 0,"
                   " created_by {int} NOT NULL DEFAULT 0)"),
    // position keeps an item's tags in the order they were given.
    QStringLiteral("CREATE TABLE item_tags ("
                   " item_id {int} NOT NULL REFERENCES items (id),"
                   " tag_id {int} NOT NULL REFERENCES tags (id),"
                   " position {int} NOT NULL,"
                   " PRIMARY KEY (item_id, tag_id))"),
    QStringLiteral("CREATE INDEX item_tags_by_tag ON item_tags (tag_id, item_id)"),
    // id orders a user's list by when each entry was added.
    QStringLiteral("CREATE TABLE practices ("
                   " id {serial},"
                   " user_id {int} NOT NULL REFERENCES users (id),"
                   " item_id {int} NOT NULL REFERENCES items (id),"
                   " grade {int} NOT NULL DEFAULT 0,"
                   " interval {int} NOT NULL DEFAULT 0,"
                   " repetition {int} NOT NULL DEFAULT 0,"
                   " ease {real} NOT NULL DEFAULT 2.5,"
                   " last_change TEXT NOT NULL,"
                   " UNIQUE (user_id, item_id))"),
    QStringLiteral("CREATE TABLE server_meta ("
                   " key TEXT PRIMARY KEY,"
                   " value TEXT NOT NULL)"),
}, {
    // Each tag's number of items, kept by the writes that link items, so a
    // list that shows it never counts a large tag once per row.
    QStringLiteral("ALTER TABLE tags ADD COLUMN item_count {int} NOT NULL DEFAULT 0"),
    QStringLiteral("UPDATE tags SET item_count = (SELECT COUNT(*) FROM item_tags x WHERE x.tag_id = tags.id)"),
    // A user's list in the order it was added, without sorting it.
    QStringLiteral("CREATE INDEX practices_by_user ON practices (user_id, id)"),
}, {
    // Bumped by every change of the library, so each instance knows when its
    // kept answers have gone stale, whichever instance made the change.
    QStringLiteral("CREATE TABLE library_version (version {int} NOT NULL)"),
    QStringLiteral("INSERT INTO library_version (version) VALUES (0)"),
}, {
    // Each user's journal of graded practices, oldest first by id; the
    // schedule each row replaced lets the last one be taken back.
    QStringLiteral("CREATE TABLE practice_history ("
                   " id {serial},"
                   " user_id {int} NOT NULL REFERENCES users (id),"
                   " item_id {int} NOT NULL,"
                   " grade {int} NOT NULL,"
                   " interval {int} NOT NULL,"
                   " repetition {int} NOT NULL,"
                   " ease {real} NOT NULL,"
                   " practised_at TEXT NOT NULL,"
                   " practised_ms {int} NOT NULL,"
                   " prev_grade {int} NOT NULL,"
                   " prev_interval {int} NOT NULL,"
                   " prev_repetition {int} NOT NULL,"
                   " prev_ease {real} NOT NULL,"
                   " prev_last_change TEXT NOT NULL)"),
    QStringLiteral("CREATE INDEX practice_history_by_user ON practice_history (user_id, id)"),
}, {
    // Every wrong code per address for a day, whichever code it was meant
    // for: a new code does not give a guesser new tries.
    QStringLiteral("CREATE TABLE sign_in_failures ("
                   " email TEXT NOT NULL,"
                   " failed_at {int} NOT NULL)"),
    QStringLiteral("CREATE INDEX sign_in_failures_by_email ON sign_in_failures (email, failed_at)"),
}, {
    // Grades given as events: each keeps the id the application made for it,
    // once per user, and an undo marks it rather than deleting it, so a
    // repeated undo finds it and the item's first schedule stays known.
    QStringLiteral("ALTER TABLE practice_history ADD COLUMN event_id TEXT"),
    QStringLiteral("ALTER TABLE practice_history ADD COLUMN undone {int} NOT NULL DEFAULT 0"),
    QStringLiteral("CREATE UNIQUE INDEX practice_history_by_event ON practice_history (user_id, event_id)"),
    QStringLiteral("CREATE INDEX practice_history_by_item ON practice_history (user_id, item_id, id)"),
    // The last journal row before the item was put on the list: a fold takes
    // only the rows after it, so an item removed and added again starts anew.
    QStringLiteral("ALTER TABLE practices ADD COLUMN journal_from {int} NOT NULL DEFAULT 0"),
    // Which copy took an item's place on a user's list, so a grade sent for
    // the original after the copy was made still reaches the entry.
    QStringLiteral("CREATE TABLE item_copies ("
                   " user_id {int} NOT NULL REFERENCES users (id),"
                   " original_id {int} NOT NULL,"
                   " copy_id {int} NOT NULL,"
                   " PRIMARY KEY (user_id, original_id))"),
}, {
    // An item's events by time: a grade finds the item's latest one without
    // reading them all.
    QStringLiteral("CREATE INDEX practice_history_by_time ON practice_history (user_id, item_id, practised_ms)"),
}, {
    // What each practice saw of memory: the share recalled, a rating said
    // outright, and the counts behind them as JSON; all none for study.
    QStringLiteral("ALTER TABLE practice_history ADD COLUMN recall {real}"),
    QStringLiteral("ALTER TABLE practice_history ADD COLUMN rating {int}"),
    QStringLiteral("ALTER TABLE practice_history ADD COLUMN detail TEXT"),
    // The adaptive schedule's memory beside SuperMemo-2's members, 0 while
    // none is known: on the list, after each journal row and before it.
    QStringLiteral("ALTER TABLE practices ADD COLUMN stability {real} NOT NULL DEFAULT 0"),
    QStringLiteral("ALTER TABLE practices ADD COLUMN difficulty {real} NOT NULL DEFAULT 0"),
    QStringLiteral("ALTER TABLE practice_history ADD COLUMN stability {real} NOT NULL DEFAULT 0"),
    QStringLiteral("ALTER TABLE practice_history ADD COLUMN difficulty {real} NOT NULL DEFAULT 0"),
    QStringLiteral("ALTER TABLE practice_history ADD COLUMN prev_stability {real} NOT NULL DEFAULT 0"),
    QStringLiteral("ALTER TABLE practice_history ADD COLUMN prev_difficulty {real} NOT NULL DEFAULT 0"),
    // The schedule each user chose, and the settings a newer application
    // keeps beside it (a JSON object), sent back unchanged.
    QStringLiteral("CREATE TABLE user_settings ("
                   " user_id {int} PRIMARY KEY REFERENCES users (id),"
                   " schedule TEXT NOT NULL,"
                   " target_recall {real} NOT NULL,"
                   " others TEXT NOT NULL)"),
}, {
    // A Bible item's passage key (see PassageKey), none for other items:
    // an import finds the library's item for a reference however it was
    // written. Filled for the items already there by fillPassageKeys.
    QStringLiteral("ALTER TABLE items ADD COLUMN passage_key TEXT"),
    QStringLiteral("CREATE INDEX items_by_passage ON items (passage_key, id)"),
}};

// The keys are read from references by the application's own reader, which
// SQL cannot call.
void fillPassageKeys(const Database &database)
{
    auto query = database.run(QStringLiteral("SELECT i.id, i.title, i.content FROM items i WHERE EXISTS"
                                             " (SELECT 1 FROM item_tags x JOIN tags t ON t.id = x.tag_id"
                                             " WHERE x.item_id = i.id AND t.title_key = ?)"),
                              {PassageKey::bibleTagKey});
    QList<QVariantList> keys;
    while (query.next()) {
        if (const auto key = PassageKey::of(query.value(1).toString(), query.value(2).toString()))
            keys.append({*key, query.value(0).toLongLong()});
    }
    query.finish();
    database.runEach(QStringLiteral("UPDATE items SET passage_key = ? WHERE id = ?"), keys);
}

// What a step needs beyond its statements, run after them in its transaction.
const QHash<int, void (*)(const Database &)> stepFills = {{8, &fillPassageKeys}};

} // namespace

void migrate(const Database &database)
{
    Q_ASSERT(steps.size() == currentVersion);
    const auto &dialect = database.dialect();
    // Step by step, each under the write lock, reading the version anew:
    // instances that start together upgrade a shared database once.
    for (;;) {
        Transaction transaction(database);
        for (const auto &statement : dialect.prepareVersion())
            database.run(statement);
        const int version = database.scalar(dialect.readVersion()).toInt();
        if (version > currentVersion)
            throw DatabaseError("the database was written by a newer server (schema version "
                                + std::to_string(version) + ")");
        if (version == currentVersion) {
            transaction.commit();
            return;
        }
        for (const auto &statement : steps.at(version))
            database.run(dialect.schema(statement));
        if (const auto fill = stepFills.value(version))
            fill(database);
        database.run(dialect.writeVersion(version + 1));
        transaction.commit();
    }
}

} // namespace Schema
