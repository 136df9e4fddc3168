/*
 * Carries the user's changes to the practice list into the local database, the list in memory and
 * the snapshot, and tells listeners through signals. Adding, removing, grading and undoing go
 * through submit, while create, createMany, update and copy ask the server directly and store its
 * answer. m_list is shared with m_sync, which fills it on a load, so a method that adds entries
 * first waits for a running load. A sign-out or the end of the service can fall within a co_await,
 * which is why methods test a QPointer or look in m_list again before they touch members.
 */
#include "practice.service.h"

#include "db/database.h"
#include "db/practice.list.dao.h"
#include "db/items.dao.h"
#include "db/itemtags.dao.h"
#include "db/practices.dao.h"
#include "db/sql.connection.h"
#include "db/tags.dao.h"
#include "globals/dev.global.h"
#include "http/http.item.h"
#include "kept.recordings.h"
#include "outbox.service.h"
#include "scripture/scripture.helper.h"
#include "schedule.fold.h"
#include "user.settings.h"
#include "waiting.replay.h"

#include <QSet>
#include <QUuid>

#include <stdexcept>

// m_sync keeps a reference to m_list, so m_list must stay declared before it. With no outbox given
// and none registered, m_outbox is null and submit sends changes without keeping them.
PracticeService::PracticeService(QObject *parent, OutboxService *outbox)
    : QObject(parent)
    , m_outbox(outbox ? outbox : (gi.isRegistered<OutboxService>() ? &OutboxService::g() : nullptr))
    , m_sync(m_list, m_outbox, this)
{
    connect(&m_sync, &PracticeSync::loaded, this, &PracticeService::loaded);
    connect(&m_sync, &PracticeSync::loadStateChanged, this, &PracticeService::loadStateChanged);
    // A replaced list makes listeners rebuild, while an adopted schedule below concerns one entry
    // and so goes out as scheduleChanged.
    connect(&m_sync, &PracticeSync::listReplaced, this, &PracticeService::changed);
    connect(&m_sync, &PracticeSync::scheduleAdopted, this, &PracticeService::scheduleChanged);
}

// An exception from enqueue passes through to the caller, which is how add, remove and the grading
// methods learn that the change was not kept. Without an outbox the send is not awaited, so the
// caller goes on before any answer.
QCoro::Task<> PracticeService::submit(ChangeKind kind, qint64 itemId, QString body)
{
    if (m_outbox)
        co_await m_outbox->enqueue(kind, itemId, std::move(body));
    else
        OutboxService::sendUnkept(kind, itemId, std::move(body));
}

QCoro::Task<> PracticeService::add(ItemWithTags itemWithTags, bool notifyServer)
{
    // A load in flight replaces the local rows with the server's list: the
    // new entry goes in after it, or it would be wiped half-stored.
    co_await m_sync.settled();
    const qint64 id = itemWithTags.item.id();
    const QPointer<PracticeService> alive(this);
    co_await itemWithTags.saveToDatabase();
    // The new row is read back, so the entry shown carries the schedule as the database holds it.
    co_await db().practicesDao().create(Practices::getNew(id));
    const Practice practice = co_await db().practicesDao().get(id);
    // Kept for the server before it shows here; not kept, it is not added.
    if (notifyServer) {
        // C++ allows no co_await inside a catch block, so the exception is carried out of it and
        // the stored item is taken back afterwards.
        std::exception_ptr failure;
        try {
            co_await submit(ChangeKind::add, id, QString::number(id));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            co_await db().itemsDao().remove(id);
            std::rethrow_exception(failure);
        }
    }
    if (!alive)
        co_return;
    // The fresh schedule is recorded as the server's too, so the snapshot has one to keep until a
    // load or a delivered change brings the server's own.
    m_list.put({practice, itemWithTags});
    m_list.putServed(practice);
    if (notifyServer)
        Q_EMIT addedToPractice(itemWithTags);
    // Must follow m_list.put, because keepInSnapshot drops an id it does not find on the list. It
    // is not awaited; it logs its own failures.
    m_sync.keepInSnapshot(id);
    Q_EMIT changed();
}

QCoro::Task<std::optional<ItemWithTags>> PracticeService::create(ItemWithTags itemWithTags)
{
    // Outside the try block on purpose: an exception here means the create itself failed, and the
    // caller must see it.
    const std::optional<ItemWithTags> created = co_await HttpItem::create(std::move(itemWithTags));
    if (!created)
        co_return std::nullopt;
    // The server holds the item now: a local failure from here on must not
    // read as a failed create (a second one would duplicate it). The next
    // load brings what could not be stored.
    try {
        // The list shows and practises the passage's text, not the version code.
        const ItemWithTags resolved = co_await ScriptureHelper::resolveContent(*created);
        // With false nothing is queued, since the server already has the item, and addedToPractice
        // is not emitted.
        co_await add(resolved, false);
        co_return resolved;
    } catch (const std::exception &error) {
        d(QStringLiteral("the created item was not stored here: ") + QString::fromUtf8(error.what()));
    }
    co_return created;
}

QCoro::Task<std::optional<QList<ItemWithTags>>> PracticeService::createMany(QList<ItemWithTags> items)
{
    const std::optional<QList<ItemWithTags>> created = co_await HttpItem::createMany(std::move(items));
    if (!created)
        co_return std::nullopt;
    // As in create: once the server holds them, a local failure is only logged.
    try {
        const QList<ItemWithTags> resolved = co_await ScriptureHelper::resolveAll(*created);
        // Awaited before returning, so a caller that gets the resolved items finds them on the
        // list unless a sign-out came between.
        co_await addStored(resolved);
        co_return resolved;
    } catch (const std::exception &error) {
        d(QStringLiteral("the created items were not stored here: ") + QString::fromUtf8(error.what()));
    }
    co_return created;
}

QCoro::Task<> PracticeService::addStored(QList<ItemWithTags> items)
{
    // As in add, a load that is still running would replace the rows stored below.
    co_await m_sync.settled();
    const QPointer<PracticeService> alive(this);
    if (!alive)
        co_return;
    QList<PracticeWithItemWithTags> entries;
    QList<PracticeListRow> rows;
    QSet<qint64> ids;
    for (const ItemWithTags &item : std::as_const(items)) {
        const qint64 id = item.item.id();
        // Skips items already listed and repeats within the batch: with 7 on the list, the ids 5,
        // 7, 5 give one new entry, for 5.
        if (m_list.contains(id) || ids.contains(id))
            continue;
        ids.insert(id);
        entries.append({Practices::getNew(id), item});
        rows.append(entries.last().row());
    }
    if (entries.isEmpty())
        co_return;
    // The rows are stored before m_list changes, so when this throws no item of the batch shows.
    co_await db().practiceListDao().store(std::move(rows));
    if (!alive)
        co_return;
    QList<qint64> added;
    for (const PracticeWithItemWithTags &entry : std::as_const(entries)) {
        const qint64 id = entry.itemWithTags.item.id();
        if (m_list.contains(id))
            continue; // a load brought it meanwhile
        m_list.put(entry);
        m_list.putServed(entry.practice);
        added.append(id);
        Q_EMIT addedToPractice(entry.itemWithTags);
    }
    // The snapshot is written once for the whole batch, with the ids put here; those a load
    // brought meanwhile are left to that load.
    m_sync.keepInSnapshot(added);
    Q_EMIT changed();
}

QCoro::Task<std::optional<ItemWithTags>> PracticeService::update(ItemWithTags itemWithTags)
{
    // The server goes first: without an answer the method returns before any local row is touched.
    const std::optional<ItemWithTags> answer = co_await HttpItem::update(std::move(itemWithTags));
    if (!answer)
        co_return std::nullopt;
    // The server's record carries no passage; the cache makes this cheap.
    const ItemWithTags stored = co_await ScriptureHelper::resolveContent(*answer);
    const qint64 id = stored.item.id();
    // The tags get their rows before the item's links are replaced, so no link is written to a tag
    // that has none.
    co_await db().itemsDao().replace(stored.item);
    for (const Tag &tag : stored.tags)
        co_await db().tagsDao().createIfNotExists(tag);
    co_await db().itemTagsDao().replaceAllForItem(id, stored.tags);
    if (!m_list.contains(id))
        throw std::runtime_error("the item is not on the practice list");
    m_list.setItem(stored);
    m_sync.keepInSnapshot(id);
    Q_EMIT changed();
    co_return stored;
}

QCoro::Task<std::optional<ItemWithTags>> PracticeService::copy(ItemWithTags edited)
{
    const qint64 originalId = edited.item.id();
    // Read before the first co_await, because the original's item is needed for
    // removedFromPractice after the copy has taken its place.
    const std::optional<PracticeWithItemWithTags> original = m_list.get(originalId);
    if (!original)
        throw std::runtime_error("the item is not on the practice list");
    const ItemWithTags originalItem = original->itemWithTags;
    const QPointer<PracticeService> alive(this);
    // Waiting grades of the original reach it first: the server moves its
    // schedule and journal to the copy, where they belong.
    if (m_outbox)
        co_await m_outbox->sendNow();
    const std::optional<ItemWithTags> answer = co_await HttpItem::copy(std::move(edited));
    if (!answer)
        co_return std::nullopt;
    const qint64 copyId = answer->item.id();
    // Grades that could not be sent before follow the entry to the copy.
    if (m_outbox)
        co_await m_outbox->repoint(originalId, copyId);
    const ItemWithTags stored = co_await ScriptureHelper::resolveContent(*answer);
    // The copy is stored before the rows below are pointed at its id, and the original is deleted
    // only after they have moved.
    co_await stored.saveToDatabase();
    // The user's own rows follow the entry to the copy.
    const auto moveRows = [originalId, copyId](SqlConnection &connection) {
        for (const QString &table : {QStringLiteral("practices"), QStringLiteral("practice_changes"),
                                     QStringLiteral("recordings")})
            connection.exec(QStringLiteral("UPDATE %1 SET item_id = ? WHERE item_id = ?").arg(table),
                            {copyId, originalId});
    };
    co_await db().run(moveRows);
    co_await db().itemsDao().remove(originalId);
    // The database work above is finished even after a sign-out; the list, the snapshot and the
    // signals are then left alone.
    if (!alive || !m_list.contains(originalId))
        co_return stored; // the user signed out meanwhile
    m_list.replaceWithCopy(originalId, stored);
    // The original is no longer on the list, so this call drops it from the snapshot, and the next
    // one puts the copy in.
    m_sync.keepInSnapshot(originalId);
    m_sync.keepInSnapshot(copyId);
    try {
        co_await KeptRecordings::move(originalId, copyId);
    } catch (const std::exception &error) {
        d(QStringLiteral("the recording did not follow the copy: ") + QString::fromUtf8(error.what()));
    }
    if (!alive)
        co_return stored;
    Q_EMIT removedFromPractice(originalItem);
    Q_EMIT addedToPractice(stored);
    Q_EMIT changed();
    co_return stored;
}

QCoro::Task<> PracticeService::remove(qint64 itemId)
{
    if (!m_list.contains(itemId))
        throw std::runtime_error("the item is not on the practice list");
    const QPointer<PracticeService> alive(this);
    // When the change cannot be committed this throws, and the entry and its rows stay as they
    // were.
    co_await submit(ChangeKind::remove, itemId, QString());
    if (!alive)
        co_return;
    // Looked up again, since a load or a sign-out during the commit may have taken the entry away.
    const std::optional<PracticeWithItemWithTags> entry = m_list.get(itemId);
    if (!entry)
        co_return;
    const ItemWithTags itemWithTags = entry->itemWithTags;
    // The cached rows go first: a list left empty is read again from the cache.
    co_await db().itemsDao().remove(itemId);
    if (!alive || !m_list.contains(itemId))
        co_return;
    Q_EMIT removedFromPractice(itemWithTags);
    m_list.remove(itemId);
    // Comes after m_list.remove: the missing entry is what makes keepInSnapshot drop it.
    m_sync.keepInSnapshot(itemId);
    Q_EMIT changed();
    // The recording goes last, and a failure is only logged, because the removal is already
    // committed.
    try {
        co_await KeptRecordings::forget(itemId);
    } catch (const std::exception &error) {
        d(QStringLiteral("the recording was not deleted: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<GradedPractice> PracticeService::updatePractice(qint64 itemId, qint64 grade, PracticeOutcome outcome)
{
    const std::optional<PracticeWithItemWithTags> entry = m_list.get(itemId);
    if (!entry)
        throw std::runtime_error("the item is not on the practice list");
    const QPointer<PracticeService> alive(this);
    // The event's id is also kept in the result, so undoPractice can name the grade it takes back.
    // The time is in UTC with milliseconds.
    GradeEvent event{QUuid::createUuid().toString(QUuid::WithoutBraces), itemId, grade,
                     QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)};
    event.recall = outcome.recall;
    event.detail = outcome.detail;
    GradedPractice graded;
    graded.eventId = event.id;
    graded.before = entry->practice;
    const FoldStep step = FoldStep::of(event);
    // The step from the event and the current choice feed both nextSchedule and the database
    // update, so the entry shown and the stored row follow the same rule.
    const ScheduleChoice choice = UserSettings::current();
    // As the local store holds it: without the user's id.
    graded.after = Practice(0, itemId, nextSchedule(graded.before.schedule(), step, choice));
    try {
        co_await submit(ChangeKind::grade, itemId, WaitingReplay::gradeBody(event));
    } catch (const std::exception &error) {
        throw std::runtime_error(std::string("the grade was not saved: ") + error.what());
    }
    // The grade is already committed, so a database failure must not read as a lost grade; the new
    // schedule still shows.
    try {
        graded.changeId = co_await db().practicesDao().updatePractice(itemId, step, choice);
    } catch (const std::exception &error) {
        d(QStringLiteral("the grade is kept but not in this run's cache: ") + QString::fromUtf8(error.what()));
    }
    // The snapshot is not written here: it keeps the server's schedules, and waiting grades go on
    // top when it is read.
    if (alive)
        setSchedule(graded.after);
    co_return graded;
}

QCoro::Task<> PracticeService::undoPractice(GradedPractice graded)
{
    const QPointer<PracticeService> alive(this);
    // Sent after the grade it takes back, so the server always sees both in order.
    try {
        // The body carries the grade's event id and the schedule from before it, so the server is
        // told which grade to cancel and where to return.
        co_await submit(ChangeKind::undo, graded.itemId(), WaitingReplay::undoBody(graded.eventId, graded.before.schedule()));
    } catch (const std::exception &error) {
        throw std::runtime_error(std::string("the grade was not taken back: ") + error.what());
    }
    try {
        // changeId names the journal row that updatePractice wrote for this grade.
        co_await db().practicesDao().restore(graded.before, graded.changeId);
    } catch (const std::exception &error) {
        d(QStringLiteral("the undo is kept but not in this run's cache: ") + QString::fromUtf8(error.what()));
    }
    if (alive)
        setSchedule(graded.before);
}

// An item that left the list while its grade was being committed is passed over without a signal.
void PracticeService::setSchedule(const Practice &practice)
{
    if (m_list.setSchedule(practice))
        Q_EMIT scheduleChanged(practice.itemId());
}
