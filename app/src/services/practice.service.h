#pragma once

#include "db/outbox.h"
#include "globals/service.registry.h"
#include "grade.event.h"
#include "graded.practice.h"
#include "practice.list.h"
#include "practice.sync.h"
#include "http/practice.with.item.with.tags.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

class OutboxService;

// The signed-in user's practice list and the changes made to it here. Each
// change is committed to the outbox before it shows, and reaches the server
// through it; loading the list and keeping it in step with the server is
// PracticeSync's.
class PracticeService : public QObject, public Registered<PracticeService>
{
    Q_OBJECT

public:
    // Changes go through `outbox` (the registered one when none is given).
    explicit PracticeService(QObject *parent = nullptr, OutboxService *outbox = nullptr);

    QCoro::Task<QList<PracticeWithItemWithTags>> getAll() { return m_sync.getAll(); }
    // Stores the item with a fresh schedule; with notifyServer the change is
    // committed to the outbox and the item leaves the browse lists.
    QCoro::Task<> add(ItemWithTags itemWithTags, bool notifyServer);
    // Creates the item on the server and adds what came back, with its
    // passage resolved; none when the server created nothing. Once the
    // server created it, the item comes back even when storing it here failed.
    QCoro::Task<std::optional<ItemWithTags>> create(ItemWithTags itemWithTags);
    // Creates up to HttpItem::maxCreateMany items in one request; the server
    // uses the library's own item for a passage it holds in that version and
    // puts every one on the list. Those not on the list here yet join it with
    // a fresh schedule and their passage resolved, in one transaction; each
    // leaves the browse lists. The stored items in the order sent (resolved
    // where they could be); none when the server created nothing. A refusal
    // throws RequestRefused with nothing stored anywhere.
    QCoro::Task<std::optional<QList<ItemWithTags>>> createMany(QList<ItemWithTags> items);
    // Sends the edited item, stores what came back (passage resolved) and
    // keeps the entry's schedule. None when the server did not store it: then
    // nothing changes here either, so local and server copies never differ.
    QCoro::Task<std::optional<ItemWithTags>> update(ItemWithTags itemWithTags);
    // Sends another's item, edited, for the user's own copy. The copy takes
    // the original's place on the list with its schedule, journal and
    // recordings; the original goes back to the library. None when the
    // server stored nothing: then nothing changes here either.
    QCoro::Task<std::optional<ItemWithTags>> copy(ItemWithTags edited);
    // Throws for an item not on the list. The change is committed to the
    // outbox, and the cached rows are deleted, before the entry goes.
    QCoro::Task<> remove(qint64 itemId);
    bool contains(qint64 itemId) const { return m_list.contains(itemId); }
    std::optional<PracticeWithItemWithTags> getItem(qint64 itemId) const { return m_list.get(itemId); }

    // One graded practice: the grade event is committed to the outbox first;
    // only then does the entry take the SuperMemo-2 step (and the local row
    // with it). Throws, with nothing changed, when it could not be committed.
    // The event carries what the mode saw of memory.
    QCoro::Task<GradedPractice> updatePractice(qint64 itemId, qint64 grade, PracticeOutcome outcome = {});
    // Takes a graded practice back the same way: the undo is committed behind
    // the grade, then the earlier schedule returns and the journal row goes.
    QCoro::Task<> undoPractice(GradedPractice graded);

    // Loads the list from the server again (after the outbox), replacing
    // this one only when it loaded.
    QCoro::Task<> reload() { return m_sync.reload(); }
    // The last load from the server failed.
    bool loadFailed() const { return m_sync.loadFailed(); }
    // When the list shown is the snapshot: the time it was taken.
    std::optional<QDateTime> offlineSince() const { return m_sync.offlineSince(); }

Q_SIGNALS:
    // Listeners rebuild from getAll().
    void changed();
    // An entry's schedule changed (graded or taken back): the list reorders.
    void scheduleChanged(qint64 itemId);
    // The browse lists leave out practised items: these keep them in step.
    void addedToPractice(const ItemWithTags &itemWithTags);
    void removedFromPractice(const ItemWithTags &itemWithTags);
    // A getAll has finished filling the list; calls made meanwhile go on.
    void loaded();
    void loadStateChanged();

private:
    void setSchedule(const Practice &practice);
    // Items the server has put on the list, stored here as new entries.
    QCoro::Task<> addStored(QList<ItemWithTags> items);
    // Through the outbox; without one, sent at once and not kept.
    QCoro::Task<> submit(ChangeKind kind, qint64 itemId, QString body);

    QPointer<OutboxService> m_outbox;
    PracticeList m_list;
    PracticeSync m_sync;
};
