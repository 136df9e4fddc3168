/*
 * Persists a queue of pending changes as rows of the outbox table, where id order is queue order.
 * A change enters through add, a caller reads the head with first, and the row then leaves through
 * deliver or remove, or stays with a later time through postpone. Kinds are kept as text, so
 * storedName and changeKindNamed must stay inverses of each other.
 */
#include "outbox.h"

#include "db.exception.h"
#include "user.store.h"

using namespace Qt::StringLiterals;

namespace {

OutboxEntry readEntry(const SqlRow &row)
{
    const QString kind = row.text(u"kind"_s);
    const std::optional<ChangeKind> known = changeKindNamed(kind);
    // One row with an unknown name makes first (when it is the head) and all fail instead of being
    // skipped; count parses no rows and still counts it.
    if (!known)
        throw DatabaseException(u"a waiting change of unknown kind \"%1\""_s.arg(kind));
    return {row.integer(u"id"_s),
            *known,
            row.integer(u"item_id"_s),
            row.text(u"body"_s),
            QDateTime::fromString(row.text(u"created"_s), Qt::ISODateWithMs),
            int(row.integer(u"attempts"_s)),
            QDateTime::fromString(row.text(u"next_attempt"_s), Qt::ISODateWithMs),
            row.text(u"last_error"_s)};
}

QString now()
{
    // UTC text ends in "Z", as in 2024-03-05T14:07:09.123Z, so parsing it with the same format
    // gives the same UTC moment back.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

QString storedName(ChangeKind kind)
{
    // These names lie in existing rows, so changing one makes the rows already written unreadable.
    // Two differ from their enumerators: add is "create" and remove is "delete".
    switch (kind) {
    case ChangeKind::add:
        return u"create"_s;
    case ChangeKind::grade:
        return u"grade"_s;
    case ChangeKind::undo:
        return u"undo"_s;
    case ChangeKind::remove:
        return u"delete"_s;
    case ChangeKind::settings:
        return u"settings"_s;
    }
    Q_UNREACHABLE();
}

std::optional<ChangeKind> changeKindNamed(const QString &name)
{
    // A kind missing from this list could still be written by add, but its row would fail in
    // readEntry.
    for (ChangeKind kind : {ChangeKind::add, ChangeKind::grade, ChangeKind::undo, ChangeKind::remove, ChangeKind::settings}) {
        if (storedName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

// Not coroutines: GCC 12 destroys a lambda temporary that is part of a
// co_await expression twice.
QCoro::Task<OutboxEntry> Outbox::add(ChangeKind kind, qint64 itemId, QString body)
{
    // Captured by value: the parameters are gone once this method has returned its task.
    return m_state.database().run([kind, itemId, body](SqlConnection &c) {
        const QString created = now();
        // next_attempt starts equal to created, so a new change is due at once.
        c.exec(u"INSERT INTO outbox (kind, item_id, body, created, next_attempt) VALUES (?, ?, ?, ?, ?)"_s,
               {storedName(kind), itemId, body, created, created});
        // SQLite keeps this id per connection, so it must be read here, before another insert on
        // the same connection.
        const qint64 id = c.scalar(u"SELECT last_insert_rowid()"_s).toLongLong();
        // Parsed back from the stored text, so the returned entry has the same millisecond
        // precision as one read later by readEntry.
        const QDateTime at = QDateTime::fromString(created, Qt::ISODateWithMs);
        return OutboxEntry{id, kind, itemId, body, at, 0, at, {}};
    });
}

QCoro::Task<std::optional<OutboxEntry>> Outbox::first()
{
    return m_state.database().run([](SqlConnection &c) {
        // The lowest id wins whatever its next_attempt says: a postponed head is still the one
        // returned.
        return c.selectOptional(u"SELECT * FROM outbox ORDER BY id LIMIT 1"_s, {}, readEntry);
    });
}

QCoro::Task<QList<OutboxEntry>> Outbox::all()
{
    return m_state.database().run(
        [](SqlConnection &c) { return c.select(u"SELECT * FROM outbox ORDER BY id"_s, {}, readEntry); });
}

QCoro::Task<int> Outbox::count()
{
    return m_state.database().run(
        [](SqlConnection &c) { return c.scalar(u"SELECT COUNT(*) FROM outbox"_s).toInt(); });
}

QCoro::Task<> Outbox::remove(qint64 id)
{
    return m_state.database().run([id](SqlConnection &c) { c.exec(u"DELETE FROM outbox WHERE id = ?"_s, {id}); });
}

QCoro::Task<> Outbox::deliver(qint64 id, std::optional<std::pair<qint64, QString>> answered)
{
    return m_state.database().run([id, answered](SqlConnection &c) {
        c.transaction([&] {
            c.exec(u"DELETE FROM outbox WHERE id = ?"_s, {id});
            // json(?) makes SQLite store the schedule as a nested object; without it the text
            // would become a quoted string. When the snapshot has no entry for the item, the
            // update changes nothing and the change still leaves the queue.
            if (answered)
                c.exec(u"UPDATE snapshot SET entry = json_set(entry, '$.practice', json(?)) WHERE item_id = ?"_s,
                       {answered->second, answered->first});
        });
    });
}

QCoro::Task<> Outbox::postpone(qint64 id, QDateTime nextAttempt, QString error)
{
    // Converted to UTC so that the column holds the same form of text that add writes.
    return m_state.database().run([id, next = nextAttempt.toUTC().toString(Qt::ISODateWithMs), error](SqlConnection &c) {
        c.exec(u"UPDATE outbox SET attempts = attempts + 1, next_attempt = ?, last_error = ? WHERE id = ?"_s,
               {next, error, id});
    });
}

QCoro::Task<> Outbox::repoint(qint64 from, qint64 to)
{
    // Moves each waiting row of the item, whatever its kind; the rows keep their ids and so their
    // places in the queue.
    return m_state.database().run(
        [from, to](SqlConnection &c) { c.exec(u"UPDATE outbox SET item_id = ? WHERE item_id = ?"_s, {to, from}); });
}
