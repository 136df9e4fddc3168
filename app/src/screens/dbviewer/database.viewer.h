/*
 * Offers the viewer to QML as properties: the table name, columns and error share the one signal
 * tableChanged, while the row model stays the same object and reports its own changes. QML acts
 * through open() and close().
 */
#pragma once

#include "table.rows.model.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// A read-only look at the local database: its tables, and the rows of the
// chosen one, read through the database worker.
class DatabaseViewer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its screen")
    Q_PROPERTY(QStringList tables READ tables CONSTANT)
    Q_PROPERTY(QString table READ table NOTIFY tableChanged)
    Q_PROPERTY(QStringList columns READ columns NOTIFY tableChanged)
    Q_PROPERTY(TableRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString error READ error NOTIFY tableChanged)

public:
    explicit DatabaseViewer(QObject *parent = nullptr);

    QStringList tables() const;
    QString table() const { return m_table; }
    QStringList columns() const { return m_columns; }
    TableRowsModel *rows() { return &m_rows; }
    QString error() const { return m_error; }

    Q_INVOKABLE void open(const QString &table);
    Q_INVOKABLE void close();

Q_SIGNALS:
    void tableChanged();

private:
    // Takes its argument by value because a coroutine outlives the call: a reference could dangle
    // after the first suspension.
    QCoro::Task<> load(QString table);

    QString m_table;
    QStringList m_columns;
    // Held by value, so the pointer from rows() stays the same for the viewer's whole life, as its
    // CONSTANT property promises.
    TableRowsModel m_rows;
    QString m_error;
};
