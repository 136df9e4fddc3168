/*
 * Serves a tag's items from memory for a minute after a fetch and from the server after that.
 * _items holds each item once by id and _itemIdsByTag lists ids per tag, so one item can stand
 * under several tags. Signals of the practice service keep both in step: an item added to practice
 * is taken out, a removed one is filed again.
 */
#include "browse.service.h"

#include "http/http.item.h"
#include "practice.service.h"

#include <QDateTime>
#include <stdexcept>

BrowseService::BrowseService(PracticeService *practice, QObject *parent)
    : QObject(parent)
    , m_practice(practice ? practice : (gi.isRegistered<PracticeService>() ? &PracticeService::g() : nullptr))
    , m_clock([] { return QDateTime::currentMSecsSinceEpoch() * 1000; })
{
    // Without a practice service nothing is followed and isPractised() answers false, so no item
    // is filtered out.
    if (m_practice) {
        connect(m_practice, &PracticeService::addedToPractice, this,
                [this](const ItemWithTags &itemWithTags) { remove(itemWithTags.item.id()); });
        connect(m_practice, &PracticeService::removedFromPractice, this, &BrowseService::add);
    }
}

QCoro::Task<QList<ItemWithTags>> BrowseService::getAllByTagId(qint64 tagId)
{
    const qint64 now = m_clock();
    const auto fetched = _fetchedAt.constFind(tagId);
    // An age of exactly 60,000,000 microseconds still counts as fresh; one more asks the server.
    if (fetched != _fetchedAt.cend() && now - *fetched <= maxAgeMicroseconds)
        co_return fromMemory(tagId);

    // Recorded first, so a second call during this request is served from memory.
    _fetchedAt.insert(tagId, now);
    const QPointer<BrowseService> self(this);
    const std::optional<QList<QJsonObject>> records = co_await HttpItem::getItemsWithTagsJsonByTagId(tagId);
    // Only a test outlives its services; the app keeps them to the end.
    if (!self)
        co_return QList<ItemWithTags>();
    if (!records) {
        // Not a tag without items: the next call asks the server again.
        _fetchedAt.remove(tagId);
        throw std::runtime_error("the tag's items could not be loaded");
    }
    QList<ItemWithTags> result;
    for (const QJsonObject &record : *records) {
        ItemWithTags itemWithTags = ItemWithTags::fromJson(record);
        const qint64 id = itemWithTags.item.id();
        if (isPractised(id))
            continue;
        _items.insert(id, itemWithTags);
        file(tagId, id);
        result.append(std::move(itemWithTags));
    }
    co_return result;
}

void BrowseService::add(const ItemWithTags &itemWithTags)
{
    // _fetchedAt is left alone, so a tag never fetched still goes to the server although an item
    // is filed under it here.
    const qint64 id = itemWithTags.item.id();
    _items.insert(id, itemWithTags);
    for (const Tag &tag : itemWithTags.tags)
        file(tag.id(), id);
    Q_EMIT changed();
}

void BrowseService::remove(qint64 itemId)
{
    _items.remove(itemId);
    for (auto &ids : _itemIdsByTag)
        ids.removeOne(itemId);
}

bool BrowseService::isPractised(qint64 itemId) const
{
    return m_practice && m_practice->contains(itemId);
}

void BrowseService::file(qint64 tagId, qint64 itemId)
{
    QList<qint64> &ids = _itemIdsByTag[tagId];
    if (!ids.contains(itemId))
        ids.append(itemId);
}

QList<ItemWithTags> BrowseService::fromMemory(qint64 tagId) const
{
    QList<ItemWithTags> items;
    // An unknown tag gives an empty list, and an id without a stored item is passed over.
    for (qint64 id : _itemIdsByTag.value(tagId)) {
        const auto it = _items.constFind(id);
        if (it != _items.cend())
            items.append(*it);
    }
    return items;
}
