#pragma once

#include "item.draft.h"
#include "records.h"

class Database;
class LibraryStore;

// Editing an item someone else created: the user gets a copy of their own,
// with the edits, and their practice entry (schedule, place on the list and
// journal) moves from the original to the copy. Everyone else keeps the original.
namespace ItemCopy {

// Runs in one transaction: a failure anywhere leaves nothing changed.
// HttpError 400 without draft.id, 404 when that item is not on the user's
// practice list.
ItemWithTags make(const Database &database, LibraryStore &library, qint64 userId, const ItemDraft &draft);

} // namespace ItemCopy
