#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QStringList>
#include <optional>

class UserStore;

// The last journal of practices that loaded whole, one JSON text per row,
// oldest first, with the time it was taken. Replaced whole in one transaction.
struct JournalSnapshotData
{
    QDateTime taken;
    QStringList rows;
};

class JournalSnapshot
{
public:
    explicit JournalSnapshot(UserStore &state) : m_state(state) {}

    QCoro::Task<> replace(QDateTime taken, QStringList rows);
    // None before the first whole journal loaded.
    QCoro::Task<std::optional<JournalSnapshotData>> load();

private:
    UserStore &m_state;
};
