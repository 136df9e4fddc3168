#include "outbox.h"

#include "user.state.h"

using namespace Qt::StringLiterals;

namespace {

OutboxEntry readEntry(const SqlRow &row)
{
    return {row.integer(u"id"_s),
            row.text(u"kind"_s),
            row.integer(u"item_id"_s),
            row.text(u"body"_s),
            QDateTime::fromString(row.text(u"created"_s), Qt::ISODateWithMs),
            int(row.integer(u"attempts"_s)),
            QDateTime::fromString(row.text(u"next_attempt"_s), Qt::ISODateWithMs),
            row.text(u"last_error"_s)};
}

QString now()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

// Not coroutines: GCC 12 destroys a lambda temporary that is part of a
// co_await expression twice.
QCoro::Task<qint64> Outbox::add(QString kind, qint64 itemId, QString body)
{
    return m_state.database().run([kind, itemId, body](SqlConnection &c) {
        const QString created = now();
        c.exec(u"INSERT INTO outbox (kind, item_id, body, created, next_attempt) VALUES (?, ?, ?, ?, ?)"_s,
               {kind, itemId, body, created, created});
        return c.scalar(u"SELECT last_insert_rowid()"_s).toLongLong();
    });
}

QCoro::Task<std::optional<OutboxEntry>> Outbox::first()
{
    return m_state.database().run([](SqlConnection &c) {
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

QCoro::Task<> Outbox::postpone(qint64 id, QDateTime nextAttempt, QString error)
{
    return m_state.database().run([id, next = nextAttempt.toUTC().toString(Qt::ISODateWithMs), error](SqlConnection &c) {
        c.exec(u"UPDATE outbox SET attempts = attempts + 1, next_attempt = ?, last_error = ? WHERE id = ?"_s,
               {next, error, id});
    });
}
