#include "journal.store.h"

#include "database.h"
#include "http.error.h"
#include "schedule.fold.h"
#include "wire.json.h"

#include <QDateTime>
#include <QHash>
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
    out += ",\"eventId\":";
    if (row.eventId.isEmpty())
        out += "null";
    else
        WireJson::writeString(out, row.eventId);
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
        QStringLiteral("SELECT id, item_id, grade, interval, repetition, ease, practised_at, event_id"
                       " FROM practice_history WHERE user_id = ? AND id > ? AND practised_ms >= ? AND undone = 0"
                       " ORDER BY id LIMIT ?"),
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
                          query.value(6).toString(), query.value(7).toString()});
    }
    return page;
}

bool JournalStore::undo(qint64 userId, const PracticeUpdate &graded)
{
    auto last = m_database.run(
        QStringLiteral("SELECT id, item_id, practised_at, prev_grade, prev_interval, prev_repetition, prev_ease,"
                       " prev_last_change FROM practice_history WHERE user_id = ? AND undone = 0"
                       " ORDER BY id DESC LIMIT 1"),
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

namespace {

// The item's rows since it was last put on the list; binds user and item.
const QString sinceListed =
    QStringLiteral(" AND id > COALESCE((SELECT journal_from FROM practices WHERE user_id = ? AND item_id = ?), 0)");

} // namespace

std::optional<qint64> JournalStore::listedItem(qint64 userId, qint64 itemId) const
{
    // A copy of a copy is followed too; the bound stops a cycle.
    for (int hop = 0; hop < 32; ++hop) {
        if (m_database.scalar(QStringLiteral("SELECT 1 FROM practices WHERE user_id = ? AND item_id = ?"),
                              {userId, itemId})
                .isValid())
            return itemId;
        const QVariant copy = m_database.scalar(
            QStringLiteral("SELECT copy_id FROM item_copies WHERE user_id = ? AND original_id = ?"), {userId, itemId});
        if (!copy.isValid())
            return std::nullopt;
        itemId = copy.toLongLong();
    }
    return std::nullopt;
}

Practice JournalStore::grade(qint64 userId, const GradeEvent &event)
{
    auto kept = m_database.run(
        QStringLiteral("SELECT item_id, grade, practised_ms FROM practice_history WHERE user_id = ? AND event_id = ?"),
        {userId, event.id});
    if (kept.next()) {
        const qint64 itemId = kept.value(0).toLongLong();
        const bool same = kept.value(1).toLongLong() == event.grade && kept.value(2).toLongLong() == event.atMSecs()
            && (itemId == event.itemId || listedItem(userId, event.itemId) == itemId);
        kept.finish();
        if (!same)
            throw HttpError(HttpError::Status::Conflict,
                            QStringLiteral("event %1 was sent before with another grade, item or time").arg(event.id));
        return refold(userId, itemId);
    }
    kept.finish();
    const auto scheduleOf = [&](qint64 itemId) {
        return m_database.run(QStringLiteral("SELECT grade, interval, repetition, ease, last_change FROM practices"
                                             " WHERE user_id = ? AND item_id = ?"),
                              {userId, itemId});
    };
    // Mostly the item itself is listed: its row answers both questions.
    std::optional<qint64> itemId = event.itemId;
    auto current = scheduleOf(event.itemId);
    if (!current.next()) {
        current.finish();
        itemId = listedItem(userId, event.itemId);
        if (!itemId)
            throw HttpError::notFound(QStringLiteral("item %1 is not on your practice list").arg(event.itemId));
        current = scheduleOf(*itemId);
        current.next();
    }
    const Schedule before{current.value(0).toLongLong(), current.value(1).toLongLong(), current.value(2).toLongLong(),
                          current.value(3).toDouble(), current.value(4).toString()};
    current.finish();
    // The common case, a grade later than every other of the item, is one
    // step from the schedule the list holds, which is the fold so far.
    auto latest = m_database.run(
        QStringLiteral("SELECT practised_ms, COALESCE(event_id, '') FROM practice_history"
                       " WHERE user_id = ? AND item_id = ? AND undone = 0%1 ORDER BY practised_ms DESC,"
                       " COALESCE(event_id, '') DESC LIMIT 1").arg(sinceListed),
        {userId, *itemId, userId, *itemId});
    const bool last = !latest.next()
        || foldsBefore(FoldStep{latest.value(0).toLongLong(), latest.value(1).toString(), 0, {}}, FoldStep::of(event));
    latest.finish();
    const Schedule after = superMemo2(before, event.grade, event.at);
    m_database.run(
        QStringLiteral("INSERT INTO practice_history (user_id, item_id, grade, interval, repetition, ease,"
                       " practised_at, practised_ms, prev_grade, prev_interval, prev_repetition, prev_ease,"
                       " prev_last_change, event_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {userId, *itemId, event.grade, after.interval, after.repetition, after.ease, event.at, event.atMSecs(),
         before.grade, before.interval, before.repetition, before.ease, before.lastChange, event.id});
    if (!last)
        return refold(userId, *itemId);
    m_database.run(QStringLiteral("UPDATE practices SET grade = ?, interval = ?, repetition = ?, ease = ?,"
                                  " last_change = ? WHERE user_id = ? AND item_id = ?"),
                   {after.grade, after.interval, after.repetition, after.ease, after.lastChange, userId, *itemId});
    return Practice{userId, *itemId, after};
}

Practice JournalStore::undoEvent(qint64 userId, const QString &eventId)
{
    auto kept = m_database.run(
        QStringLiteral("SELECT id, item_id, undone FROM practice_history WHERE user_id = ? AND event_id = ?"),
        {userId, eventId});
    if (!kept.next())
        throw HttpError::notFound(QStringLiteral("no practice %1 of yours").arg(eventId));
    const qint64 row = kept.value(0).toLongLong();
    const qint64 itemId = kept.value(1).toLongLong();
    const bool undone = kept.value(2).toLongLong() != 0;
    kept.finish();
    if (!undone)
        m_database.run(QStringLiteral("UPDATE practice_history SET undone = 1 WHERE id = ?"), {row});
    return refold(userId, itemId);
}

Practice JournalStore::refold(qint64 userId, qint64 itemId)
{
    Schedule start;
    auto first = m_database.run(
        QStringLiteral("SELECT prev_grade, prev_interval, prev_repetition, prev_ease, prev_last_change"
                       " FROM practice_history WHERE user_id = ? AND item_id = ?%1 ORDER BY id LIMIT 1").arg(sinceListed),
        {userId, itemId, userId, itemId});
    if (first.next())
        start = Schedule{first.value(0).toLongLong(), first.value(1).toLongLong(), first.value(2).toLongLong(),
                         first.value(3).toDouble(), first.value(4).toString()};
    first.finish();
    auto rows = m_database.run(
        QStringLiteral("SELECT id, grade, practised_ms, COALESCE(event_id, ''), practised_at, interval, repetition, ease"
                       " FROM practice_history WHERE user_id = ? AND item_id = ? AND undone = 0%1 ORDER BY id").arg(sinceListed),
        {userId, itemId, userId, itemId});
    struct Kept
    {
        qint64 id;
        qint64 interval;
        qint64 repetition;
        double ease;
    };
    QList<FoldStep> steps;
    QHash<QString, Kept> kept; // by the step's id, made unique for rows without one
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        QString key = rows.value(3).toString();
        if (key.isEmpty())
            key = QStringLiteral("#%1").arg(id, 20, 10, QLatin1Char('0')); // rows without an id keep their order
        steps.append(FoldStep{rows.value(2).toLongLong(), key, rows.value(1).toLongLong(), rows.value(4).toString()});
        kept.insert(key, Kept{id, rows.value(5).toLongLong(), rows.value(6).toLongLong(), rows.value(7).toDouble()});
    }
    rows.finish();
    sortForFold(steps);
    const QList<Schedule> trail = foldTrail(start, steps);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Kept &row = kept[steps[i].id];
        const Schedule &after = trail[i];
        if (row.interval != after.interval || row.repetition != after.repetition || row.ease != after.ease)
            m_database.run(QStringLiteral("UPDATE practice_history SET interval = ?, repetition = ?, ease = ? WHERE id = ?"),
                           {after.interval, after.repetition, after.ease, row.id});
    }
    const Schedule folded = trail.isEmpty() ? start : trail.constLast();
    m_database.run(QStringLiteral("UPDATE practices SET grade = ?, interval = ?, repetition = ?, ease = ?,"
                                  " last_change = ? WHERE user_id = ? AND item_id = ?"),
                   {folded.grade, folded.interval, folded.repetition, folded.ease, folded.lastChange, userId, itemId});
    return Practice{userId, itemId, folded};
}
