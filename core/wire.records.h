#pragma once

#include "schedule.h"
#include "wire.record.h"

#include <QString>

// The records the server hands out and the application keeps: one definition
// of their fields, so the two sides name them alike.

// A label that groups items; `count` is the server's tally of items carrying it.
class Tag : public WireRecord<Tag>
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER m_id)
    Q_PROPERTY(QString title MEMBER m_title)
    Q_PROPERTY(QString lastChange MEMBER m_lastChange)
    Q_PROPERTY(qint64 changedBy MEMBER m_changedBy)
    Q_PROPERTY(qint64 count MEMBER m_count)

public:
    Tag() = default;
    Tag(qint64 id, QString title, QString lastChange, qint64 changedBy, qint64 count);

    qint64 id() const { return m_id; }
    const QString &title() const { return m_title; }
    const QString &lastChange() const { return m_lastChange; }
    qint64 changedBy() const { return m_changedBy; }
    qint64 count() const { return m_count; }

    friend bool operator==(const Tag &, const Tag &) = default;

private:
    qint64 m_id = 0;
    QString m_title;
    QString m_lastChange;
    qint64 m_changedBy = 0;
    qint64 m_count = 0;
};

// A text to memorise. For a scripture item the title is the passage
// reference and the content the Bible version code.
class Item : public WireRecord<Item>
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER m_id)
    Q_PROPERTY(QString title MEMBER m_title)
    Q_PROPERTY(QString content MEMBER m_content)
    Q_PROPERTY(QString lastChange MEMBER m_lastChange)
    Q_PROPERTY(qint64 changedBy MEMBER m_changedBy)
    Q_PROPERTY(qint64 createdBy MEMBER m_createdBy)

public:
    Item() = default;
    Item(qint64 id, QString title, QString content, QString lastChange, qint64 changedBy);

    qint64 id() const { return m_id; }
    const QString &title() const { return m_title; }
    const QString &content() const { return m_content; }
    const QString &lastChange() const { return m_lastChange; }
    qint64 changedBy() const { return m_changedBy; }
    // Who created the item on the server (0 for the shared library's own).
    qint64 createdBy() const { return m_createdBy; }
    void setCreatedBy(qint64 userId) { m_createdBy = userId; }

    friend bool operator==(const Item &, const Item &) = default;

private:
    qint64 m_id = 0;
    QString m_title;
    QString m_content;
    QString m_lastChange;
    qint64 m_changedBy = 0;
    qint64 m_createdBy = 0;
};

// One entry of a user's practice list with its SuperMemo-2 schedule.
class Practice : public WireRecord<Practice>
{
    Q_GADGET
    Q_PROPERTY(qint64 userId MEMBER m_userId)
    Q_PROPERTY(qint64 itemId MEMBER m_itemId)
    Q_PROPERTY(Schedule schedule MEMBER m_schedule)

public:
    Practice() = default;
    Practice(qint64 userId, qint64 itemId, Schedule schedule);

    qint64 userId() const { return m_userId; }
    qint64 itemId() const { return m_itemId; }
    const Schedule &schedule() const { return m_schedule; }

    friend bool operator==(const Practice &, const Practice &) = default;

private:
    qint64 m_userId = 0;
    qint64 m_itemId = 0;
    Schedule m_schedule;
};
