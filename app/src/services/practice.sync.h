#pragma once

#include "http/practice.with.item.with.tags.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

class OutboxService;
class PracticeList;
class RetryLoop;

// Keeps the practice list in step with the server, local first: the server's
// list is asked for only when the local store holds no items, and then once
// per run unless it failed. When the server cannot be reached the list is the
// snapshot of the last load, and the load is tried again on the retry loop
// the outbox follows. The server's answers to delivered changes become the
// entries' schedules, with what still waits on top.
class PracticeSync : public QObject
{
    Q_OBJECT

public:
    PracticeSync(PracticeList &list, OutboxService *outbox, QObject *parent = nullptr);

    QCoro::Task<QList<PracticeWithItemWithTags>> getAll();
    // Loads the list from the server again (after the outbox), replacing
    // this one only when it loaded.
    QCoro::Task<> reload();
    // Returns once no load is filling the list.
    QCoro::Task<> settled();

    bool loadFailed() const { return m_loadFailed; }
    std::optional<QDateTime> offlineSince() const { return m_offlineSince; }
    // Counts the users signed in this run: work begun for one who left is dropped.
    quint64 generation() const { return m_generation; }

    // Not awaited: the entry as the server last gave it (none: removed) goes
    // into the snapshot, so the next offline start shows it with what waits
    // on top. A failure is logged.
    QCoro::Task<> keepInSnapshot(qint64 itemId) { return keepInSnapshot(QList<qint64>{itemId}); }
    // The same for several entries, in one transaction.
    QCoro::Task<> keepInSnapshot(QList<qint64> itemIds);

Q_SIGNALS:
    // A getAll has finished filling the list; calls made meanwhile go on.
    void loaded();
    void loadStateChanged();
    // The list was replaced or emptied: listeners rebuild.
    void listReplaced();
    // The server's schedule for an entry, with what waits on top, is shown now.
    void scheduleAdopted(qint64 itemId);

private:
    QCoro::Task<QList<PracticeWithItemWithTags>> loadAll();
    QCoro::Task<QList<PracticeWithItemWithTags>> _getPracticeItemsFromRemote();
    // The server's list, replacing the local one and the snapshot; none when
    // it could not be loaded.
    QCoro::Task<std::optional<QList<PracticeWithItemWithTags>>> fetchFromServer();
    QCoro::Task<QList<PracticeWithItemWithTags>> fromSnapshot();
    QCoro::Task<QList<PracticeWithItemWithTags>> resolveAll(QList<PracticeWithItemWithTags> entries);
    void setLoadState(bool failed, std::optional<QDateTime> offlineSince);
    void adoptServerSchedule(const QString &answer);
    QList<PracticeWithItemWithTags> serve(QList<PracticeWithItemWithTags> entries);
    bool signedOut() const { return !m_userId && m_generation > 0; }
    bool stale(quint64 generation) const { return generation != m_generation; }
    // A different user may sign in next in this run: nothing of this one stays.
    QCoro::Task<> forgetUser();

    PracticeList &m_list;
    QPointer<OutboxService> m_outbox;
    QPointer<RetryLoop> m_retries;
    quint64 m_generation = 0;
    std::optional<qint64> m_userId;
    bool m_loadedFromRemote = false;
    bool m_loading = false; // a load is filling the list
    bool m_loadFailed = false;
    std::optional<QDateTime> m_offlineSince;
};
