#pragma once

#include "row.record.h"
#include "table.info.h"

#include <QString>

// A row of `recordings`: the audio file of the user's recording of an item.
class Recording : public RowRecord<Recording>
{
    Q_GADGET
    Q_PROPERTY(qint64 itemId MEMBER m_itemId)
    Q_PROPERTY(QString filePath MEMBER m_filePath)

public:
    Recording() = default;
    Recording(qint64 itemId, QString filePath) : m_itemId(itemId), m_filePath(std::move(filePath)) {}

    qint64 itemId() const { return m_itemId; }
    const QString &filePath() const { return m_filePath; }

    friend bool operator==(const Recording &, const Recording &) = default;

private:
    qint64 m_itemId = 0;
    QString m_filePath;
};

// The `recordings` table; it has no key of its own.
class Recordings
{
public:
    static const TableInfo &info();
    static Recording read(const SqlRow &row) { return Recording::read(row); }
};
