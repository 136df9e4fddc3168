/*
 * Keeps the journal of grades in practice_history and the schedules in practices in step with each
 * other. A row stores the schedule its grade led to and, in the prev_ columns, the one it found,
 * so a grade can be taken back or an item folded again from its first row. Grades with an event id
 * may come late, twice or be undone; grade() takes one step when it can and otherwise refold()
 * recomputes the item. addEvents() and refoldList() do this for many items. The methods open no
 * transaction themselves, so writes to both tables stand or fall together within the caller's.
 */
#include "journal.store.h"

#include "database.h"
#include "http.error.h"
#include "schedule.columns.h"
#include "schedule.fold.h"
#include "settings.store.h"
#include "wire.json.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {

// A stamp without an offset is parsed as local time. setTimeSpec() changes the label and not the
// clock reading, so 10:00 becomes 10:00 UTC whatever the server's time zone; stamps with a "Z" or
// an offset are left as they are.
qint64 msecsOf(const QString &timeStamp)
{
    QDateTime moment = QDateTime::fromString(timeStamp, Qt::ISODateWithMs);
    if (moment.timeSpec() == Qt::LocalTime)
        moment.setTimeSpec(Qt::UTC); // the application writes UTC
    return moment.toMSecsSinceEpoch();
}

// Members go out in alphabetical order, as QJsonObject would write them. An absent detail, rating
// or recall is left out, while an absent event id is written as null.
void write(QByteArray &out, const JournalRow &row)
{
    out += '{';
    if (!row.detail.isEmpty()) {
        out += "\"detail\":";
        WireJson::write(out, row.detail);
        out += ',';
    }
    out += "\"difficulty\":";
    WireJson::writeNumber(out, row.difficulty);
    out += ",\"ease\":";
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
    if (row.rating) {
        out += ",\"rating\":";
        WireJson::writeNumber(out, *row.rating);
    }
    if (row.recall) {
        out += ",\"recall\":";
        WireJson::writeNumber(out, *row.recall);
    }
    out += ",\"repetition\":";
    WireJson::writeNumber(out, row.repetition);
    out += ",\"stability\":";
    WireJson::writeNumber(out, row.stability);
    out += '}';
}

// Nulls typed for the driver: PostgreSQL wants to know what is missing.
QVariant recallValue(const std::optional<double> &recall)
{
    return recall ? QVariant(*recall) : QVariant(QMetaType::fromType<double>());
}

QVariant ratingValue(const std::optional<qint64> &rating)
{
    return rating ? QVariant(*rating) : QVariant(QMetaType::fromType<qint64>());
}

// Detail is kept as compact JSON text, which detailAt() parses back; empty detail becomes a null
// string, not "{}".
QVariant detailValue(const RecallDetail &detail)
{
    if (detail.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    return QString::fromUtf8(QJsonDocument(detail.toJson()).toJson(QJsonDocument::Compact));
}

std::optional<double> recallAt(const QSqlQuery &query, int column)
{
    return query.isNull(column) ? std::nullopt : std::optional(query.value(column).toDouble());
}

std::optional<qint64> ratingAt(const QSqlQuery &query, int column)
{
    return query.isNull(column) ? std::nullopt : std::optional(query.value(column).toLongLong());
}

// Kept detail was checked when it came; what cannot be read now shows as none.
RecallDetail detailAt(const QSqlQuery &query, int column)
{
    if (query.isNull(column))
        return {};
    try {
        return RecallDetail::fromJson(QJsonDocument::fromJson(query.value(column).toByteArray()).object());
    } catch (const GradeEventError &) {
        return {};
    }
}

} // namespace

QByteArray JournalPage::toJson(int pageSize) const
{
    QByteArray out;
    out.reserve(rows.size() * 180 + 64);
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

// Journals a change the caller has computed but not yet written to practices: the schedule still
// on the list is read here as the one replaced. Called after the update, it would store the new
// schedule as its own predecessor. An item not on the list adds no row.
void JournalStore::append(qint64 userId, const PracticeUpdate &update)
{
    auto before = m_database.run(
        QStringLiteral("SELECT %1 FROM practices WHERE user_id = ? AND item_id = ?").arg(ScheduleColumns::names()),
        {userId, update.itemId});
    if (!before.next())
        return;
    const Schedule previous = ScheduleColumns::read(before, 0);
    before.finish();
    const Schedule &after = update.schedule;
    // The 17 placeholders are user and item, seven schedule values, the milliseconds and seven
    // prev_ values. The columns from grade to difficulty must keep the order of
    // ScheduleColumns::values().
    m_database.run(
        QStringLiteral("INSERT INTO practice_history (user_id, item_id, grade, interval, repetition, ease,"
                       " practised_at, stability, difficulty, practised_ms, %1)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(ScheduleColumns::names(QStringLiteral("prev_"))),
        QVariantList{userId, update.itemId} + ScheduleColumns::values(after)
            + QVariantList{msecsOf(after.lastChange)} + ScheduleColumns::values(previous));
}

// Pages by id: `after` is the last id already read. With limit 2 and rows 5, 8 and 9, three rows
// are fetched, the third sets next to 8, and a call with after = 8 goes on at 9. With rows 5 and 8
// alone, next stays empty. The limit must be at least 1, since next is taken from the last row
// kept.
JournalPage JournalStore::page(qint64 userId, qint64 sinceMSecs, qint64 after, int limit) const
{
    // One row past the page says whether another page follows.
    auto query = m_database.run(
        QStringLiteral("SELECT id, item_id, grade, interval, repetition, ease, practised_at, event_id, stability,"
                       " difficulty, recall, rating, detail"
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
                          query.value(6).toString(), query.value(7).toString(), query.value(8).toDouble(),
                          query.value(9).toDouble(), recallAt(query, 10), ratingAt(query, 11), detailAt(query, 12)});
    }
    return page;
}

// Takes back the user's newest row across all items, and only if its item and time stamp are those
// given; the stamps are compared as text. The prev_ schedule goes back to the list without a fold,
// and the row is deleted, where undoEvent() only marks it. On a mismatch nothing is written.
bool JournalStore::undo(qint64 userId, const PracticeUpdate &graded)
{
    auto last = m_database.run(
        QStringLiteral("SELECT id, item_id, practised_at, %1 FROM practice_history WHERE user_id = ? AND undone = 0"
                       " ORDER BY id DESC LIMIT 1").arg(ScheduleColumns::names(QStringLiteral("prev_"))),
        {userId});
    if (!last.next() || last.value(1).toLongLong() != graded.itemId || last.value(2).toString() != graded.schedule.lastChange)
        return false;
    const qint64 id = last.value(0).toLongLong();
    const Schedule before = ScheduleColumns::read(last, 3);
    last.finish();
    m_database.run(QStringLiteral("DELETE FROM practice_history WHERE id = ?"), {id});
    m_database.run(QStringLiteral("UPDATE practices SET %1 WHERE user_id = ? AND item_id = ?").arg(ScheduleColumns::assignments()),
                   ScheduleColumns::values(before) + QVariantList{userId, graded.itemId});
    return true;
}

namespace {

// The item's rows since it was last put on the list; binds user and item.
const QString sinceListed =
    QStringLiteral(" AND id > COALESCE((SELECT journal_from FROM practices WHERE user_id = ? AND item_id = ?), 0)");

} // namespace

// A journal row as a fold reads it.
struct JournalStore::FoldRow
{
    qint64 id = 0;
    bool undone = false;
    FoldStep step;
    Schedule before; // the schedule the row replaced
    Schedule after;  // as kept, the members a fold moves: what it need not write again

    // The columns FoldRow::at reads, from the first.
    static QString columns()
    {
        // at() reads by position: these are columns 0 to 12 and the prev_ schedule starts at 13. A
        // column added here shifts the indexes there.
        return QStringLiteral("id, undone, grade, practised_ms, COALESCE(event_id, ''), practised_at, recall, rating,"
                              " interval, repetition, ease, stability, difficulty, ")
            + ScheduleColumns::names(QStringLiteral("prev_"));
    }

    // `first` is where these columns start in the caller's SELECT: 0 in refold(), 1 in
    // refoldList(), which puts item_id ahead. A missing event id is replaced by the row id padded
    // to 20 digits, so text order equals number order; unpadded, "#10" would sort before "#9".
    static FoldRow at(const QSqlQuery &query, int first)
    {
        const auto value = [&](int column) { return query.value(first + column); };
        FoldRow row;
        row.id = value(0).toLongLong();
        row.undone = value(1).toLongLong() != 0;
        row.step = FoldStep{value(3).toLongLong(), value(4).toString(), value(2).toLongLong(), value(5).toString(),
                            recallAt(query, first + 6), ratingAt(query, first + 7)};
        // Rows without an event id keep their order among themselves.
        if (row.step.id.isEmpty())
            row.step.id = QStringLiteral("#%1").arg(row.id, 20, 10, QLatin1Char('0'));
        // Of `after`, just these five members are filled, so refold() compares them one by one and
        // not whole schedules.
        row.after.interval = value(8).toLongLong();
        row.after.repetition = value(9).toLongLong();
        row.after.ease = value(10).toDouble();
        row.after.stability = value(11).toDouble();
        row.after.difficulty = value(12).toDouble();
        row.before = ScheduleColumns::read(query, first + 13);
        return row;
    }
};

// Finds the item that stands on the user's list for the one given. If 4 was copied to 9 and 9 to
// 12, and only 12 is listed, it goes 4, 9, 12. The list is asked before the copies at each hop, so
// an original that is listed wins over its copy.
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

// An event id already in the journal adds no row: its content is compared and the item refolded. A
// new event is inserted, then either moves the schedule by one step or, if another grade folds
// after it, has the item refolded.
Practice JournalStore::grade(qint64 userId, const GradeEvent &event)
{
    auto kept = m_database.run(
        QStringLiteral("SELECT item_id, grade, practised_at, recall, rating, detail FROM practice_history"
                       " WHERE user_id = ? AND event_id = ?"),
        {userId, event.id});
    if (kept.next()) {
        const GradeEvent earlier{event.id, kept.value(0).toLongLong(), kept.value(1).toLongLong(), kept.value(2).toString(),
                                 recallAt(kept, 3), ratingAt(kept, 4), detailAt(kept, 5)};
        kept.finish();
        // ItemCopy::make() moves journal rows to the copy, while a client may repeat the event
        // with the original's id. If the original leads to the item the kept row now has, the two
        // count as the same; otherwise the comparison below ends in a 409.
        GradeEvent sent = event;
        if (sent.itemId != earlier.itemId && listedItem(userId, event.itemId) == earlier.itemId)
            sent.itemId = earlier.itemId;
        if (!earlier.sameBody(sent))
            throw HttpError(HttpError::Status::Conflict,
                            QStringLiteral("event %1 was sent before with another grade, item, time or recall").arg(event.id));
        // The row's undone mark is left alone, so repeating an undone grade does not bring it
        // back.
        return refold(userId, earlier.itemId);
    }
    kept.finish();
    const auto scheduleOf = [&](qint64 itemId) {
        return m_database.run(QStringLiteral("SELECT %1 FROM practices WHERE user_id = ? AND item_id = ?")
                                  .arg(ScheduleColumns::names()),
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
        // listedItem() has just found this item in practices, so next() has a row to read.
        current = scheduleOf(*itemId);
        current.next();
    }
    const Schedule before = ScheduleColumns::read(current, 0);
    current.finish();
    // The common case, a grade later than every other of the item, is one
    // step from the schedule the list holds, which is the fold so far.
    auto latest = m_database.run(
        QStringLiteral("SELECT practised_ms, COALESCE(event_id, '') FROM practice_history"
                       " WHERE user_id = ? AND item_id = ? AND undone = 0%1 ORDER BY practised_ms DESC,"
                       " COALESCE(event_id, '') DESC LIMIT 1").arg(sinceListed),
        {userId, *itemId, userId, *itemId});
    const FoldStep step = FoldStep::of(event);
    // The query gave the row highest by time, then by event id. If that row is at 900 ms, a grade
    // at 1000 comes last and takes the short way; one at 800 does not.
    const bool last = !latest.next() || foldsBefore({.atMSecs = latest.value(0).toLongLong(), .id = latest.value(1).toString()}, step);
    latest.finish();
    // For a late grade this result is provisional: `before` already contains the later grades. The
    // refold below corrects the row and the list.
    const Schedule after = nextSchedule(before, step, m_settings.choice(userId));
    m_database.run(
        QStringLiteral("INSERT INTO practice_history (user_id, item_id, grade, interval, repetition, ease,"
                       " practised_at, stability, difficulty, practised_ms, event_id, recall, rating, detail, %1)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(ScheduleColumns::names(QStringLiteral("prev_"))),
        QVariantList{userId, *itemId, event.grade, after.interval, after.repetition, after.ease, event.at,
                     after.stability, after.difficulty, event.atMSecs(), event.id, recallValue(event.recall),
                     ratingValue(event.rating), detailValue(event.detail)}
            + ScheduleColumns::values(before));
    if (!last)
        return refold(userId, *itemId);
    m_database.run(QStringLiteral("UPDATE practices SET %1 WHERE user_id = ? AND item_id = ?").arg(ScheduleColumns::assignments()),
                   ScheduleColumns::values(after) + QVariantList{userId, *itemId});
    return Practice{userId, *itemId, after};
}

// Marks the row and keeps it: its event id still lets grade() recognise a repeat, and if it is the
// item's first row, its prev_ schedule is where the fold starts. Undoing twice skips the mark and
// folds to the same result.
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

// Rows are read by id, the order in which they were added, because the overload starts from the
// first one's prev_ schedule. User and item are bound twice, the second pair for the subquery in
// sinceListed.
Practice JournalStore::refold(qint64 userId, qint64 itemId)
{
    auto query = m_database.run(
        QStringLiteral("SELECT %1 FROM practice_history WHERE user_id = ? AND item_id = ?%2 ORDER BY id")
            .arg(FoldRow::columns(), sinceListed),
        {userId, itemId, userId, itemId});
    QList<FoldRow> rows;
    while (query.next())
        rows.append(FoldRow::at(query, 0));
    query.finish();
    QList<MovedRow> moved;
    const Practice folded = refold(userId, itemId, rows, m_settings.choice(userId), moved);
    writeMoved(moved);
    return folded;
}

// Gives the user's standing events by time and then event id; rows without an event id and undone
// ones are left out.
QList<GradeEvent> JournalStore::events(qint64 userId) const
{
    auto query = m_database.run(
        QStringLiteral("SELECT event_id, item_id, grade, practised_at, recall, rating, detail FROM practice_history"
                       " WHERE user_id = ? AND undone = 0 AND event_id IS NOT NULL ORDER BY practised_ms, event_id"),
        {userId});
    QList<GradeEvent> events;
    while (query.next())
        events.append({query.value(0).toString(), query.value(1).toLongLong(), query.value(2).toLongLong(),
                       query.value(3).toString(), recallAt(query, 4), ratingAt(query, 5), detailAt(query, 6)});
    return events;
}

// Adds many events at once and returns how many became rows. Events with a known id, undone ones
// included, and events for items not on the list are skipped without an error: of five events, one
// known and one unlisted, the result is 3. Copies are not followed here, unlike in grade().
qsizetype JournalStore::addEvents(qint64 userId, const QList<GradeEvent> &events)
{
    QSet<QString> known;
    auto kept = m_database.run(
        QStringLiteral("SELECT event_id FROM practice_history WHERE user_id = ? AND event_id IS NOT NULL"), {userId});
    while (kept.next())
        known.insert(kept.value(0).toString());
    kept.finish();
    QHash<qint64, Schedule> listed;
    auto entries = m_database.run(
        QStringLiteral("SELECT item_id, %1 FROM practices WHERE user_id = ?").arg(ScheduleColumns::names()), {userId});
    while (entries.next())
        listed.insert(entries.value(0).toLongLong(), ScheduleColumns::read(entries, 1));
    entries.finish();
    // Items with rows since they were listed are refolded once the new rows
    // are in; the others fold from their listed schedule here.
    QSet<qint64> journalled;
    auto since = m_database.run(
        QStringLiteral("SELECT DISTINCT h.item_id FROM practice_history h JOIN practices p"
                       " ON p.user_id = h.user_id AND p.item_id = h.item_id WHERE h.user_id = ? AND h.id > p.journal_from"),
        {userId});
    while (since.next())
        journalled.insert(since.value(0).toLongLong());
    since.finish();

    QHash<qint64, QList<GradeEvent>> byItem;
    // QHash has no fixed order, so this list keeps the items in the order they first appear.
    QList<qint64> order;
    for (const GradeEvent &event : events) {
        if (known.contains(event.id) || !listed.contains(event.itemId))
            continue;
        known.insert(event.id);
        if (!byItem.contains(event.itemId))
            order.append(event.itemId);
        byItem[event.itemId].append(event);
    }
    const ScheduleChoice choice = m_settings.choice(userId);
    QList<QVariantList> rows;
    QList<QVariantList> folded;
    for (const qint64 itemId : order) {
        // The reference keeps the list returned by value() alive, and byId points into it, so it
        // must stay unchanged until the rows are built.
        const QList<GradeEvent> &itemEvents = byItem.value(itemId);
        QHash<QString, const GradeEvent *> byId;
        QList<FoldStep> steps;
        for (const GradeEvent &event : itemEvents) {
            byId.insert(event.id, &event);
            steps.append(FoldStep::of(event));
        }
        sortForFold(steps);
        const Schedule start = listed.value(itemId);
        // trail[i] is the schedule after steps[i]. From start S, steps a and b give the rows S to
        // A and A to B: each row's prev_ is the trail entry before it, the first row's is S. A
        // later refold() relies on that first row.
        const QList<Schedule> trail = foldTrail(start, steps, choice);
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const GradeEvent &event = *byId.value(steps.at(i).id);
            const Schedule &after = trail.at(i);
            rows.append(QVariantList{userId, itemId, event.grade, after.interval, after.repetition, after.ease, event.at,
                                     after.stability, after.difficulty, event.atMSecs(), event.id,
                                     recallValue(event.recall), ratingValue(event.rating), detailValue(event.detail)}
                        + ScheduleColumns::values(i == 0 ? start : trail.at(i - 1)));
        }
        // A journalled item's trail began at a schedule that already holds its older grades, so it
        // is not written to the list; the refold at the end sets both list and rows.
        if (!journalled.contains(itemId))
            folded.append(ScheduleColumns::values(trail.constLast()) + QVariantList{userId, itemId});
    }
    m_database.runInHundreds(
        [](qsizetype count) {
            // One tuple takes 21 values, so a full statement of a hundred rows binds 2,100.
            return QStringLiteral("INSERT INTO practice_history (user_id, item_id, grade, interval, repetition, ease,"
                                  " practised_at, stability, difficulty, practised_ms, event_id, recall, rating, detail, %1)"
                                  " VALUES %2")
                .arg(ScheduleColumns::names(QStringLiteral("prev_")),
                     QStringList(count, QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
                         .join(u','));
        },
        rows);
    m_database.runEach(
        QStringLiteral("UPDATE practices SET %1 WHERE user_id = ? AND item_id = ?").arg(ScheduleColumns::assignments()),
        folded);
    // Has to follow the insert, since refold() reads the new rows from the table.
    for (const qint64 itemId : order) {
        if (journalled.contains(itemId))
            refold(userId, itemId);
    }
    return rows.size();
}

// Recomputes the user's listed items under the choice passed in, where refold() takes the one in
// the settings. Items without rows since they were listed keep their schedule. Changed rows of all
// items are gathered and written together at the end.
void JournalStore::refoldList(qint64 userId, const ScheduleChoice &choice)
{
    // Every row since its item was last put on the list; an item not listed
    // has no journal_from, and none of its rows.
    auto query = m_database.run(
        QStringLiteral("SELECT item_id, %1 FROM practice_history h WHERE user_id = ? AND id > (SELECT journal_from"
                       " FROM practices p WHERE p.user_id = h.user_id AND p.item_id = h.item_id)"
                       " ORDER BY item_id, id").arg(FoldRow::columns()),
        {userId});
    QHash<qint64, QList<FoldRow>> byItem;
    while (query.next())
        byItem[query.value(0).toLongLong()].append(FoldRow::at(query, 1));
    query.finish();
    QList<MovedRow> moved;
    for (auto it = byItem.cbegin(); it != byItem.cend(); ++it)
        refold(userId, it.key(), it.value(), choice, moved);
    writeMoved(moved);
}

// Writes the folded schedule to practices itself but only collects the changed journal rows in
// `moved`; the caller has to pass them to writeMoved(). The rows must come in id order, undone
// ones included, or the fold starts from the wrong schedule.
Practice JournalStore::refold(qint64 userId, qint64 itemId, const QList<FoldRow> &rows, const ScheduleChoice &choice,
                              QList<MovedRow> &moved)
{
    // The schedule before the first row, undone or not, is where the fold starts.
    const Schedule start = rows.isEmpty() ? Schedule{} : rows.constFirst().before;
    QList<FoldStep> steps;
    // Sorting moves the steps away from their rows, so the id leads back. The pointers go into
    // `rows`, and two steps with one id would both land on the same row.
    QHash<QString, const FoldRow *> byStep;
    for (const FoldRow &row : rows) {
        if (row.undone)
            continue;
        steps.append(row.step);
        byStep.insert(row.step.id, &row);
    }
    // Rows come in order of arrival, the fold needs order of practice. If rows 1, 2 and 3 were
    // practised at 1000, 3000 and 2000 ms, they fold as 1, 3, 2, and row 2 now builds on row 3.
    sortForFold(steps);
    const QList<Schedule> trail = foldTrail(start, steps, choice);
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const FoldRow &row = *byStep.value(steps[i].id);
        const Schedule &after = trail[i];
        // The comparison is exact, so the smallest difference rewrites the row. The prev_ columns
        // are not touched, which keeps the first row's starting schedule for the next fold.
        if (row.after.interval != after.interval || row.after.repetition != after.repetition
            || row.after.ease != after.ease || row.after.stability != after.stability
            || row.after.difficulty != after.difficulty)
            moved.append({row.id, after});
    }
    // With every row undone the trail is empty and the list returns to the schedule before the
    // first grade.
    const Schedule folded = trail.isEmpty() ? start : trail.constLast();
    m_database.run(QStringLiteral("UPDATE practices SET %1 WHERE user_id = ? AND item_id = ?").arg(ScheduleColumns::assignments()),
                   ScheduleColumns::values(folded) + QVariantList{userId, itemId});
    return Practice{userId, itemId, folded};
}

void JournalStore::writeMoved(const QList<MovedRow> &moved)
{
    // A statement per row, each prepared anew, made a change of schedule over
    // 100,000 events take seconds: rows go a hundred to a statement. The
    // casts tell PostgreSQL their types.
    const auto statement = [this](qsizetype rows) {
        // {int} and {real} are for dialect().schema() to fill in, so the text must pass through it
        // before it runs. SQLite and PostgreSQL both name the columns of a VALUES list column1,
        // column2 and so on; here column1 is the row id.
        const QString tuple = QStringLiteral("(CAST(? AS {int}), CAST(? AS {int}), CAST(? AS {int}),"
                                             " CAST(? AS {real}), CAST(? AS {real}), CAST(? AS {real}))");
        return m_database.dialect().schema(
            QStringLiteral("UPDATE practice_history SET interval = v.column2, repetition = v.column3,"
                           " ease = v.column4, stability = v.column5, difficulty = v.column6"
                           " FROM (VALUES %1) AS v WHERE practice_history.id = v.column1")
                .arg(QStringList(rows, tuple).join(u',')));
    };
    // The six values follow the tuple: the id, then interval, repetition, ease, stability and
    // difficulty. Swapping two of them would write into the wrong columns.
    QList<QVariantList> rows;
    rows.reserve(moved.size());
    for (const MovedRow &row : moved)
        rows.append({row.id, row.after.interval, row.after.repetition, row.after.ease, row.after.stability,
                     row.after.difficulty});
    m_database.runInHundreds(statement, rows);
}
