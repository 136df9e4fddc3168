#pragma once

#include "table.info.h"

#include <QJsonObject>
#include <QString>

class SqlRow;

// A row of `recordings`: the audio file of the user's recording of an item.
class Recording
{
public:
    Recording() = default;
    Recording(qint64 itemId, QString filePath) : m_itemId(itemId), m_filePath(std::move(filePath)) {}

    qint64 itemId() const { return m_itemId; }
    const QString &filePath() const { return m_filePath; }

    QString toString() const;
    QJsonObject toJson() const;
    ColumnValues columns() const;

    friend bool operator==(const Recording &, const Recording &) = default;

private:
    qint64 m_itemId = 0;
    QString m_filePath;
};

size_t qHash(const Recording &recording, size_t seed = 0);

// The `recordings` table; it has no key of its own.
class Recordings
{
public:
    static const TableInfo &info();
    static Recording read(const SqlRow &row);
};
