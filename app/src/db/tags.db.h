#pragma once

#include "row.record.h"
#include "table.info.h"

#include <QString>

// A row of `tags`: a label that groups items; `count` is the server's tally.
class Tag : public RowRecord<Tag>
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

// The `tags` table.
class Tags
{
public:
    static const TableInfo &info();
    static Tag read(const SqlRow &row) { return Tag::read(row); }
    // Reads a tag the server sent; throws JsonTypeError.
    static Tag fromJson(const QJsonObject &json) { return Tag::fromJson(json); }
};

// The tag that marks scripture items: exactly "Bible".
bool isBibleTag(const Tag &tag);
