/*
 * Deletes a user's rows table by table inside one transaction and returns what the library
 * released; a statement that throws leaves before the commit.
 */
#include "account.removal.h"

#include "database.h"

namespace AccountRemoval {

LibraryStore::Release run(const Database &database, LibraryStore &library, const User &user)
{
    Transaction transaction(database);
    // The list first: an item is kept when another list holds it.
    database.run(QStringLiteral("DELETE FROM practices WHERE user_id = ?"), {user.id});
    const LibraryStore::Release release = library.releaseItemsOf(user.id);
    // A placeholder can stand for a value but not a table name, hence arg().
    for (const char *table : {"practice_history", "item_copies", "user_settings", "sessions"})
        database.run(QStringLiteral("DELETE FROM %1 WHERE user_id = ?").arg(QLatin1String(table)), {user.id});
    // Codes are keyed by address.
    database.run(QStringLiteral("DELETE FROM sign_in_codes WHERE email = ?"), {user.email});
    database.run(QStringLiteral("DELETE FROM users WHERE id = ?"), {user.id});
    transaction.commit();
    return release;
}

} // namespace AccountRemoval
