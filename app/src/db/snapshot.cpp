/*
 * Stores the last loaded list in the snapshot table, one row per entry, and its time in meta under
 * 'snapshot_taken'. That key also marks that a load has happened: put changes nothing and load
 * returns none while it is missing. Both writers of entries open their transaction by hand and
 * roll it back before passing an error on.
 */
#include "snapshot.h"

#include "user.store.h"

using namespace Qt::StringLiterals;

QCoro::Task<> Snapshot::replace(QDateTime taken, QList<std::pair<qint64, QString>> entries)
{
    // The time is stored as UTC text with milliseconds, the format load parses.
    return m_state.database().run([taken = taken.toUTC().toString(Qt::ISODateWithMs), entries](SqlConnection &c) {
        // IMMEDIATE takes the write lock at once, so a conflict shows before anything is deleted.
        // It stands outside the try because a failed BEGIN leaves nothing to roll back.
        c.exec(u"BEGIN IMMEDIATE"_s);
        try {
            c.exec(u"DELETE FROM snapshot"_s);
            for (qsizetype i = 0; i < entries.size(); ++i)
                c.exec(u"INSERT INTO snapshot (position, item_id, entry) VALUES (?, ?, ?)"_s,
                       {i, entries[i].first, entries[i].second});
            // Written even when there are no entries, so an empty list loads as an empty list
            // rather than as none.
            c.exec(u"INSERT OR REPLACE INTO meta (key, value) VALUES ('snapshot_taken', ?)"_s, {taken});
            c.exec(u"COMMIT"_s);
        } catch (...) {
            c.exec(u"ROLLBACK"_s);
            throw;
        }
    });
}

QCoro::Task<> Snapshot::put(QList<std::pair<qint64, QString>> entries)
{
    return m_state.database().run([entries](SqlConnection &c) {
        c.exec(u"BEGIN IMMEDIATE"_s);
        try {
            if (c.scalar(u"SELECT value FROM meta WHERE key = 'snapshot_taken'"_s).isValid()) {
                for (const auto &[itemId, entry] : entries) {
                    c.exec(u"UPDATE snapshot SET entry = ? WHERE item_id = ?"_s, {entry, itemId});
                    // Counting after the update tells whether the item has a row: with none, the
                    // entry is appended.
                    if (c.scalar(u"SELECT COUNT(*) FROM snapshot WHERE item_id = ?"_s, {itemId}).toInt() == 0)
                        c.exec(u"INSERT INTO snapshot (position, item_id, entry)"
                               " VALUES ((SELECT COALESCE(MAX(position), -1) + 1 FROM snapshot), ?, ?)"_s,
                               {itemId, entry});
                }
            }
            c.exec(u"COMMIT"_s);
        } catch (...) {
            c.exec(u"ROLLBACK"_s);
            throw;
        }
    });
}

QCoro::Task<> Snapshot::remove(qint64 itemId)
{
    return m_state.database().run([itemId](SqlConnection &c) {
        // The gap this leaves in the positions is harmless, since load only sorts by them and put
        // appends after the highest.
        c.exec(u"DELETE FROM snapshot WHERE item_id = ?"_s, {itemId});
    });
}

QCoro::Task<std::optional<SnapshotData>> Snapshot::load()
{
    return m_state.database().run([](SqlConnection &c) -> std::optional<SnapshotData> {
        const QVariant taken = c.scalar(u"SELECT value FROM meta WHERE key = 'snapshot_taken'"_s);
        if (!taken.isValid())
            return std::nullopt;
        SnapshotData data{QDateTime::fromString(taken.toString(), Qt::ISODateWithMs), {}};
        data.entries = c.select(u"SELECT entry FROM snapshot ORDER BY position"_s, {},
                                [](const SqlRow &row) { return row.text(u"entry"_s); });
        return data;
    });
}

QCoro::Task<QList<qint64>> Snapshot::itemIds()
{
    return m_state.database().run([](SqlConnection &c) {
        return c.select(u"SELECT item_id FROM snapshot"_s, {}, [](const SqlRow &row) { return row.integer(u"item_id"_s); });
    });
}
