/*
 * Keeps each user's practice list in the practices table, one row per user and item, with the
 * schedule stored in that row. The schedule's column names, values and assignments come from
 * ScheduleColumns, so reads and writes here depend on its column order. Adding an item that is
 * already listed leaves its schedule alone, and updating never creates an entry. The list versions
 * of add and update do the same work for many rows, but return nothing.
 */
#include "practice.store.h"

#include "database.h"
#include "library.store.h"
#include "schedule.columns.h"
#include "timestamp.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

// Entries with a fresh schedule, unless listed already; the journal so far
// is not a new entry's.
QString addEntries(qsizetype count)
{
    // Makes one group of placeholders per row, so each row must bind user, item and time in that
    // order. MAX over an empty journal is NULL, which COALESCE turns into 0.
    return QStringLiteral("INSERT INTO practices (user_id, item_id, last_change, journal_from) VALUES %1"
                          " ON CONFLICT (user_id, item_id) DO NOTHING")
        .arg(QStringList(count, QStringLiteral("(?, ?, ?, (SELECT COALESCE(MAX(id), 0) FROM practice_history))"))
                 .join(u','));
}

} // namespace

PracticeStore::PracticeStore(const Database &database, const LibraryStore &library)
    : m_database(database), m_library(library)
{
}

QList<PracticeWithItem> PracticeStore::list(qint64 userId) const
{
    // The order of the columns matters: the two ids take 0 and 1, the schedule starts at 2, and
    // the item's columns start at 9, so the schedule has to fill exactly seven. A change to its
    // columns must move that 9 as well.
    auto query = m_database.run(
        QStringLiteral("SELECT p.user_id, p.item_id, %1,"
                       " i.id, i.title, i.content, i.last_change, i.changed_by, i.created_by"
                       " FROM practices p JOIN items i ON i.id = p.item_id"
                       " WHERE p.user_id = ? ORDER BY p.id").arg(ScheduleColumns::names(QStringLiteral("p."))),
        {userId});
    QList<PracticeWithItem> entries;
    while (query.next()) {
        Practice practice{query.value(0).toLongLong(), query.value(1).toLongLong(), ScheduleColumns::read(query, 2)};
        entries.append({std::move(practice), {LibraryStore::itemFromQuery(query, 9), {}}});
    }
    // One query fetches the tags for the whole list instead of one per entry. An item without tags
    // is missing from the hash, and value() then gives an empty list.
    const auto tags = m_library.tagsOfItems(QStringLiteral("SELECT item_id FROM practices WHERE user_id = ?"), {userId});
    for (auto &entry : entries)
        entry.itemWithTags.tags = tags.value(entry.practice.itemId());
    return entries;
}

Practice PracticeStore::add(qint64 userId, qint64 itemId)
{
    m_database.run(addEntries(1), {userId, itemId, currentTimestamp()});
    // Read back rather than assumed, because the insert does nothing for an item already listed,
    // and the caller then gets the schedule it has.
    auto query = m_database.run(
        QStringLiteral("SELECT %1 FROM practices WHERE user_id = ? AND item_id = ?").arg(ScheduleColumns::names()),
        {userId, itemId});
    query.next();
    return Practice{userId, itemId, ScheduleColumns::read(query, 0)};
}

void PracticeStore::add(qint64 userId, const QList<qint64> &itemIds)
{
    const QString now = currentTimestamp();
    QList<QVariantList> entries;
    entries.reserve(itemIds.size());
    for (const qint64 itemId : itemIds)
        entries.append({userId, itemId, now});
    // addEntries builds the statement for however many rows are passed at a time, and each row
    // holds the three values it expects.
    m_database.runInHundreds(&addEntries, entries);
}

void PracticeStore::remove(qint64 userId, qint64 itemId)
{
    m_database.run(QStringLiteral("DELETE FROM practices WHERE user_id = ? AND item_id = ?"), {userId, itemId});
}

std::optional<Practice> PracticeStore::update(qint64 userId, const PracticeUpdate &update)
{
    const Schedule &schedule = update.schedule;
    // Values bind by position: the schedule's come first because SET stands before WHERE, then the
    // user and the item.
    const auto query = m_database.run(
        QStringLiteral("UPDATE practices SET %1 WHERE user_id = ? AND item_id = ?").arg(ScheduleColumns::assignments()),
        ScheduleColumns::values(schedule) + QVariantList{userId, update.itemId});
    // No row matched, so the item is not on this user's list.
    if (query.numRowsAffected() == 0)
        return std::nullopt;
    return Practice{userId, update.itemId, schedule};
}

void PracticeStore::update(qint64 userId, const QList<PracticeUpdate> &updates)
{
    QList<QVariantList> rows;
    rows.reserve(updates.size());
    // Same value order as in the single update. An item that is not listed matches no row and is
    // passed over without a report.
    for (const PracticeUpdate &update : updates)
        rows.append(ScheduleColumns::values(update.schedule) + QVariantList{userId, update.itemId});
    m_database.runEach(
        QStringLiteral("UPDATE practices SET %1 WHERE user_id = ? AND item_id = ?").arg(ScheduleColumns::assignments()),
        rows);
}
