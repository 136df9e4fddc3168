/*
 * Looks up and stores the file path of an item's recording. upsert searches first and then inserts
 * or updates, because the table has no unique key on which SQLite could detect a conflict itself.
 */
#include "recordings.dao.h"

#include "database.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<Recording> getRecording(SqlConnection &connection, qint64 itemId)
{
    return connection.selectOptional(u"SELECT * FROM recordings WHERE item_id = ?"_s, {itemId}, Recordings::read);
}

} // namespace

QCoro::Task<std::optional<Recording>> RecordingsDao::getByItemId(qint64 itemId)
{
    return m_db.run([itemId](SqlConnection &connection) { return getRecording(connection, itemId); });
}

QCoro::Task<qint64> RecordingsDao::upsert(qint64 itemId, QString filePath)
{
    return m_db.run([itemId, filePath](SqlConnection &connection) -> qint64 {
        // Several rows for the item fail in this lookup, before anything is written.
        if (!getRecording(connection, itemId))
            return *connection.insert(Recordings::info(), Recording(itemId, filePath).columns());
        // Gives a row count, not a row id, so callers cannot use the result as an id without
        // knowing which branch ran.
        return connection.update(Recordings::info(), {{u"file_path"_s, filePath}}, u"item_id = ?"_s, {itemId});
    });
}
