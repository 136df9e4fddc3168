#pragma once

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>

// The current row of a query, read by column name, optionally behind a table
// prefix ("items.title") when a query joins tables. The record is taken once
// per result set: building it per value is costly.
class SqlRow
{
public:
    SqlRow(const QSqlQuery &query, const QSqlRecord &record, QString prefix = {})
        : m_query(query), m_record(record), m_prefix(std::move(prefix)) {}

    qint64 integer(const QString &column) const { return value(column).toLongLong(); }
    double real(const QString &column) const { return value(column).toDouble(); }
    QString text(const QString &column) const { return value(column).toString(); }

private:
    QVariant value(const QString &column) const;

    const QSqlQuery &m_query;
    const QSqlRecord &m_record;
    QString m_prefix;
};
