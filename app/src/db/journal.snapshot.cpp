/*
 * Keeps the last whole journal in the user's database: the entries in the journal table, their
 * digest and the time taken in meta. replace() compares digests to decide whether the entries need
 * writing, and load() puts entries and time together again. Each runs as one worker job, so the
 * two cannot interleave on this connection.
 */
#include "journal.snapshot.h"

#include "user.store.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

QCoro::Task<> JournalSnapshot::replace(QDateTime taken, QStringList rows)
{
    return m_state.database().run([taken = taken.toUTC().toString(Qt::ISODateWithMs), rows](SqlConnection &c) {
        // The same journal as kept only renews its time: the rows are not
        // written again, so the changes queued behind it wait no longer.
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The newline marks where a row ends: "ab","c" and "a","bc" would otherwise hash the same
        // text.
        for (const QString &row : rows)
            hash.addData(row.toUtf8().append('\n'));
        const QString digest = QString::fromLatin1(hash.result().toHex());
        // Takes the write lock before the digest is read, so no other connection can change it
        // between the comparison and the writes.
        c.exec(u"BEGIN IMMEDIATE"_s);
        try {
            // With no digest kept yet the two differ, so the first journal is written even when it
            // has no rows.
            if (c.scalar(u"SELECT value FROM meta WHERE key = 'journal_digest'"_s).toString() != digest) {
                c.exec(u"DELETE FROM journal"_s);
                for (qsizetype i = 0; i < rows.size(); ++i)
                    c.exec(u"INSERT INTO journal (position, entry) VALUES (?, ?)"_s, {i, rows[i]});
                c.exec(u"INSERT OR REPLACE INTO meta (key, value) VALUES ('journal_digest', ?)"_s, {digest});
            }
            c.exec(u"INSERT OR REPLACE INTO meta (key, value) VALUES ('journal_taken', ?)"_s, {taken});
            c.exec(u"COMMIT"_s);
        } catch (...) {
            // Brings back the previous rows, digest and time together, then passes the error to
            // the awaiting caller.
            c.exec(u"ROLLBACK"_s);
            throw;
        }
    });
}

QCoro::Task<std::optional<JournalSnapshotData>> JournalSnapshot::load()
{
    return m_state.database().run([](SqlConnection &c) -> std::optional<JournalSnapshotData> {
        const QVariant taken = c.scalar(u"SELECT value FROM meta WHERE key = 'journal_taken'"_s);
        // The time is written on every successful replace(), so its absence means no journal was
        // kept; a kept but empty journal still returns data.
        if (!taken.isValid())
            return std::nullopt;
        JournalSnapshotData data{QDateTime::fromString(taken.toString(), Qt::ISODateWithMs), {}};
        data.rows = c.select(u"SELECT entry FROM journal ORDER BY position"_s, {},
                             [](const SqlRow &row) { return row.text(u"entry"_s); });
        return data;
    });
}
