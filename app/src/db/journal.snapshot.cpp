#include "journal.snapshot.h"

#include "user.state.h"

using namespace Qt::StringLiterals;

QCoro::Task<> JournalSnapshot::replace(QDateTime taken, QStringList rows)
{
    return m_state.database().run([taken = taken.toUTC().toString(Qt::ISODateWithMs), rows](SqlConnection &c) {
        c.exec(u"BEGIN IMMEDIATE"_s);
        try {
            c.exec(u"DELETE FROM journal"_s);
            for (qsizetype i = 0; i < rows.size(); ++i)
                c.exec(u"INSERT INTO journal (position, entry) VALUES (?, ?)"_s, {i, rows[i]});
            c.exec(u"INSERT OR REPLACE INTO meta (key, value) VALUES ('journal_taken', ?)"_s, {taken});
            c.exec(u"COMMIT"_s);
        } catch (...) {
            c.exec(u"ROLLBACK"_s);
            throw;
        }
    });
}

QCoro::Task<std::optional<JournalSnapshotData>> JournalSnapshot::load()
{
    return m_state.database().run([](SqlConnection &c) -> std::optional<JournalSnapshotData> {
        const QVariant taken = c.scalar(u"SELECT value FROM meta WHERE key = 'journal_taken'"_s);
        if (!taken.isValid())
            return std::nullopt;
        JournalSnapshotData data{QDateTime::fromString(taken.toString(), Qt::ISODateWithMs), {}};
        data.rows = c.select(u"SELECT entry FROM journal ORDER BY position"_s, {},
                             [](const SqlRow &row) { return row.text(u"entry"_s); });
        return data;
    });
}
