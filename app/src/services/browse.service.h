#pragma once

#include "globals/service.registry.h"
#include "http/item.with.tags.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class PracticeService;

// The shared items of each tag, without the user's practised ones, kept in
// memory and asked for again only after a minute.
class BrowseService : public QObject, public Registered<BrowseService>
{
    Q_OBJECT

public:
    static constexpr qint64 maxAgeMicroseconds = 60'000'000;
    // Local time in microseconds; tests inject their own.
    using Clock = std::function<qint64()>;

    // Follows `practice` (the registered one when none is given): items added
    // to practice leave the lists, removed ones come back.
    explicit BrowseService(PracticeService *practice = nullptr, QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }

    // Fails when a record is not an item; the fetch time stays recorded.
    QCoro::Task<QList<ItemWithTags>> getAllByTagId(qint64 tagId);
    // Files the item under each of its tags.
    void add(const ItemWithTags &itemWithTags);
    // Silent: the caller moves on to the practice screen.
    void remove(qint64 itemId);
    // Screens reread their tag, from the server only when the minute is over.
    void notify() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    bool isPractised(qint64 itemId) const;
    void file(qint64 tagId, qint64 itemId);
    QList<ItemWithTags> fromMemory(qint64 tagId) const;

    QPointer<PracticeService> m_practice;
    Clock m_clock;
    QHash<qint64, qint64> _fetchedAt;
    QHash<qint64, ItemWithTags> _items;
    QHash<qint64, QList<qint64>> _itemIdsByTag; // insertion order, no repeats
};
