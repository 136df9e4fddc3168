#pragma once

#include <QString>
#include <QStringList>

// Builds the log form of a row: Type(field: value, field: value).
class RowText
{
public:
    explicit RowText(QString type) : m_type(std::move(type)) {}

    RowText &field(const QString &name, const QString &value);
    RowText &field(const QString &name, qint64 value);
    RowText &field(const QString &name, double value);
    QString toString() const;

private:
    QString m_type;
    QStringList m_fields;
};

// Shortest text that reads back as the same double, always with a fraction
// ("2.5", "3.0", "2.8000000000000003").
QString realText(double value);
