#pragma once

#include "row.record.h"
#include "table.info.h"

#include <QString>

// A row of `copyright`: the cached notice of one Bible version.
class CopyrightData : public RowRecord<CopyrightData>
{
    Q_GADGET
    Q_PROPERTY(QString version MEMBER m_version)
    Q_PROPERTY(QString content MEMBER m_content)

public:
    CopyrightData() = default;
    CopyrightData(QString version, QString content) : m_version(std::move(version)), m_content(std::move(content)) {}

    const QString &version() const { return m_version; }
    const QString &content() const { return m_content; }

    friend bool operator==(const CopyrightData &, const CopyrightData &) = default;

private:
    QString m_version;
    QString m_content;
};

// The `copyright` table.
class Copyright
{
public:
    static const TableInfo &info();
    static CopyrightData read(const SqlRow &row) { return CopyrightData::read(row); }
};
