/*
 * Maps items to recording paths in the user's state file, in a recordings table whose column is
 * path, not the file_path of Recordings::info. put and remove read the old path before they change
 * the row and return it, so the caller learns which file dropped out of the index. Only rows
 * change here, never the files.
 */
#include "recordings.index.h"

#include "user.store.h"

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> pathOf(SqlConnection &c, qint64 itemId)
{
    return c.selectOptional(u"SELECT path FROM recordings WHERE item_id = ?"_s, {itemId},
                            [](const SqlRow &row) { return row.text(u"path"_s); });
}

} // namespace

QCoro::Task<std::optional<QString>> RecordingsIndex::get(qint64 itemId)
{
    return m_state.database().run([itemId](SqlConnection &c) { return pathOf(c, itemId); });
}

QCoro::Task<std::optional<QString>> RecordingsIndex::put(qint64 itemId, QString path)
{
    return m_state.database().run([itemId, path](SqlConnection &c) {
        std::optional<QString> old = pathOf(c, itemId);
        // Replacing the old row relies on item_id being unique in this table.
        c.exec(u"INSERT OR REPLACE INTO recordings (item_id, path) VALUES (?, ?)"_s, {itemId, path});
        // Putting "b" over "a" returns "a", but putting "a" again returns nothing, so a caller
        // that deletes the returned file does not lose the one still indexed.
        return old == path ? std::nullopt : old;
    });
}

QCoro::Task<std::optional<QString>> RecordingsIndex::remove(qint64 itemId)
{
    return m_state.database().run([itemId](SqlConnection &c) {
        // Must come before the DELETE, after which the path could no longer be read.
        std::optional<QString> old = pathOf(c, itemId);
        c.exec(u"DELETE FROM recordings WHERE item_id = ?"_s, {itemId});
        return old;
    });
}

QCoro::Task<QStringList> RecordingsIndex::allPaths()
{
    return m_state.database().run([](SqlConnection &c) {
        return c.select(u"SELECT path FROM recordings"_s, {}, [](const SqlRow &row) { return row.text(u"path"_s); });
    });
}

QCoro::Task<QList<Recording>> RecordingsIndex::all()
{
    return m_state.database().run([](SqlConnection &c) {
        return c.select(u"SELECT item_id, path FROM recordings ORDER BY item_id"_s, {}, [](const SqlRow &row) {
            // Built by hand because Recordings::read would look for a file_path column.
            return Recording(row.integer(u"item_id"_s), row.text(u"path"_s));
        });
    });
}
