#pragma once

#include "records.h"

class Database;
class LibraryStore;

// Each user's practice list. Writes run inside the caller's Transaction.
class PracticeStore
{
public:
    PracticeStore(const Database &database, const LibraryStore &library);

    // The user's entries in the order they were added.
    QList<PracticeWithItem> list(qint64 userId) const;

    // Adds the item with a fresh schedule; false when it was listed already.
    bool add(qint64 userId, qint64 itemId);

    void remove(qint64 userId, qint64 itemId);

private:
    const Database &m_database;
    const LibraryStore &m_library;
};
