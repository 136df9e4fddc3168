#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// A read-only look at the local database: its tables, and the rows of the
// chosen one, read through the database worker.
class DatabaseViewer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList tables READ tables CONSTANT)
    Q_PROPERTY(QString table READ table NOTIFY rowsChanged)
    Q_PROPERTY(QStringList columns READ columns NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString error READ error NOTIFY rowsChanged)

public:
    explicit DatabaseViewer(QObject *parent = nullptr);

    QStringList tables() const;
    QString table() const { return m_table; }
    QStringList columns() const { return m_columns; }
    // Each row is a list of texts, one per column.
    QVariantList rows() const { return m_rows; }
    QString error() const { return m_error; }

    Q_INVOKABLE void open(const QString &table);
    Q_INVOKABLE void close();

Q_SIGNALS:
    void rowsChanged();

private:
    QCoro::Task<> load(QString table);

    QString m_table;
    QStringList m_columns;
    QVariantList m_rows;
    QString m_error;
};
