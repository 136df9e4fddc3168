#include "practice.store.h"

#include "database.h"
#include "library.store.h"
#include "timestamp.h"

#include <QSqlQuery>

PracticeStore::PracticeStore(const Database &database, const LibraryStore &library)
    : m_database(database), m_library(library)
{
}

QList<PracticeWithItem> PracticeStore::list(qint64 userId) const
{
    auto query = m_database.run(
        QStringLiteral("SELECT p.user_id, p.item_id, p.grade, p.interval, p.repetition, p.ease, p.last_change,"
                       " i.id, i.title, i.content, i.last_change, i.changed_by, i.created_by"
                       " FROM practices p JOIN items i ON i.id = p.item_id"
                       " WHERE p.user_id = ? ORDER BY p.id"),
        {userId});
    QList<PracticeWithItem> entries;
    while (query.next()) {
        Practice practice{query.value(0).toLongLong(), query.value(1).toLongLong(),
                          Schedule{query.value(2).toLongLong(), query.value(3).toLongLong(),
                                   query.value(4).toLongLong(), query.value(5).toDouble(), query.value(6).toString()}};
        entries.append({std::move(practice), {LibraryStore::itemFromQuery(query, 7), {}}});
    }
    const auto tags = m_library.tagsOfItems(QStringLiteral("SELECT item_id FROM practices WHERE user_id = ?"), {userId});
    for (auto &entry : entries)
        entry.itemWithTags.tags = tags.value(entry.practice.itemId());
    return entries;
}

Practice PracticeStore::add(qint64 userId, qint64 itemId)
{
    m_database.run(QStringLiteral("INSERT INTO practices (user_id, item_id, last_change, journal_from)"
                                  " VALUES (?, ?, ?, (SELECT COALESCE(MAX(id), 0) FROM practice_history))"
                                  " ON CONFLICT (user_id, item_id) DO NOTHING"),
                   {userId, itemId, currentTimestamp()});
    auto query = m_database.run(QStringLiteral("SELECT grade, interval, repetition, ease, last_change FROM practices"
                                               " WHERE user_id = ? AND item_id = ?"),
                                {userId, itemId});
    query.next();
    return Practice{userId, itemId,
                    Schedule{query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toLongLong(),
                             query.value(3).toDouble(), query.value(4).toString()}};
}

void PracticeStore::remove(qint64 userId, qint64 itemId)
{
    m_database.run(QStringLiteral("DELETE FROM practices WHERE user_id = ? AND item_id = ?"), {userId, itemId});
}

std::optional<Practice> PracticeStore::update(qint64 userId, const PracticeUpdate &update)
{
    const Schedule &schedule = update.schedule;
    const auto query = m_database.run(
        QStringLiteral("UPDATE practices SET grade = ?, interval = ?, repetition = ?, ease = ?, last_change = ?"
                       " WHERE user_id = ? AND item_id = ?"),
        {schedule.grade, schedule.interval, schedule.repetition, schedule.ease, schedule.lastChange, userId,
         update.itemId});
    if (query.numRowsAffected() == 0)
        return std::nullopt;
    return Practice{userId, update.itemId, schedule};
}
