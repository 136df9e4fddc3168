#include "practice.service.h"

#include "db/database.h"
#include "db/items.dao.h"
#include "db/itemtags.dao.h"
#include "db/practices.dao.h"
#include "db/tags.dao.h"
#include "globals/dev.global.h"
#include "http/http.item.h"
#include "http/http.practice.h"
#include "scripture/scripture.helper.h"
#include "services/authenticated.service.h"
#include "when.all.h"

#include <QCoroSignal>
#include <QPointer>

#include <stdexcept>

PracticeService::PracticeService(QObject *parent)
    : QObject(parent)
{
    if (gi.isRegistered<AuthenticatedService>()) {
        connect(&AuthenticatedService::g(), &AuthenticatedService::userChanged, this, [this] {
            if (!AuthenticatedService::g().isAuthenticated())
                forgetUser();
        });
    }
}

QList<PracticeWithItemWithTags> PracticeService::values() const
{
    QList<PracticeWithItemWithTags> list;
    list.reserve(m_order.size());
    for (qint64 id : m_order)
        list.append(m_practices.value(id));
    return list;
}

void PracticeService::store(const PracticeWithItemWithTags &entry)
{
    const qint64 id = entry.itemWithTags.item.id();
    if (!m_practices.contains(id))
        m_order.append(id);
    m_practices.insert(id, entry);
}

std::optional<PracticeWithItemWithTags> PracticeService::getItem(qint64 itemId) const
{
    const auto it = m_practices.constFind(itemId);
    return it == m_practices.cend() ? std::nullopt : std::optional(*it);
}

QCoro::Task<QList<PracticeWithItemWithTags>> PracticeService::getAll()
{
    // The Practice tab is rebuilt whenever it is selected, so a call can come
    // while another is still filling the list: it waits for that one and then
    // reads the list, instead of reading it half-filled or storing the same
    // rows a second time.
    if (m_loading) {
        co_await qCoro(this, &PracticeService::loaded);
        co_return values();
    }
    m_loading = true;
    // Replaced while loading (tests swap services): its state is gone.
    const QPointer<PracticeService> alive(this);
    QList<PracticeWithItemWithTags> list;
    std::exception_ptr failure;
    try {
        list = co_await loadAll();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return list;
    m_loading = false;
    Q_EMIT loaded();
    if (failure)
        std::rethrow_exception(failure);
    co_return list;
}

QCoro::Task<QList<PracticeWithItemWithTags>> PracticeService::loadAll()
{
    if (!m_practices.isEmpty())
        co_return values();
    const QList<Item> items = co_await db().itemsDao().getAll();
    if (items.isEmpty())
        co_return co_await _getPracticeItemsFromRemote();
    std::vector<QCoro::Task<PracticeWithItemWithTags>> work;
    for (const Item &item : items)
        work.push_back(fromLocal(item));
    co_return co_await whenAll(std::move(work));
}

QCoro::Task<PracticeWithItemWithTags> PracticeService::fromLocal(Item item)
{
    const QList<ItemTag> links = co_await db().itemTagsDao().getTagsForItem(item.id());
    QList<qint64> tagIds;
    for (const ItemTag &link : links)
        tagIds.append(link.tagId());
    const QList<Tag> tags = co_await db().tagsDao().getTagsByIds(tagIds);
    const Practice practice = co_await db().practicesDao().get(item.id());
    // Named, not a braced temporary: GCC 12 destroys a temporary that is
    // built inside a co_await expression twice.
    PracticeWithItemWithTags entry{practice, ItemWithTags{item, tags, {}, {}}};
    co_return co_await _resolveAndStorePracticeWithItemWithTags(std::move(entry));
}

QCoro::Task<QList<PracticeWithItemWithTags>> PracticeService::_getPracticeItemsFromRemote()
{
    if (m_loadedFromRemote)
        co_return QList<PracticeWithItemWithTags>();
    const QPointer<PracticeService> alive(this);
    const QList<PracticeWithItemWithTags> remote = co_await HttpPractice::get();
    if (!alive)
        co_return QList<PracticeWithItemWithTags>();
    m_loadedFromRemote = true;
    if (remote.isEmpty())
        co_return QList<PracticeWithItemWithTags>();
    std::vector<QCoro::Task<PracticeWithItemWithTags>> work;
    for (const PracticeWithItemWithTags &p : remote)
        work.push_back(fromRemote(p));
    co_return co_await whenAll(std::move(work));
}

QCoro::Task<PracticeWithItemWithTags> PracticeService::fromRemote(PracticeWithItemWithTags p)
{
    co_await p.saveToDatabase();
    co_return co_await _resolveAndStorePracticeWithItemWithTags(std::move(p));
}

QCoro::Task<PracticeWithItemWithTags>
PracticeService::_resolveAndStorePracticeWithItemWithTags(PracticeWithItemWithTags p)
{
    const QPointer<PracticeService> alive(this);
    ItemWithTags resolved = co_await ScriptureHelper::resolveContent(p.itemWithTags);
    PracticeWithItemWithTags entry{p.practice, std::move(resolved)};
    if (alive)
        store(entry);
    co_return entry;
}

QCoro::Task<> PracticeService::add(ItemWithTags itemWithTags, bool notifyServer)
{
    const qint64 id = itemWithTags.item.id();
    co_await itemWithTags.saveToDatabase();
    co_await db().practicesDao().create(Practices::getNew(id));
    const Practice practice = co_await db().practicesDao().get(id);
    store({practice, itemWithTags});
    if (notifyServer) {
        HttpPractice::create(id);
        Q_EMIT addedToPractice(itemWithTags);
    }
    Q_EMIT changed();
}

QCoro::Task<std::optional<ItemWithTags>> PracticeService::create(ItemWithTags itemWithTags)
{
    const std::optional<ItemWithTags> created = co_await HttpItem::create(std::move(itemWithTags));
    if (!created)
        co_return std::nullopt;
    // The list shows and practises the passage's text, not the version code.
    const ItemWithTags resolved = co_await ScriptureHelper::resolveContent(*created);
    co_await add(resolved, false);
    co_return resolved;
}

QCoro::Task<std::optional<ItemWithTags>> PracticeService::update(ItemWithTags itemWithTags)
{
    const std::optional<ItemWithTags> answer = co_await HttpItem::update(std::move(itemWithTags));
    if (!answer)
        co_return std::nullopt;
    // The server's record carries no passage; the cache makes this cheap.
    const ItemWithTags stored = co_await ScriptureHelper::resolveContent(*answer);
    const qint64 id = stored.item.id();
    co_await db().itemsDao().replace(stored.item);
    for (const Tag &tag : stored.tags)
        co_await db().tagsDao().createIfNotExists(tag);
    co_await db().itemTagsDao().replaceAllForItem(id, stored.tags);
    const auto it = m_practices.find(id);
    if (it == m_practices.end())
        throw std::runtime_error("the item is not on the practice list");
    it->itemWithTags = stored;
    Q_EMIT changed();
    co_return stored;
}

void PracticeService::remove(qint64 itemId)
{
    const auto it = m_practices.constFind(itemId);
    if (it == m_practices.cend())
        throw std::runtime_error("the item is not on the practice list");
    const ItemWithTags itemWithTags = it->itemWithTags;
    Q_EMIT removedFromPractice(itemWithTags);
    m_practices.remove(itemId);
    m_order.removeOne(itemId);
    HttpPractice::del(itemId);
    Q_EMIT changed();
}

QCoro::Task<GradedPractice> PracticeService::updatePractice(qint64 itemId, qint64 grade)
{
    const QPointer<PracticeService> alive(this);
    GradedPractice graded;
    graded.before = co_await db().practicesDao().get(itemId);
    graded.changeId = co_await db().practicesDao().updatePractice(itemId, grade);
    graded.after = co_await db().practicesDao().get(itemId);
    if (alive)
        setSchedule(graded.after);
    HttpPractice::update(graded.after);
    co_return graded;
}

QCoro::Task<> PracticeService::undoPractice(GradedPractice graded)
{
    const QPointer<PracticeService> alive(this);
    co_await db().practicesDao().restore(graded.before, graded.changeId);
    if (alive)
        setSchedule(graded.before);
    HttpPractice::undo(graded.after);
}

void PracticeService::setSchedule(const Practice &practice)
{
    const auto it = m_practices.find(practice.itemId());
    if (it == m_practices.end())
        return;
    it->practice = practice;
    Q_EMIT scheduleChanged(practice.itemId());
}

QCoro::Task<> PracticeService::forgetUser()
{
    m_practices.clear();
    m_order.clear();
    m_loadedFromRemote = false;
    Q_EMIT changed();
    try {
        const QList<Item> items = co_await db().itemsDao().getAll();
        for (const Item &item : items)
            co_await db().itemsDao().remove(item.id());
    } catch (const std::exception &error) {
        d(QStringLiteral("could not clear the signed-out user's items: ") + QString::fromUtf8(error.what()));
    }
}
