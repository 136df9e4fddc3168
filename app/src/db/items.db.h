#pragma once

#include "table.info.h"

#include <QJsonObject>
#include <QString>

class SqlRow;

// A row of `items`: a text to memorise. For a scripture item the title is the
// passage reference and the content the Bible version code.
class Item
{
public:
    Item() = default;
    Item(qint64 id, QString title, QString content, QString lastChange, qint64 changedBy);

    qint64 id() const { return m_id; }
    const QString &title() const { return m_title; }
    const QString &content() const { return m_content; }
    const QString &lastChange() const { return m_lastChange; }
    qint64 changedBy() const { return m_changedBy; }

    QString toString() const;
    QJsonObject toJson() const;
    ColumnValues columns() const;

    friend bool operator==(const Item &, const Item &) = default;

private:
    qint64 m_id = 0;
    QString m_title;
    QString m_content;
    QString m_lastChange;
    qint64 m_changedBy = 0;
};

size_t qHash(const Item &item, size_t seed = 0);

// The `items` table.
class Items
{
public:
    static const TableInfo &info();
    static Item read(const SqlRow &row);
    // Reads an item the server sent; throws JsonTypeError.
    static Item fromJson(const QJsonObject &json);
};
