#include "kept.recordings.h"

#include "db/database.h"
#include "db/recordings.dao.h"
#include "db/recordings.index.h"
#include "outbox.service.h"

#include <QFile>
#include <memory>

namespace {

// The signed-in user's state once it is open (just after sign-in it may
// still be opening), held open across the caller's awaits; none when there
// is no user or it could not be opened.
QCoro::Task<std::shared_ptr<UserStore>> userState()
{
    if (!gi.isRegistered<OutboxService>())
        co_return std::shared_ptr<UserStore>();
    OutboxService &outbox = OutboxService::g();
    co_await outbox.ready();
    co_return outbox.heldState();
}

} // namespace

namespace KeptRecordings {

QCoro::Task<> keep(qint64 itemId, QString path)
{
    const std::shared_ptr<UserStore> state = co_await userState();
    if (!state) {
        co_await db().recordingsDao().upsert(itemId, path);
        co_return;
    }
    if (const std::optional<QString> replaced = co_await RecordingsIndex(*state).put(itemId, path))
        QFile::remove(*replaced);
}

QCoro::Task<std::optional<QString>> find(qint64 itemId)
{
    const std::shared_ptr<UserStore> state = co_await userState();
    if (!state) {
        const std::optional<Recording> recording = co_await db().recordingsDao().getByItemId(itemId);
        co_return recording ? std::optional(recording->filePath()) : std::nullopt;
    }
    const std::optional<QString> path = co_await RecordingsIndex(*state).get(itemId);
    co_return path && QFile::exists(*path) ? path : std::nullopt;
}

QCoro::Task<> forget(qint64 itemId)
{
    const std::shared_ptr<UserStore> state = co_await userState();
    if (!state)
        co_return;
    if (const std::optional<QString> path = co_await RecordingsIndex(*state).remove(itemId))
        QFile::remove(*path);
}

QCoro::Task<QList<Recording>> all()
{
    const std::shared_ptr<UserStore> state = co_await userState();
    // Not a co_await inside ?: GCC 12 frees the awaited result too early there.
    if (!state)
        co_return QList<Recording>();
    co_return co_await RecordingsIndex(*state).all();
}

QCoro::Task<> move(qint64 fromItemId, qint64 toItemId)
{
    const std::shared_ptr<UserStore> state = co_await userState();
    if (!state)
        co_return; // this run's store moves its own rows with the practice
    if (const std::optional<QString> path = co_await RecordingsIndex(*state).remove(fromItemId))
        co_await RecordingsIndex(*state).put(toItemId, *path);
}

QCoro::Task<> adopt(QList<std::pair<qint64, QString>> recordings)
{
    const std::shared_ptr<UserStore> state = co_await userState();
    if (!state)
        co_return;
    RecordingsIndex index(*state);
    for (const auto &[itemId, path] : std::as_const(recordings)) {
        if (!QFile::exists(path))
            continue;
        const std::optional<QString> indexed = co_await index.get(itemId);
        if (!indexed)
            co_await index.put(itemId, path);
    }
}

} // namespace KeptRecordings
