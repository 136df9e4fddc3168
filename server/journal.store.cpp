#include "journal.store.h"

#include "database.h"
#include "wire.json.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

qint64 msecsOf(const QString &timeStamp)
{
    QDateTime moment = QDateTime::fromString(timeStamp, Qt::ISODateWithMs);
    if (moment.timeSpec() == Qt::LocalTime)
        moment.setTimeSpec(Qt::UTC); // the application writes UTC
    return moment.toMSecsSinceEpoch();
}

void write(QByteArray &out, const JournalRow &row)
{
    out += "{\"ease\":";
    WireJson::writeNumber(out, row.ease);
    out += ",\"grade\":";
    WireJson::writeNumber(out, row.grade);
    out += ",\"id\":";
    WireJson::writeNumber(out, row.id);
    out += ",\"interval\":";
    WireJson::writeNumber(out, row.interval);
    out += ",\"itemId\":";
    WireJson::writeNumber(out, row.itemId);
    out += ",\"lastChange\":";
    WireJson::writeString(out, row.lastChange);
    out += ",\"repetition\":";
    WireJson::writeNumber(out, row.repetition);
    out += '}';
}

} // namespace

QByteArray JournalPage::toJson(int pageSize) const
{
    QByteArray out;
    out.reserve(rows.size() * 140 + 64);
    out += "{\"next\":";
    if (next) {
        out += '"';
        out += QByteArray::number(*next);
        out += '"';
    } else {
        out += "null";
    }
    out += ",\"pageSize\":";
    out += QByteArray::number(pageSize);
    out += ",\"rows\":[";
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            out += ',';
        write(out, rows.at(i));
    }
    out += "]}";
    return out;
}

void JournalStore::append(qint64 userId, const PracticeUpdate &update)
{
    auto before = m_database.run(
        QStringLiteral("SELECT grade, interval, repetition, ease, last_change FROM practices"
                       " WHERE user_id = ? AND item_id = ?"),
        {userId, update.itemId});
    if (!before.next())
        return;
    const QVariantList previous{before.value(0), before.value(1), before.value(2), before.value(3), before.value(4)};
    before.finish();
    m_database.run(
        QStringLiteral("INSERT INTO practice_history (user_id, item_id, grade, interval, repetition, ease,"
                       " practised_at, practised_ms, prev_grade, prev_interval, prev_repetition, prev_ease,"
                       " prev_last_change) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        QVariantList{userId, update.itemId, update.schedule.grade, update.schedule.interval, update.schedule.repetition, update.schedule.ease,
                     update.schedule.lastChange, msecsOf(update.schedule.lastChange)}
            + previous);
}

JournalPage JournalStore::page(qint64 userId, qint64 sinceMSecs, qint64 after, int limit) const
{
    // One row past the page says whether another page follows.
    auto query = m_database.run(
        QStringLiteral("SELECT id, item_id, grade, interval, repetition, ease, practised_at FROM practice_history"
                       " WHERE user_id = ? AND id > ? AND practised_ms >= ? ORDER BY id LIMIT ?"),
        {userId, after, sinceMSecs, limit + 1});
    JournalPage page;
    page.rows.reserve(limit);
    while (query.next()) {
        if (page.rows.size() == limit) {
            page.next = page.rows.constLast().id;
            break;
        }
        page.rows.append({query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toLongLong(),
                          query.value(3).toLongLong(), query.value(4).toLongLong(), query.value(5).toDouble(),
                          query.value(6).toString()});
    }
    return page;
}

bool JournalStore::undo(qint64 userId, const PracticeUpdate &graded)
{
    auto last = m_database.run(
        QStringLiteral("SELECT id, item_id, practised_at, prev_grade, prev_interval, prev_repetition, prev_ease,"
                       " prev_last_change FROM practice_history WHERE user_id = ? ORDER BY id DESC LIMIT 1"),
        {userId});
    if (!last.next() || last.value(1).toLongLong() != graded.itemId || last.value(2).toString() != graded.schedule.lastChange)
        return false;
    const qint64 id = last.value(0).toLongLong();
    const QVariantList before{last.value(3), last.value(4), last.value(5), last.value(6), last.value(7)};
    last.finish();
    m_database.run(QStringLiteral("DELETE FROM practice_history WHERE id = ?"), {id});
    m_database.run(QStringLiteral("UPDATE practices SET grade = ?, interval = ?, repetition = ?, ease = ?,"
                                  " last_change = ? WHERE user_id = ? AND item_id = ?"),
                   before + QVariantList{userId, graded.itemId});
    return true;
}
