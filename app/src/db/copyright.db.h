#pragma once

#include "table.info.h"

#include <QJsonObject>
#include <QString>

class SqlRow;

// A row of `copyright`: the cached notice of one Bible version.
class CopyrightData
{
public:
    CopyrightData() = default;
    CopyrightData(QString version, QString content) : m_version(std::move(version)), m_content(std::move(content)) {}

    const QString &version() const { return m_version; }
    const QString &content() const { return m_content; }

    QString toString() const;
    QJsonObject toJson() const;
    ColumnValues columns() const;

    friend bool operator==(const CopyrightData &, const CopyrightData &) = default;

private:
    QString m_version;
    QString m_content;
};

size_t qHash(const CopyrightData &copyright, size_t seed = 0);

// The `copyright` table.
class Copyright
{
public:
    static const TableInfo &info();
    static CopyrightData read(const SqlRow &row);
};
