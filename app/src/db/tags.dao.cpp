/*
 * Stores and reads tags through helpers that take an open connection, so several of them can run
 * inside one database job. The public methods wrap these helpers in jobs; storeRow is open to code
 * that already has a connection.
 */
#include "tags.dao.h"

#include "database.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

std::optional<Tag> getTag(SqlConnection &connection, qint64 id)
{
    return connection.selectOptional(u"SELECT * FROM tags WHERE id = ?"_s, {id}, Tags::read);
}

Tag createTag(SqlConnection &connection, const Tag &tag)
{
    // Without count the column takes its default: a new tag given with count 7 is stored with 0,
    // and the row read back below shows that.
    const auto inserted = connection.insert(Tags::info(), without(Tags::columns(tag), u"count"_s), OnConflict::ignore);
    if (!inserted)
        return tag;
    return getTag(connection, tag.id()).value_or(tag);
}

void replaceTag(SqlConnection &connection, const Tag &tag)
{
    // The id only selects the row and isn't rewritten; count is written here, unlike on insert.
    connection.update(Tags::info(), without(Tags::columns(tag), u"id"_s), u"id = ?"_s, {tag.id()});
}

} // namespace

QCoro::Task<Tag> TagsDao::create(Tag tag)
{
    return m_db.run([tag](SqlConnection &connection) { return createTag(connection, tag); });
}

QCoro::Task<> TagsDao::createIfNotExists(Tag tag)
{
    return m_db.run([tag](SqlConnection &connection) { storeRow(connection, tag); });
}

void TagsDao::storeRow(SqlConnection &connection, const Tag &tag)
{
    // The lookup picks the path, since an insert with ignore would leave an existing row's old
    // values in place.
    if (getTag(connection, tag.id()))
        replaceTag(connection, tag);
    else
        createTag(connection, tag);
}

QCoro::Task<std::optional<Tag>> TagsDao::get(qint64 id)
{
    return m_db.run([id](SqlConnection &connection) { return getTag(connection, id); });
}

QCoro::Task<QList<Tag>> TagsDao::getTagsByIds(QList<qint64> ids)
{
    return m_db.run([ids](SqlConnection &connection) {
        if (ids.isEmpty())
            return QList<Tag>();
        QVariantList args;
        for (qint64 id : ids)
            args << id;
        // Three ids give "?, ?, ?". Ids without a row are simply missing from the result, a
        // repeated id yields one row, and the order need not follow the list.
        const QString placeholders = QStringList(ids.size(), u"?"_s).join(u", "_s);
        return connection.select(u"SELECT * FROM tags WHERE id IN (%1)"_s.arg(placeholders), args, Tags::read);
    });
}

QCoro::Task<> TagsDao::replace(Tag tag)
{
    return m_db.run([tag](SqlConnection &connection) { replaceTag(connection, tag); });
}
