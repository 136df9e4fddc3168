#pragma once

#include "db/outbox.h"
#include "http/practice.with.item.with.tags.h"

#include <QHash>
#include <QList>
#include <optional>

// The signed-in user's practice list as this run holds it: the entries in
// list order as shown (the server's schedule with the waiting changes on
// top), and for each the schedule the server last gave.
class PracticeList
{
public:
    bool contains(qint64 itemId) const { return m_entries.contains(itemId); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    std::optional<PracticeWithItemWithTags> get(qint64 itemId) const;
    QList<PracticeWithItemWithTags> values() const;

    // Adds the entry at the end, or replaces it in its place.
    void put(const PracticeWithItemWithTags &entry);
    // The schedule the server gave (or that was made here for a new entry).
    void putServed(const Practice &practice) { m_served.insert(practice.itemId(), practice); }
    void setItem(const ItemWithTags &itemWithTags);
    // False when the item is not on the list.
    bool setSchedule(const Practice &practice);
    void remove(qint64 itemId);
    // The copy takes the original's place, with both its schedules.
    void replaceWithCopy(qint64 originalId, const ItemWithTags &copy);
    void clear();

    // Remembers the entries' schedules as the server's and returns the
    // entries with the waiting changes stepped on top.
    QList<PracticeWithItemWithTags> serve(QList<PracticeWithItemWithTags> entries, const QList<OutboxEntry> &waiting);
    // The entry as the snapshot keeps it: with the server's schedule.
    std::optional<PracticeWithItemWithTags> asServed(qint64 itemId) const;
    QList<PracticeWithItemWithTags> asServed(QList<PracticeWithItemWithTags> entries) const;

private:
    QList<qint64> m_order;
    QHash<qint64, PracticeWithItemWithTags> m_entries;
    QHash<qint64, Practice> m_served;
};
