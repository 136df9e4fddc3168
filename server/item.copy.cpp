#include "item.copy.h"

#include "database.h"
#include "http.error.h"
#include "library.store.h"

namespace ItemCopy {

ItemWithTags make(const Database &database, LibraryStore &library, qint64 userId, const ItemDraft &draft)
{
    if (!draft.id)
        throw HttpError::badRequest(QStringLiteral("missing member \"id\""));
    const qint64 originalId = *draft.id;
    Transaction transaction(database);
    const bool listed = database
                            .scalar(QStringLiteral("SELECT 1 FROM practices WHERE user_id = ? AND item_id = ?"),
                                    {userId, originalId})
                            .isValid();
    if (!listed)
        throw HttpError::notFound(QStringLiteral("item %1 is not on your practice list").arg(originalId));
    const auto copy = library.create(draft, userId);
    // The row itself moves, so its schedule and its place on the list stay.
    database.run(QStringLiteral("UPDATE practices SET item_id = ? WHERE user_id = ? AND item_id = ?"),
                 {copy.item.id(), userId, originalId});
    // Its journal follows, so the last grade can still be taken back.
    database.run(QStringLiteral("UPDATE practice_history SET item_id = ? WHERE user_id = ? AND item_id = ?"),
                 {copy.item.id(), userId, originalId});
    // Grades still on their way for the original then reach the copy.
    database.run(QStringLiteral("INSERT INTO item_copies (user_id, original_id, copy_id) VALUES (?, ?, ?)"
                                " ON CONFLICT (user_id, original_id) DO UPDATE SET copy_id = excluded.copy_id"),
                 {userId, originalId, copy.item.id()});
    transaction.commit();
    return copy;
}

} // namespace ItemCopy
