#pragma once

#include "recordings.db.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class UserStore;

// Which file holds the user's recording of an item; the files lie in the data
// folder beside the state file.
class RecordingsIndex
{
public:
    explicit RecordingsIndex(UserStore &state) : m_state(state) {}

    QCoro::Task<std::optional<QString>> get(qint64 itemId);
    // The file that was replaced, if another.
    QCoro::Task<std::optional<QString>> put(qint64 itemId, QString path);
    // The file that was indexed, if any.
    QCoro::Task<std::optional<QString>> remove(qint64 itemId);
    QCoro::Task<QStringList> allPaths();
    // Every entry, by item.
    QCoro::Task<QList<Recording>> all();

private:
    UserStore &m_state;
};
