#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>
#include <optional>

class UserStore;

// The last list that loaded, as one JSON text per entry in list order, with
// the time it was taken. Replaced whole in one transaction.
struct SnapshotData
{
    QDateTime taken;
    QStringList entries;
};

class Snapshot
{
public:
    explicit Snapshot(UserStore &state) : m_state(state) {}

    QCoro::Task<> replace(QDateTime taken, QList<std::pair<qint64, QString>> entries);
    // Entries changed here since the list loaded, in one transaction: each
    // replaced in place, or added at the end. Nothing before the first
    // successful load; the time it was taken stays.
    QCoro::Task<> put(QList<std::pair<qint64, QString>> entries);
    QCoro::Task<> remove(qint64 itemId);
    // None before the first successful load.
    QCoro::Task<std::optional<SnapshotData>> load();
    // The item ids on the snapshot's list.
    QCoro::Task<QList<qint64>> itemIds();

private:
    UserStore &m_state;
};
