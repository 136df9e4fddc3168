#pragma once

#include "db/outbox.h"
#include "globals/service.registry.h"
#include "graded.practice.h"
#include "http/practice.with.item.with.tags.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <optional>

class OutboxService;

// The signed-in user's practice list, local first: the server's list is asked
// for only when the local store holds no items, and then once per run unless
// it failed. Changes reach the server through the outbox. When the server
// cannot be reached the list is the snapshot of the last load, and the load
// is tried again in the background.
class PracticeService : public QObject, public Registered<PracticeService>
{
    Q_OBJECT

public:
    // Changes go through `outbox` (the registered one when none is given).
    explicit PracticeService(QObject *parent = nullptr, OutboxService *outbox = nullptr);

    QCoro::Task<QList<PracticeWithItemWithTags>> getAll();
    // Stores the item with a fresh schedule; with notifyServer the change is
    // committed to the outbox and the item leaves the browse lists.
    QCoro::Task<> add(ItemWithTags itemWithTags, bool notifyServer);
    // Creates the item on the server and adds what came back, with its
    // passage resolved; none when the server created nothing. Once the
    // server created it, the item comes back even when storing it here failed.
    QCoro::Task<std::optional<ItemWithTags>> create(ItemWithTags itemWithTags);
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
    bool contains(qint64 itemId) const { return m_practices.contains(itemId); }
    std::optional<PracticeWithItemWithTags> getItem(qint64 itemId) const;

    // One graded practice: the grade event is committed to the outbox first;
    // only then does the entry take the SuperMemo-2 step (and the local row
    // with it). Throws, with nothing changed, when it could not be committed.
    QCoro::Task<GradedPractice> updatePractice(qint64 itemId, qint64 grade);
    // Takes a graded practice back the same way: the undo is committed behind
    // the grade, then the earlier schedule returns and the journal row goes.
    QCoro::Task<> undoPractice(GradedPractice graded);

    // Loads the list from the server again (after the outbox), replacing
    // this one only when it loaded.
    QCoro::Task<> reload();
    // The last load from the server failed.
    bool loadFailed() const { return m_loadFailed; }
    // When the list shown is the snapshot: the time it was taken.
    std::optional<QDateTime> offlineSince() const { return m_offlineSince; }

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
    QCoro::Task<QList<PracticeWithItemWithTags>> loadAll();
    QCoro::Task<QList<PracticeWithItemWithTags>> _getPracticeItemsFromRemote();
    // The server's list, replacing the local one and the snapshot; none when
    // it could not be loaded.
    QCoro::Task<std::optional<QList<PracticeWithItemWithTags>>> fetchFromServer();
    QCoro::Task<QList<PracticeWithItemWithTags>> fromSnapshot();
    void setLoadState(bool failed, std::optional<QDateTime> offlineSince);
    // The server's schedule for an item after it took a change, with what
    // still waits shown on top.
    void adoptServerSchedule(const QString &answer);
    // The entries as the server last gave them, with the waiting changes on top.
    QList<PracticeWithItemWithTags> served(QList<PracticeWithItemWithTags> list);
    // The user signed out and nobody else in: nothing to load.
    bool signedOut() const;
    // A load that began before the user changed is not theirs.
    bool stale(quint64 generation) const { return generation != m_generation; }
    QCoro::Task<QList<PracticeWithItemWithTags>> resolveAll(QList<PracticeWithItemWithTags> entries);
    void store(const PracticeWithItemWithTags &entry);
    QList<PracticeWithItemWithTags> values() const;
    void setSchedule(const Practice &practice);
    // A different user may sign in next in this run: nothing of this one stays.
    QCoro::Task<> forgetUser();

    // Through the outbox; without one, sent at once and not kept.
    QCoro::Task<> submit(ChangeKind kind, qint64 itemId, QString body);
    // Not awaited: the entry as the server last gave it (none: removed) goes
    // into the snapshot, so the next offline start shows it with what waits
    // on top. A failure is logged.
    QCoro::Task<> keepInSnapshot(qint64 itemId);

    QPointer<OutboxService> m_outbox;
    QList<qint64> m_order;
    QHash<qint64, PracticeWithItemWithTags> m_practices;
    // Each entry's schedule as the server last gave it (or as added here).
    QHash<qint64, Practice> m_served;
    // Counts the users signed in this run, so answers for one who left are dropped.
    quint64 m_generation = 0;
    std::optional<qint64> m_userId;
    bool m_loadedFromRemote = false;
    bool m_loading = false; // a getAll is filling the list
    bool m_loadFailed = false;
    std::optional<QDateTime> m_offlineSince;
    int m_failedLoads = 0;
    QTimer m_retryLoad;
};
