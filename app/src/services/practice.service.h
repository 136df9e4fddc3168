#pragma once

#include "globals/service.registry.h"
#include "graded.practice.h"
#include "http/practice.with.item.with.tags.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <optional>

// The signed-in user's practice list, local first: the server's list is asked
// for only when the local store holds no items, and then once per run.
class PracticeService : public QObject, public Registered<PracticeService>
{
    Q_OBJECT

public:
    explicit PracticeService(QObject *parent = nullptr);

    QCoro::Task<QList<PracticeWithItemWithTags>> getAll();
    // Stores the item with a fresh schedule; with notifyServer the server is
    // told and the item leaves the browse lists (neither awaited).
    QCoro::Task<> add(ItemWithTags itemWithTags, bool notifyServer);
    // Creates the item on the server and adds what came back, with its
    // passage resolved; none when the server created nothing.
    QCoro::Task<std::optional<ItemWithTags>> create(ItemWithTags itemWithTags);
    // Sends the edited item, stores what came back (passage resolved) and
    // keeps the entry's schedule. None when the server did not store it: then
    // nothing changes here either, so local and server copies never differ.
    QCoro::Task<std::optional<ItemWithTags>> update(ItemWithTags itemWithTags);
    // The local rows must be deleted first; throws for an item not on the list.
    void remove(qint64 itemId);
    bool contains(qint64 itemId) const { return m_practices.contains(itemId); }
    std::optional<PracticeWithItemWithTags> getItem(qint64 itemId) const;

    // One graded practice: the SuperMemo-2 step on the local row, the entry's
    // schedule refreshed, and the new row handed to the server (not awaited)
    // so it survives the rebuild of the local store at the next start.
    QCoro::Task<GradedPractice> updatePractice(qint64 itemId, qint64 grade);
    // Takes a graded practice back: the earlier schedule returns, the journal
    // row goes, and the server is told to do the same (not awaited).
    QCoro::Task<> undoPractice(GradedPractice graded);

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

private:
    QCoro::Task<QList<PracticeWithItemWithTags>> loadAll();
    QCoro::Task<QList<PracticeWithItemWithTags>> _getPracticeItemsFromRemote();
    QCoro::Task<PracticeWithItemWithTags> _resolveAndStorePracticeWithItemWithTags(PracticeWithItemWithTags p);
    QCoro::Task<PracticeWithItemWithTags> fromLocal(Item item);
    QCoro::Task<PracticeWithItemWithTags> fromRemote(PracticeWithItemWithTags p);
    void store(const PracticeWithItemWithTags &entry);
    QList<PracticeWithItemWithTags> values() const;
    void setSchedule(const Practice &practice);
    // A different user may sign in next in this run: nothing of this one stays.
    QCoro::Task<> forgetUser();

    QList<qint64> m_order;
    QHash<qint64, PracticeWithItemWithTags> m_practices;
    bool m_loadedFromRemote = false;
    bool m_loading = false; // a getAll is filling the list
};
