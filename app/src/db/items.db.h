#pragma once

#include "row.record.h"
#include "table.info.h"

#include <QString>

// A row of `items`: a text to memorise. For a scripture item the title is the
// passage reference and the content the Bible version code.
class Item : public RowRecord<Item>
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

// The `items` table.
class Items
{
public:
    static const TableInfo &info();
    static Item read(const SqlRow &row) { return Item::read(row); }
    // Reads an item the server sent; a missing "createdBy" reads as 0.
    // Throws JsonTypeError.
    static Item fromJson(const QJsonObject &json);
};
