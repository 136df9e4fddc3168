#pragma once

#include "practice.update.h"
#include "records.h"

#include <optional>

class Database;
class LibraryStore;

// Each user's practice list. Writes run inside the caller's Transaction.
class PracticeStore
{
public:
    PracticeStore(const Database &database, const LibraryStore &library);

    // The user's entries in the order they were added.
    QList<PracticeWithItem> list(qint64 userId) const;

    // Adds the item with a fresh schedule unless it is listed already, and
    // gives the schedule the list now holds.
    Practice add(qint64 userId, qint64 itemId);
    // The same for many items, in order, without reading the schedules back.
    void add(qint64 userId, const QList<qint64> &itemIds);

    void remove(qint64 userId, qint64 itemId);

    // Replaces the schedule of a listed item; none when the item is not on
    // the user's list.
    std::optional<Practice> update(qint64 userId, const PracticeUpdate &update);
    // The same for many, each skipped when not listed.
    void update(qint64 userId, const QList<PracticeUpdate> &updates);

private:
    const Database &m_database;
    const LibraryStore &m_library;
};
