#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>
#include <optional>

class UserState;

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
    explicit Snapshot(UserState &state) : m_state(state) {}

    QCoro::Task<> replace(QDateTime taken, QList<std::pair<qint64, QString>> entries);
    // None before the first successful load.
    QCoro::Task<std::optional<SnapshotData>> load();
    // The item ids on the snapshot's list.
    QCoro::Task<QList<qint64>> itemIds();

private:
    UserState &m_state;
};
