#pragma once

#include "db/recordings.db.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// The user's own recordings, indexed in their state file so they outlast
// the run; without a state file, in this run's store only.
namespace KeptRecordings {

// Indexes the finished recording; a file it replaces is deleted.
QCoro::Task<> keep(qint64 itemId, QString path);
// The item's recording, when its file is still there.
QCoro::Task<std::optional<QString>> find(qint64 itemId);
// Drops the item's recording and deletes its file.
QCoro::Task<> forget(qint64 itemId);
// The user's recordings as their state file indexes them (none without one).
QCoro::Task<QList<Recording>> all();
// The recording of one item becomes another's (the user's own copy of it).
QCoro::Task<> move(qint64 fromItemId, qint64 toItemId);
// Recordings an export named, as (item id here, file) pairs: a file still
// there is indexed for its item, unless the item has a recording already.
QCoro::Task<> adopt(QList<std::pair<qint64, QString>> recordings);

} // namespace KeptRecordings
