#include "kept.recordings.h"

#include "db/database.h"
#include "db/recordings.dao.h"
#include "db/recordings.index.h"
#include "outbox.service.h"

#include <QFile>

namespace {

UserState *userState()
{
    return gi.isRegistered<OutboxService>() ? OutboxService::g().state() : nullptr;
}

} // namespace

namespace KeptRecordings {

QCoro::Task<> keep(qint64 itemId, QString path)
{
    UserState *state = userState();
    if (!state) {
        co_await db().recordingsDao().upsert(itemId, path);
        co_return;
    }
    if (const std::optional<QString> replaced = co_await RecordingsIndex(*state).put(itemId, path))
        QFile::remove(*replaced);
}

QCoro::Task<std::optional<QString>> find(qint64 itemId)
{
    UserState *state = userState();
    if (!state) {
        const std::optional<Recording> recording = co_await db().recordingsDao().getByItemId(itemId);
        co_return recording ? std::optional(recording->filePath()) : std::nullopt;
    }
    const std::optional<QString> path = co_await RecordingsIndex(*state).get(itemId);
    co_return path && QFile::exists(*path) ? path : std::nullopt;
}

QCoro::Task<> forget(qint64 itemId)
{
    UserState *state = userState();
    if (!state)
        co_return;
    if (const std::optional<QString> path = co_await RecordingsIndex(*state).remove(itemId))
        QFile::remove(*path);
}

} // namespace KeptRecordings
