#pragma once

#include "database.address.h"

#include <QStringList>

class QSqlError;

// Everything SQLite and PostgreSQL spell differently, so the stores and the
// schema are written once. Both take ON CONFLICT and RETURNING alike.
class SqlDialect
{
public:
    explicit SqlDialect(DatabaseAddress::Engine engine);

    bool isPostgresql() const { return m_postgresql; }

    // The QtSql driver's name.
    QString driver() const;

    // A schema statement with its type words filled in: {id} an integer key
    // that numbers new rows, {serial} one that also never reuses the number
    // of a deleted row, {int} a 64-bit integer, {real} a double, {blob} bytes.
    QString schema(const QString &statement) const;

    // Statements that open a transaction holding the database's one write
    // lock: writers queue, even across instances, and each sees what the
    // one before it committed.
    QStringList beginWrite() const;

    // Where the schema version is kept. prepareVersion runs first, inside
    // the write lock; readVersion answers 0 for a new database.
    QStringList prepareVersion() const;
    QString readVersion() const;
    QString writeVersion(int version) const;

    // The connection is gone (server stopped or restarted, network cut):
    // the request fails with 503 and the next one connects again.
    bool connectionLost(const QSqlError &error) const;

    // A PostgreSQL failure without SQLSTATE: libpq's when the socket just
    // closed, or Qt's own; only asking the server tells them apart.
    bool withoutState(const QSqlError &error) const;

    // Another writer held the lock past the time-out.
    bool busy(const QSqlError &error) const;

private:
    bool m_postgresql;
};
