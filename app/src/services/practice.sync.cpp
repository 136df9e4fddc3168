/*
 * Loads the practice list into the m_list it is given and keeps it in step with the server. getAll
 * tries memory, then the database cache, then the server and at last the snapshot, while reload
 * goes straight to the server. m_loading admits one load at a time, and loaded() releases whoever
 * waits for it. m_generation rises when the user changes, so a load that began earlier finds
 * itself stale after a co_await and gives up its result. Delivered outbox entries bring the
 * server's schedules, which are adopted with the waiting changes on top.
 */
#include "practice.sync.h"

#include "db/database.h"
#include "db/practice.list.dao.h"
#include "db/sql.connection.h"
#include "globals/dev.global.h"
#include "helpers/signal.once.h"
#include "http/http.practice.h"
#include "http/json.decode.h"
#include "list.snapshot.h"
#include "outbox.service.h"
#include "practice.list.h"
#include "retry.loop.h"
#include "scripture/scripture.helper.h"
#include "services/authenticated.service.h"


namespace {

// Not awaited: the entry in memory already holds the schedule. A failure is logged.
QCoro::Task<> storeSchedule(Practice practice)
{
    try {
        // The lambda holds its own copy of the practice, since it runs on the database worker. It
        // updates the item's schedule and adds no journal row.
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
    // The rows were taken by value, so this coroutine still owns them after its caller has moved
    // on.
    try {
        QCoro::Task<> store = db().practiceListDao().store(std::move(rows));
        co_await std::move(store);
    } catch (const std::exception &error) {
        d(QStringLiteral("the practice list was not cached: ") + QString::fromUtf8(error.what()));
    }
}

} // namespace

// With an outbox its retry loop is shared, so loading and sending follow the same rhythm;
// otherwise this object makes a loop of its own.
PracticeSync::PracticeSync(PracticeList &list, OutboxService *outbox, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_outbox(outbox)
    , m_retries(outbox ? &outbox->retries() : new RetryLoop(this))
{
    if (gi.isRegistered<AuthenticatedService>()) {
        const auto follow = [this] {
            const auto &user = AuthenticatedService::g().user();
            const std::optional<qint64> id = user ? std::optional(user->id) : std::nullopt;
            // The signal can come for the same user, and then the list must stay.
            if (id == m_userId)
                return;
            // Only leaving a user clears the list: going from user 7 to none or to 9 does, going
            // from none to 9 does not.
            const bool hadUser = m_userId.has_value();
            m_userId = id;
            if (hadUser)
                forgetUser();
        };
        connect(&AuthenticatedService::g(), &AuthenticatedService::userChanged, this, follow);
        // Called once by hand, so m_userId starts with the user already signed in.
        follow();
    }
    // The shared loop can also come due for the outbox's sake, so a load starts only when the last
    // one failed and none is running.
    connect(m_retries, &RetryLoop::due, this, [this] {
        if (m_loadFailed && !m_loading)
            reload();
    });
    if (m_outbox) {
        // A store that opens late (it was locked) brings its snapshot and waiting changes.
        connect(m_outbox, &OutboxService::opened, this, [this] {
            if (m_loadFailed && !m_loading && m_outbox->state())
                reload();
        });
        // A removal leaves no schedule to adopt; the answers to the other kinds are read as the
        // item's practice.
        connect(m_outbox, &OutboxService::delivered, this, [this](const OutboxEntry &entry, const QString &answer) {
            if (entry.kind == ChangeKind::settings)
                reload(); // the server folded every schedule anew
            else if (entry.kind != ChangeKind::remove)
                adoptServerSchedule(answer);
        });
    }
}

// The entries must carry the server's schedules, because m_list remembers them as such before it
// steps the waiting changes on top.
QList<PracticeWithItemWithTags> PracticeSync::serve(QList<PracticeWithItemWithTags> entries)
{
    return m_list.serve(std::move(entries), m_outbox ? m_outbox->waitingNow() : QList<OutboxEntry>());
}

QCoro::Task<> PracticeSync::keepInSnapshot(QList<qint64> itemIds)
{
    // The shared pointer keeps the user's store alive through the writes below, even if the user
    // signs out meanwhile.
    const std::shared_ptr<UserStore> state = m_outbox ? m_outbox->heldState() : nullptr;
    if (!state)
        co_return;
    QList<PracticeWithItemWithTags> kept;
    QList<qint64> dropped;
    // The list decides what happens to an id: after 5 was replaced by its copy 9, 9 is put and 5
    // is dropped. Callers must therefore change m_list first. It is read before the first
    // co_await, so later changes do not mix in.
    for (const qint64 itemId : std::as_const(itemIds)) {
        if (const std::optional<PracticeWithItemWithTags> entry = m_list.asServed(itemId))
            kept.append(*entry);
        else
            dropped.append(itemId);
    }
    // Failures end here in the log, which lets callers leave the task unawaited.
    try {
        if (!kept.isEmpty())
            co_await ListSnapshot::put(*state, std::move(kept));
        for (const qint64 itemId : std::as_const(dropped))
            co_await ListSnapshot::drop(*state, itemId);
    } catch (const std::exception &error) {
        d(QStringLiteral("the snapshot was not updated: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> PracticeSync::settled()
{
    // loaded() also comes after a failed load or a sign-out, so a caller may rely on the load
    // being over, not on the list being filled.
    if (m_loading)
        co_await SignalOnce(this, &PracticeSync::loaded);
}

QCoro::Task<QList<PracticeWithItemWithTags>> PracticeSync::getAll()
{
    // The Practice tab is rebuilt whenever it is selected, so a call can come
    // while another is still filling the list: it waits for that one and then
    // reads the list, instead of reading it half-filled or storing the same
    // rows a second time.
    if (m_loading) {
        // A waiting call gets what the list holds afterwards; the exception of a failed load goes
        // to the call that started it.
        co_await SignalOnce(this, &PracticeSync::loaded);
        co_return m_list.values();
    }
    // Set before the first co_await, so a second call takes the waiting branch above.
    m_loading = true;
    // Replaced while loading (tests swap services): its state is gone.
    const QPointer<PracticeSync> alive(this);
    const quint64 generation = m_generation;
    QList<PracticeWithItemWithTags> list;
    std::exception_ptr failure;
    // The exception is held back until m_loading is reset and loaded() is out; thrown at once, it
    // would leave the waiting calls hanging.
    try {
        list = co_await loadAll();
    } catch (...) {
        failure = std::current_exception();
    }
    // forgetUser has already reset m_loading and emitted loaded(), and the flag may by now belong
    // to the next user's load.
    if (!alive || stale(generation))
        co_return QList<PracticeWithItemWithTags>();
    m_loading = false;
    Q_EMIT loaded();
    if (failure)
        std::rethrow_exception(failure);
    co_return list;
}

QCoro::Task<QList<PracticeWithItemWithTags>> PracticeSync::loadAll()
{
    if (!m_list.isEmpty())
        co_return m_list.values();
    const QList<PracticeListRow> rows = co_await db().practiceListDao().getAll();
    // An empty cache can mean that nothing was stored yet or that the user has no items, so the
    // server is asked.
    if (rows.isEmpty())
        co_return co_await _getPracticeItemsFromRemote();
    QList<PracticeWithItemWithTags> entries;
    entries.reserve(rows.size());
    for (const PracticeListRow &row : rows)
        entries.append(PracticeWithItemWithTags::fromRow(row));
    co_return co_await resolveAll(std::move(entries));
}

QCoro::Task<QList<PracticeWithItemWithTags>> PracticeSync::resolveAll(QList<PracticeWithItemWithTags> entries)
{
    const QPointer<PracticeSync> alive(this);
    const quint64 generation = m_generation;
    QList<ItemWithTags> items;
    items.reserve(entries.size());
    for (const PracticeWithItemWithTags &entry : entries)
        items.append(entry.itemWithTags);
    // Items and entries are matched by index below, so the order must not change on the way.
    items = co_await ScriptureHelper::resolveAll(std::move(items));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        entries[i].itemWithTags = items[i];
        // alive is tested first, because stale() needs the object. When the load is out of date
        // the entries are still returned, but the shared list is not touched.
        if (alive && !stale(generation))
            m_list.put(entries[i]);
    }
    co_return entries;
}

QCoro::Task<QList<PracticeWithItemWithTags>> PracticeSync::_getPracticeItemsFromRemote()
{
    // After a failure the list is loaded again by reload(), not by every caller.
    if (m_loadedFromRemote || m_loadFailed || signedOut())
        co_return QList<PracticeWithItemWithTags>();
    const QPointer<PracticeSync> alive(this);
    std::optional<QList<PracticeWithItemWithTags>> list = co_await fetchFromServer();
    if (!alive)
        co_return QList<PracticeWithItemWithTags>();
    if (list)
        co_return *list;
    co_return co_await fromSnapshot();
}

QCoro::Task<std::optional<QList<PracticeWithItemWithTags>>> PracticeSync::fetchFromServer()
{
    // An empty result stands for a failed load as well as for one overtaken by a sign-out; the
    // failed request alone starts the retries and sets the load state.
    const QPointer<PracticeSync> alive(this);
    const quint64 generation = m_generation;
    // Changes made before go first, so the list that comes back holds them.
    if (m_outbox)
        co_await m_outbox->sendNow();
    std::optional<QList<PracticeWithItemWithTags>> remote = co_await HttpPractice::load();
    if (!alive || stale(generation))
        co_return std::nullopt;
    // m_list is left as it is, and the snapshot time is passed on unchanged, so an offline list
    // keeps showing with its date.
    if (!remote) {
        m_retries->failed();
        setLoadState(true, m_offlineSince);
        co_return std::nullopt;
    }
    UserStore *state = m_outbox ? m_outbox->state() : nullptr;
    if (state) {
        // The previous snapshot is read before it is replaced below, and its passages fill the
        // cache that resolveAll uses. Failing to read it does not stop the load.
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
    // The old list goes only now that a new one has arrived. serve must come after clear, because
    // it records the server's schedules in the same m_list.
    m_list.clear();
    *remote = serve(std::move(*remote));
    QCoro::Task<> replace = db().practiceListDao().replaceAll(rowsOf(*remote));
    co_await std::move(replace);
    if (!alive || stale(generation))
        co_return std::nullopt;
    m_loadedFromRemote = true;
    // This is also what puts the entries into m_list.
    QList<PracticeWithItemWithTags> list = co_await resolveAll(*remote);
    if (!alive || stale(generation))
        co_return std::nullopt;
    setLoadState(false, std::nullopt);
    // The store may have been closed or changed during the awaits, so the pointer is compared
    // before it is used again.
    if (state && m_outbox && state == m_outbox->state()) {
        // The snapshot keeps the server's schedules; what waits goes on top when it is read.
        try {
            co_await ListSnapshot::replace(*state, m_list.asServed(list));
        } catch (const std::exception &error) {
            d(QStringLiteral("snapshot not kept: ") + QString::fromUtf8(error.what()));
        }
    }
    co_return list;
}

QCoro::Task<QList<PracticeWithItemWithTags>> PracticeSync::fromSnapshot()
{
    const QPointer<PracticeSync> alive(this);
    const quint64 generation = m_generation;
    std::optional<ListSnapshot::Taken> snapshot;
    try {
        // Without an open store there is no snapshot, and the caller gets an empty list.
        if (UserStore *state = m_outbox ? m_outbox->state() : nullptr)
            snapshot = co_await ListSnapshot::read(*state);
    } catch (const std::exception &error) {
        d(QStringLiteral("snapshot unreadable: ") + QString::fromUtf8(error.what()));
    }
    if (!alive || !snapshot || stale(generation))
        co_return QList<PracticeWithItemWithTags>();
    // Changes that waited when the snapshot was taken, or came after it, are stepped on top here.
    snapshot->list = serve(std::move(snapshot->list));
    for (const PracticeWithItemWithTags &entry : std::as_const(snapshot->list))
        m_list.put(entry);
    cacheList(rowsOf(snapshot->list));
    // The load still counts as failed, which keeps the retries asking for the server's list while
    // the snapshot shows.
    setLoadState(true, snapshot->taken);
    co_return m_list.values();
}

QCoro::Task<> PracticeSync::reload()
{
    // Unlike getAll, a second call does not wait for the running load; it returns at once.
    if (m_loading || signedOut())
        co_return;
    m_loading = true;
    const QPointer<PracticeSync> alive(this);
    const quint64 generation = m_generation;
    std::optional<QList<PracticeWithItemWithTags>> list;
    // Caught here because the signal handlers start reload without awaiting it, so nobody would
    // receive the exception.
    try {
        list = co_await fetchFromServer();
    } catch (const std::exception &error) {
        d(QStringLiteral("reloading the practice list failed: ") + QString::fromUtf8(error.what()));
    }
    if (!alive || stale(generation))
        co_return;
    m_loading = false;
    Q_EMIT loaded();
    // After a failure the list on show stays, so listeners have nothing to rebuild.
    if (list)
        Q_EMIT listReplaced();
}

void PracticeSync::setLoadState(bool failed, std::optional<QDateTime> offlineSince)
{
    // Repeated failed retries with the same snapshot time change nothing and emit nothing.
    if (m_loadFailed == failed && m_offlineSince == offlineSince)
        return;
    m_loadFailed = failed;
    m_offlineSince = offlineSince;
    Q_EMIT loadStateChanged();
}

void PracticeSync::adoptServerSchedule(const QString &answer)
{
    Practice stored;
    try {
        stored = Practice::fromJson(decodeJsonObject(answer));
    } catch (const std::exception &error) {
        d(QStringLiteral("the server's schedule is unreadable: ") + QString::fromUtf8(error.what()));
        return;
    }
    const qint64 itemId = stored.itemId();
    std::optional<PracticeWithItemWithTags> shown = m_list.get(itemId);
    if (!shown)
        return;
    PracticeWithItemWithTags entry = *shown;
    // The user id is 0, as in the entries that updatePractice makes.
    entry.practice = Practice(0, itemId, stored.schedule());
    // With two grades given offline, the answer to the first arrives while the second still waits.
    // serve steps the second on top again, so the entry does not jump back; if the result equals
    // what is shown, nothing is stored or signalled.
    const QList<PracticeWithItemWithTags> adopted = serve({entry});
    if (adopted.isEmpty() || adopted.first().practice.schedule() == shown->practice.schedule())
        return;
    storeSchedule(adopted.first().practice);
    m_list.setSchedule(adopted.first().practice);
    Q_EMIT scheduleAdopted(itemId);
}

QCoro::Task<> PracticeSync::forgetUser()
{
    // Raised before anything else, so a load that resumes from here on finds itself stale.
    ++m_generation;
    // A load for the user who left ends unheard; the next user's starts anew.
    if (m_loading) {
        // Reset before the signal, so a listener that reacts to loaded() can start a new load.
        m_loading = false;
        Q_EMIT loaded();
    }
    m_list.clear();
    // Lets the next user's first getAll reach the server, even if this user's list had already
    // loaded.
    m_loadedFromRemote = false;
    if (!m_outbox)
        m_retries->stop(); // the outbox's loop stops with the user's state
    setLoadState(false, std::nullopt);
    Q_EMIT listReplaced();
    // The memory is already empty and announced by now, so a database failure is only logged.
    try {
        QCoro::Task<> clear = db().practiceListDao().clear();
        co_await std::move(clear);
    } catch (const std::exception &error) {
        d(QStringLiteral("could not clear the signed-out user's items: ") + QString::fromUtf8(error.what()));
    }
}
