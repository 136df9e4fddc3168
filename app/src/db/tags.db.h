#pragma once

#include "table.info.h"

#include <QJsonObject>
#include <QString>

class SqlRow;

// A row of `tags`: a label that groups items; `count` is the server's tally.
class Tag
{
public:
    Tag() = default;
    Tag(qint64 id, QString title, QString lastChange, qint64 changedBy, qint64 count);

    qint64 id() const { return m_id; }
    const QString &title() const { return m_title; }
    const QString &lastChange() const { return m_lastChange; }
    qint64 changedBy() const { return m_changedBy; }
    qint64 count() const { return m_count; }

    QString toString() const;
    QJsonObject toJson() const;
    ColumnValues columns() const;

    friend bool operator==(const Tag &, const Tag &) = default;

private:
    qint64 m_id = 0;
    QString m_title;
    QString m_lastChange;
    qint64 m_changedBy = 0;
    qint64 m_count = 0;
};

size_t qHash(const Tag &tag, size_t seed = 0);

// The `tags` table.
class Tags
{
public:
    static const TableInfo &info();
    static Tag read(const SqlRow &row);
    // Reads a tag the server sent; throws JsonTypeError.
    static Tag fromJson(const QJsonObject &json);
};

// The tag that marks scripture items: exactly "Bible".
bool isBibleTag(const Tag &tag);
