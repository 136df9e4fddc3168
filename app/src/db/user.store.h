#pragma once

#include "database.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The app's one durable store: the signed-in user's own state, kept across
// runs and crashes and owned by no service. Its tables are the outbox of
// waiting changes, the snapshots of the last list and journal that loaded
// and the recordings index, in "state-<user id>.sqlite" in the data folder. Its statements run
// on a worker of their own; every statement is durable once it returns (WAL,
// synchronous FULL). Only damage moves the file aside, with its "-wal" and
// "-shm"; nothing here deletes a "-wal".
class UserStore
{
public:
    // Gives a file a new name; false when it did not.
    using Rename = std::function<bool(const QString &from, const QString &to)>;

    // The file that was set aside, and the changes waiting in it when they
    // could be counted.
    struct SetAside
    {
        QString filePath;
        std::optional<int> waiting;
    };

    UserStore(qint64 userId, QString filePath, Rename rename = {});

    // Opens the file, creating or migrating it; never rebuilds a readable one.
    // A damaged file (failed check, not a database, another user's) is set
    // aside whole and a fresh one begun; a newer version's opens read-only.
    // Throws DatabaseUnavailableException (busy included) when it cannot be
    // opened now, having moved nothing: try again later. Throws
    // DatabaseDamagedException when a damaged file could not be set aside:
    // every file is left where it was.
    QCoro::Task<> open();
    // Opens an existing file of this version to read it alone, as a process
    // beside the app does: nothing is created, migrated, written or set
    // aside. Throws DatabaseBusyException when it stays locked past
    // `lockWait`, DatabaseUnavailableException for a missing file or one of
    // another version, DatabaseDamagedException for a damaged one.
    QCoro::Task<> openToRead(std::chrono::milliseconds lockWait);

    qint64 userId() const { return m_userId; }
    QString filePath() const { return m_filePath; }
    // Once open() has returned.
    Database &database() { return *m_database; }
    // Saved by a newer version: it is read, never written.
    bool readOnly() const { return m_readOnly; }
    // What the last open set aside.
    const std::optional<SetAside> &setAside() const { return m_setAside; }

    // The user's state file in the data folder.
    static QString filePathFor(qint64 userId);
    // Sign-out only: deletes the file with its journal; the state must be closed.
    static void remove(const QString &filePath);

private:
    QCoro::Task<> moveAside(QString problem);

    qint64 m_userId;
    QString m_filePath;
    Rename m_rename;
    std::unique_ptr<Database> m_database;
    bool m_readOnly = false;
    std::optional<SetAside> m_setAside;
};
