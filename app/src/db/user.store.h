#pragma once

#include "database.h"

#include <QCoroTask>
#include <QString>
#include <memory>

// The app's one durable store: the signed-in user's own state, kept across
// runs and crashes and owned by no service. Its tables are the outbox of
// waiting changes, the snapshots of the last list and journal that loaded
// and the recordings index, in "state-<user id>.sqlite" in the data folder. Its statements run
// on a worker of their own; every statement is durable once it returns (WAL,
// synchronous FULL). An unreadable file is moved aside and a fresh one begun.
class UserStore
{
public:
    UserStore(qint64 userId, QString filePath);

    // Opens (creating or migrating) the file; never rebuilds a readable one.
    QCoro::Task<> open();

    qint64 userId() const { return m_userId; }
    QString filePath() const { return m_filePath; }
    Database &database() { return *m_database; }

    // The user's state file in the data folder.
    static QString filePathFor(qint64 userId);
    // Deletes the file with its journal; the state must be closed.
    static void remove(const QString &filePath);

private:
    void setAside(const QString &problem);

    qint64 m_userId;
    QString m_filePath;
    std::unique_ptr<Database> m_database;
};
