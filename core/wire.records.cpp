/*
 * Constructors that take strings and schedules by value and move them into the record, so a
 * temporary is not copied.
 */
#include "wire.records.h"

Tag::Tag(qint64 id, QString title, QString lastChange, qint64 changedBy, qint64 count)
    : m_id(id)
    , m_title(std::move(title))
    , m_lastChange(std::move(lastChange))
    , m_changedBy(changedBy)
    , m_count(count)
{
}

// createdBy is not a parameter: it stays 0 until setCreatedBy or reading from JSON sets it.
Item::Item(qint64 id, QString title, QString content, QString lastChange, qint64 changedBy)
    : m_id(id)
    , m_title(std::move(title))
    , m_content(std::move(content))
    , m_lastChange(std::move(lastChange))
    , m_changedBy(changedBy)
{
}

Practice::Practice(qint64 userId, qint64 itemId, Schedule schedule)
    : m_userId(userId)
    , m_itemId(itemId)
    , m_schedule(std::move(schedule))
{
}
