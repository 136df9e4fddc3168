#include "practice.service.h"

#include "db/database.h"
#include "db/items.dao.h"
#include "db/itemtags.dao.h"
#include "db/practice.list.dao.h"
#include "db/practices.dao.h"
#include "db/sql.connection.h"
#include "db/tags.dao.h"
#include "globals/dev.global.h"
#include "http/http.item.h"
#include "http/http.client.h"
#include "http/http.practice.h"
#include "http/json.decode.h"
#include "kept.recordings.h"
#include "list.snapshot.h"
#include "outbox.service.h"
#include "scripture/scripture.helper.h"
#include "services/authenticated.service.h"
#include "schedule.fold.h"
#include "waiting.replay.h"

#include <QUuid>

#include <QCoroSignal>
#include <QPointer>

#include <stdexcept>

namespace {

// Not awaited: the entry in memory already holds the schedule. A failure is logged.
QCoro::Task<> storeSchedule(Practice practice)
{
    try {
        QCoro::Task<> update = db().run([practice](SqlConnection &c) {
            c.exec(QStringLiteral("UPDATE practices SET grade = ?, interval = ?, repetition = ?, ease = ?,"
                                  " last_change = ? WHERE item_id = ?"),
                   {practice.schedule().grade, practice.schedule().interval, practice.schedule().repetition,
                    practice.schedule().ease, practice.schedule().lastChange, practice.itemId()});
        });
        co_await std::move(update);
    } catch (const std::exception &error) {
        d(QStringLiteral("the server's schedule was not stored: ") + QString::fromUtf8(error.what()));
    }
}

QList<PracticeListRow> rowsOf(const QList<PracticeWithItemWithTags> &list)
{
    QList<PracticeListRow> rows;
    rows.reserve(list.size());
    for (const PracticeWithItemWithTags &entry : list)
        rows.append(entry.row());
    return rows;
}

// Not awaited: the list is shown from memory while its rows are written, and
// every later statement queues behind them on the database worker.
QCoro::Task<> cacheList(QList<PracticeListRow> rows)
{
    try {
        QCoro::Task<> store = db().practiceListDao().store(std::move(rows));
        co_await std::move(store);
    } catch (const std::exception &error) {
        d(QStringLiteral("the practice list was not cached: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace

PracticeService::PracticeService(QObject *parent, OutboxService *outbox)
    : QObject(parent)
    , m_outbox(outbox ? outbox : (gi.isRegistered<OutboxService>() ? &OutboxService::g() : nullptr))
{
    if (gi.isRegistered<AuthenticatedService>()) {
        const auto follow = [this] {
            const auto &user = AuthenticatedService::g().user();
            const std::optional<qint64> id = user ? std::optional(user->id) : std::nullopt;
            if (id == m_userId)
                return;
            const bool hadUser = m_userId.has_value();
            m_userId = id;
            if (hadUser)
                forgetUser();
        };
        connect(&AuthenticatedService::g(), &AuthenticatedService::userChanged, this, follow);
        follow();
    }
    m_retryLoad.setSingleShot(true);
    connect(&m_retryLoad, &QTimer::timeout, this, &PracticeService::reload);
    // The server answers again: the list that failed is loaded now.
    connect(&httpClient(), &HttpClient::requestSucceeded, this, [this] {
        if (m_loadFailed && !m_loading)
            reload();
    });
    if (m_outbox) {
        // A store that opens late (it was locked) brings its snapshot and waiting changes.
        connect(m_outbox, &OutboxService::opened, this, [this] {
            if (m_loadFailed && !m_loading && m_outbox->state())
                reload();
        });
        connect(m_outbox, &OutboxService::delivered, this, [this](const OutboxEntry &entry, const QString &answer) {
            if (entry.kind != ChangeKind::remove)
                adoptServerSchedule(answer);
        });
    }
}

QCoro::Task<> PracticeService::submit(ChangeKind kind, qint64 itemId, QString body)
{
    if (m_outbox)
        co_await m_outbox->enqueue(kind, itemId, std::move(body));
    else
        OutboxService::sendUnkept(kind, itemId, std::move(body));
}

QList<PracticeWithItemWithTags> PracticeService::served(QList<PracticeWithItemWithTags> list)
{
    for (const PracticeWithItemWithTags &entry : std::as_const(list))
        m_served.insert(entry.itemWithTags.item.id(), entry.practice);
    if (m_outbox)
        ListSnapshot::applyPending(list, m_outbox->waitingNow());
    return list;
}

QCoro::Task<> PracticeService::keepInSnapshot(qint64 itemId)
{
    const std::shared_ptr<UserStore> state = m_outbox ? m_outbox->heldState() : nullptr;
    if (!state)
        co_return;
    std::optional<PracticeWithItemWithTags> entry = getItem(itemId);
    if (entry && m_served.contains(itemId))
        entry->practice = m_served.value(itemId);
    try {
        if (entry)
            co_await ListSnapshot::put(*state, *entry);
        else
            co_await ListSnapshot::drop(*state, itemId);
    } catch (const std::exception &error) {
        d(QStringLiteral("the snapshot was not updated: ") + QString::fromUtf8(error.what()));
    }
}

bool PracticeService::signedOut() const
{
    return !m_userId && m_generation > 0;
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
    const quint64 generation = m_generation;
    QList<PracticeWithItemWithTags> list;
    std::exception_ptr failure;
    try {
        list = co_await loadAll();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive || stale(generation))
        co_return QList<PracticeWithItemWithTags>();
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
    const QList<PracticeListRow> rows = co_await db().practiceListDao().getAll();
    if (rows.isEmpty())
        co_return co_await _getPracticeItemsFromRemote();
    QList<PracticeWithItemWithTags> entries;
    entries.reserve(rows.size());
    for (const PracticeListRow &row : rows)
        entries.append(PracticeWithItemWithTags::fromRow(row));
    co_return co_await resolveAll(std::move(entries));
}

QCoro::Task<QList<PracticeWithItemWithTags>> PracticeService::resolveAll(QList<PracticeWithItemWithTags> entries)
{
    const QPointer<PracticeService> alive(this);
    const quint64 generation = m_generation;
    QList<ItemWithTags> items;
    items.reserve(entries.size());
    for (const PracticeWithItemWithTags &entry : entries)
        items.append(entry.itemWithTags);
    items = co_await ScriptureHelper::resolveAll(std::move(items));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        entries[i].itemWithTags = items[i];
        if (alive && !stale(generation))
            store(entries[i]);
    }
    co_return entries;
}

QCoro::Task<QList<PracticeWithItemWithTags>> PracticeService::_getPracticeItemsFromRemote()
{
    // After a failure the list is loaded again by reload(), not by every caller.
    if (m_loadedFromRemote || m_loadFailed || signedOut())
        co_return QList<PracticeWithItemWithTags>();
    const QPointer<PracticeService> alive(this);
    std::optional<QList<PracticeWithItemWithTags>> list = co_await fetchFromServer();
    if (!alive)
        co_return QList<PracticeWithItemWithTags>();
    if (list)
        co_return *list;
    co_return co_await fromSnapshot();
}

QCoro::Task<std::optional<QList<PracticeWithItemWithTags>>> PracticeService::fetchFromServer()
{
    const QPointer<PracticeService> alive(this);
    const quint64 generation = m_generation;
    // Changes made before go first, so the list that comes back holds them.
    if (m_outbox)
        co_await m_outbox->sendNow();
    std::optional<QList<PracticeWithItemWithTags>> remote = co_await HttpPractice::load();
    if (!alive || stale(generation))
        co_return std::nullopt;
    if (!remote) {
        ++m_failedLoads;
        m_retryLoad.start(OutboxService::retryDelay(m_failedLoads - 1));
        setLoadState(true, m_offlineSince);
        co_return std::nullopt;
    }
    m_failedLoads = 0;
    m_retryLoad.stop();
    UserStore *state = m_outbox ? m_outbox->state() : nullptr;
    if (state) {
        try {
            // A passage's text never changes for its version and reference.
            if (const auto previous = co_await ListSnapshot::read(*state))
                co_await ListSnapshot::seedPassageCache(previous->list);
        } catch (const std::exception &error) {
            d(QStringLiteral("snapshot unreadable: ") + QString::fromUtf8(error.what()));
        }
        if (!alive || stale(generation))
            co_return std::nullopt;
    }
    m_practices.clear();
    m_order.clear();
    m_served.clear();
    *remote = served(std::move(*remote));
    QCoro::Task<> replace = db().practiceListDao().replaceAll(rowsOf(*remote));
    co_await std::move(replace);
    if (!alive || stale(generation))
        co_return std::nullopt;
    m_loadedFromRemote = true;
    QList<PracticeWithItemWithTags> list = co_await resolveAll(*remote);
    if (!alive || stale(generation))
        co_return std::nullopt;
    setLoadState(false, std::nullopt);
    if (state && m_outbox && state == m_outbox->state()) {
        // The snapshot keeps the server's schedules; what waits goes on top when it is read.
        QList<PracticeWithItemWithTags> kept = list;
        for (PracticeWithItemWithTags &entry : kept)
            entry.practice = m_served.value(entry.itemWithTags.item.id(), entry.practice);
        try {
            co_await ListSnapshot::replace(*state, kept);
        } catch (const std::exception &error) {
            d(QStringLiteral("snapshot not kept: ") + QString::fromUtf8(error.what()));
        }
    }
    co_return list;
}

QCoro::Task<QList<PracticeWithItemWithTags>> PracticeService::fromSnapshot()
{
    const QPointer<PracticeService> alive(this);
    const quint64 generation = m_generation;
    std::optional<ListSnapshot::Taken> snapshot;
    try {
        if (UserStore *state = m_outbox ? m_outbox->state() : nullptr)
            snapshot = co_await ListSnapshot::read(*state);
    } catch (const std::exception &error) {
        d(QStringLiteral("snapshot unreadable: ") + QString::fromUtf8(error.what()));
    }
    if (!alive || !snapshot || stale(generation))
        co_return QList<PracticeWithItemWithTags>();
    snapshot->list = served(std::move(snapshot->list));
    for (const PracticeWithItemWithTags &entry : std::as_const(snapshot->list))
        store(entry);
    cacheList(rowsOf(snapshot->list));
    setLoadState(true, snapshot->taken);
    co_return values();
}

QCoro::Task<> PracticeService::reload()
{
    if (m_loading || signedOut())
        co_return;
    m_loading = true;
    const QPointer<PracticeService> alive(this);
    const quint64 generation = m_generation;
    std::optional<QList<PracticeWithItemWithTags>> list;
    try {
        list = co_await fetchFromServer();
    } catch (const std::exception &error) {
        d(QStringLiteral("reloading the practice list failed: ") + QString::fromUtf8(error.what()));
    }
    if (!alive || stale(generation))
        co_return;
    m_loading = false;
    Q_EMIT loaded();
    if (list)
        Q_EMIT changed();
}

void PracticeService::setLoadState(bool failed, std::optional<QDateTime> offlineSince)
{
    if (m_loadFailed == failed && m_offlineSince == offlineSince)
        return;
    m_loadFailed = failed;
    m_offlineSince = offlineSince;
    Q_EMIT loadStateChanged();
}

void PracticeService::adoptServerSchedule(const QString &answer)
{
    Practice stored;
    try {
        stored = Practice::fromJson(decodeJsonObject(answer));
    } catch (const std::exception &error) {
        d(QStringLiteral("the server's schedule is unreadable: ") + QString::fromUtf8(error.what()));
        return;
    }
    const qint64 itemId = stored.itemId();
    const auto it = m_practices.find(itemId);
    if (it == m_practices.end())
        return;
    QList<PracticeWithItemWithTags> entry{*it};
    entry.first().practice = Practice(0, itemId, stored.schedule());
    entry = served(std::move(entry));
    if (entry.isEmpty() || entry.first().practice.schedule() == it->practice.schedule())
        return;
    storeSchedule(entry.first().practice);
    setSchedule(entry.first().practice);
}

QCoro::Task<> PracticeService::add(ItemWithTags itemWithTags, bool notifyServer)
{
    // A load in flight replaces the local rows with the server's list: the
    // new entry goes in after it, or it would be wiped half-stored.
    if (m_loading)
        co_await qCoro(this, &PracticeService::loaded);
    const qint64 id = itemWithTags.item.id();
    const QPointer<PracticeService> alive(this);
    co_await itemWithTags.saveToDatabase();
    co_await db().practicesDao().create(Practices::getNew(id));
    const Practice practice = co_await db().practicesDao().get(id);
    // Kept for the server before it shows here; not kept, it is not added.
    if (notifyServer) {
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
    store({practice, itemWithTags});
    m_served.insert(id, practice);
    if (notifyServer)
        Q_EMIT addedToPractice(itemWithTags);
    keepInSnapshot(id);
    Q_EMIT changed();
}

QCoro::Task<std::optional<ItemWithTags>> PracticeService::create(ItemWithTags itemWithTags)
{
    const std::optional<ItemWithTags> created = co_await HttpItem::create(std::move(itemWithTags));
    if (!created)
        co_return std::nullopt;
    // The server holds the item now: a local failure from here on must not
    // read as a failed create (a second one would duplicate it). The next
    // load brings what could not be stored.
    try {
        // The list shows and practises the passage's text, not the version code.
        const ItemWithTags resolved = co_await ScriptureHelper::resolveContent(*created);
        co_await add(resolved, false);
        co_return resolved;
    } catch (const std::exception &error) {
        d(QStringLiteral("the created item was not stored here: ") + QString::fromUtf8(error.what()));
    }
    co_return created;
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
    keepInSnapshot(id);
    Q_EMIT changed();
    co_return stored;
}

QCoro::Task<std::optional<ItemWithTags>> PracticeService::copy(ItemWithTags edited)
{
    const qint64 originalId = edited.item.id();
    const auto original = m_practices.constFind(originalId);
    if (original == m_practices.cend())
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
    const Practice practice = co_await db().practicesDao().get(copyId);
    const qsizetype at = alive ? m_order.indexOf(originalId) : -1;
    if (at < 0)
        co_return stored; // the user signed out meanwhile
    const Practice shown = m_practices.value(originalId).practice;
    m_practices.remove(originalId);
    m_practices.insert(copyId, {Practice(0, copyId, shown.schedule()), stored});
    m_served.insert(copyId, Practice(0, copyId, m_served.take(originalId).schedule()));
    m_order.replace(at, copyId);
    keepInSnapshot(originalId);
    keepInSnapshot(copyId);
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
    if (!m_practices.contains(itemId))
        throw std::runtime_error("the item is not on the practice list");
    const QPointer<PracticeService> alive(this);
    co_await submit(ChangeKind::remove, itemId, QString());
    if (!alive)
        co_return;
    const auto it = m_practices.constFind(itemId);
    if (it == m_practices.cend())
        co_return;
    const ItemWithTags itemWithTags = it->itemWithTags;
    // The cached rows go first: a list left empty is read again from the cache.
    co_await db().itemsDao().remove(itemId);
    if (!alive || !m_practices.contains(itemId))
        co_return;
    Q_EMIT removedFromPractice(itemWithTags);
    m_practices.remove(itemId);
    m_served.remove(itemId);
    m_order.removeOne(itemId);
    keepInSnapshot(itemId);
    Q_EMIT changed();
    try {
        co_await KeptRecordings::forget(itemId);
    } catch (const std::exception &error) {
        d(QStringLiteral("the recording was not deleted: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<GradedPractice> PracticeService::updatePractice(qint64 itemId, qint64 grade)
{
    const auto it = m_practices.constFind(itemId);
    if (it == m_practices.cend())
        throw std::runtime_error("the item is not on the practice list");
    const QPointer<PracticeService> alive(this);
    const GradeEvent event{QUuid::createUuid().toString(QUuid::WithoutBraces), itemId, grade,
                           QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)};
    GradedPractice graded;
    graded.eventId = event.id;
    graded.before = it->practice;
    // As the local store holds it: without the user's id.
    graded.after = Practice(0, itemId, superMemo2(graded.before.schedule(), grade, event.at));
    try {
        co_await submit(ChangeKind::grade, itemId, WaitingReplay::gradeBody(event));
    } catch (const std::exception &error) {
        throw std::runtime_error(std::string("the grade was not saved: ") + error.what());
    }
    try {
        graded.changeId = co_await db().practicesDao().updatePractice(itemId, grade, event.at);
    } catch (const std::exception &error) {
        d(QStringLiteral("the grade is kept but not in this run's cache: ") + QString::fromUtf8(error.what()));
    }
    if (alive)
        setSchedule(graded.after);
    co_return graded;
}

QCoro::Task<> PracticeService::undoPractice(GradedPractice graded)
{
    const QPointer<PracticeService> alive(this);
    // Sent after the grade it takes back, so the server always sees both in order.
    try {
        co_await submit(ChangeKind::undo, graded.itemId(), WaitingReplay::undoBody(graded.eventId, graded.before.schedule()));
    } catch (const std::exception &error) {
        throw std::runtime_error(std::string("the grade was not taken back: ") + error.what());
    }
    try {
        co_await db().practicesDao().restore(graded.before, graded.changeId);
    } catch (const std::exception &error) {
        d(QStringLiteral("the undo is kept but not in this run's cache: ") + QString::fromUtf8(error.what()));
    }
    if (alive)
        setSchedule(graded.before);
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
    ++m_generation;
    // A load for the user who left ends unheard; the next user's starts anew.
    if (m_loading) {
        m_loading = false;
        Q_EMIT loaded();
    }
    m_practices.clear();
    m_served.clear();
    m_order.clear();
    m_loadedFromRemote = false;
    m_retryLoad.stop();
    m_failedLoads = 0;
    setLoadState(false, std::nullopt);
    Q_EMIT changed();
    try {
        QCoro::Task<> clear = db().practiceListDao().clear();
        co_await std::move(clear);
    } catch (const std::exception &error) {
        d(QStringLiteral("could not clear the signed-out user's items: ") + QString::fromUtf8(error.what()));
    }
}
