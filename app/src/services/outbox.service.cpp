/*
 * Moves the waiting changes of one user from the state file to the server, one at a time. openFor
 * loads the file and starts pump, enqueue stores a change and starts it too, and the retry loop
 * comes back through retry after a failure. m_entries and m_waiting mirror the file, so a change
 * that is added, delivered or refused is written there first and mirrored afterwards. A co_await
 * may let the user change or the service be destroyed, so the methods hold their own pointer to
 * the store and look again before they touch members.
 */
#include "outbox.service.h"

#include "db/db.exception.h"
#include "db/recordings.index.h"
#include "db/user.store.h"
#include "globals/dev.global.h"
#include "helpers/signal.once.h"
#include "http/http.client.h"
#include "http/http.practice.h"
#include "json.member.h"
#include "services/authenticated.service.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <algorithm>
#include <utility>

namespace {

void log(const QString &message)
{
    d(QStringLiteral("outbox: ") + message, DebugName::http);
}

// A 4xx the server itself decided and will give again whatever the wait;
// 401 waits for the next sign-in instead.
bool isRefusal(const HttpResponse &response)
{
    // A missing status counts as 0. A 422 for which isServerRefusal holds is a refusal; a 429 is
    // not, and its change stays in the outbox.
    const int status = response.statusCode.value_or(0);
    return response.isServerRefusal() && status != 401 && status != 408 && status != 429;
}

QString reasonOf(const HttpResponse &response)
{
    // The text ends up in the refused signal, so it is cut to 300 characters; an empty one
    // becomes, for example, "status 422".
    const QString reason = response.reason().left(300);
    return reason.isEmpty() ? QStringLiteral("status %1").arg(response.statusCode.value_or(0)) : reason;
}

QString describe(const OutboxEntry &entry)
{
    switch (entry.kind) {
    case ChangeKind::add:
        return QStringLiteral("Adding item %1 to your practice list").arg(entry.itemId);
    case ChangeKind::remove:
        return QStringLiteral("Removing item %1 from your practice list").arg(entry.itemId);
    case ChangeKind::undo:
        return QStringLiteral("Taking back a practice of item %1").arg(entry.itemId);
    case ChangeKind::settings:
        return QStringLiteral("Changing your settings");
    case ChangeKind::grade:
        // A grade takes the text after the switch, which also gives the function a result for a
        // value outside the enum.
        break;
    }
    return QStringLiteral("A practice of item %1").arg(entry.itemId);
}

// The schedule an answer gives for an item, for the kept list.
std::optional<std::pair<qint64, QString>> scheduleIn(const OutboxEntry &entry, const QString &answer)
{
    if (entry.kind == ChangeKind::remove || entry.kind == ChangeKind::settings)
        return std::nullopt;
    // Text that is not a JSON object parses to an empty object, so the check below gives no
    // schedule instead of an exception. The id is taken from the answer, not from the entry.
    const QJsonObject json = QJsonDocument::fromJson(answer.toUtf8()).object();
    const QJsonValue itemId = jsonMember(json, QStringLiteral("itemId"));
    if (!itemId.isDouble() || !json.contains(QStringLiteral("interval")))
        return std::nullopt; // an older server answers an undo without one
    return std::pair(qint64(itemId.toDouble()), answer);
}

} // namespace

OutboxService::OutboxService(QObject *parent)
    : QObject(parent)
{
    connect(&m_retries, &RetryLoop::due, this, &OutboxService::retry);
    if (gi.isRegistered<AuthenticatedService>()) {
        auto &authenticated = AuthenticatedService::g();
        const auto follow = [this, &authenticated] {
            const auto &user = authenticated.user();
            openFor(user ? std::optional(user->id) : std::nullopt);
        };
        connect(&authenticated, &AuthenticatedService::userChanged, this, follow);
        // userChanged reports later changes only, so a user who is already signed in is picked up
        // by this first call.
        follow();
    }
}

// The pointer made on the heap is never deleted, so its reference keeps the store from being
// closed. While the application object exists, the member is released in the usual way.
OutboxService::~OutboxService()
{
    // Destroyed with the registry at exit, Qt's SQL globals may be gone:
    // the process ends anyway, so the connection is left open (each commit
    // is on disk already).
    if (!QCoreApplication::instance())
        new std::shared_ptr<UserStore>(std::move(m_state));
}

QCoro::Task<> OutboxService::openFor(std::optional<qint64> userId)
{
    // The store is already open for this user: nothing is reloaded and opened is not emitted.
    if (m_state && userId == m_state->userId())
        co_return;
    // A retry for the same user skips this block, so the notice about unsaved changes is not
    // repeated on each attempt.
    if (userId != m_userId) {
        m_retries.stop();
        m_userId = userId;
        m_toldUnsaved = false;
    }
    m_state.reset();
    m_entries.clear();
    setWaiting(0);
    // If one user is being opened as number 1 and another follows as number 2, the first call
    // finds 1 != 2 after its awaits and gives up.
    const quint64 opening = ++m_openings; // a later user change wins
    if (!userId) {
        m_opening = false;
        Q_EMIT opened();
        co_return;
    }
    const QPointer<OutboxService> alive(this);
    auto state = std::make_shared<UserStore>(*userId, UserStore::filePathFor(*userId));
    m_opening = true;
    QList<OutboxEntry> entries;
    bool tryAgain = false;
    try {
        co_await state->open();
        if (state->readOnly()) {
            // A newer version's: what waits is shown if it can be read, and left to it.
            try {
                entries = co_await Outbox(*state).all();
            } catch (const std::exception &error) {
                log(QStringLiteral("the waiting changes of a newer version cannot be read: ") + QString::fromUtf8(error.what()));
            }
        } else {
            entries = co_await Outbox(*state).all();
        }
    } catch (const DatabaseDamagedException &error) {
        // Damaged and still in place: this run leaves it alone.
        log(QStringLiteral("the state file cannot be used in this run: ") + QString::fromUtf8(error.what()));
        state.reset();
    } catch (const std::exception &error) {
        log(QStringLiteral("the state file cannot be opened now: ") + QString::fromUtf8(error.what()));
        state.reset();
        tryAgain = true;
    }
    // A call that was overtaken leaves m_opening alone, as the flag now belongs to the later call;
    // its own store goes away with the local pointer.
    if (!alive || opening != m_openings)
        co_return;
    m_opening = false;
    m_state = std::move(state);
    m_entries = std::move(entries);
    setWaiting(int(m_entries.size()));
    // Only a file that may open later arms the retry loop; for a damaged one tryAgain has stayed
    // false.
    if (m_state)
        m_toldUnsaved = false;
    else if (tryAgain)
        m_retries.failed();
    tellAboutState();
    Q_EMIT opened();
    if (!m_entries.isEmpty())
        kick();
}

void OutboxService::retry()
{
    // Without a store there is nothing to send from, so opening comes first; openFor starts the
    // sending itself when it finds entries.
    if (m_userId && !m_state && !m_opening)
        openFor(m_userId);
    else if (m_waiting > 0)
        kick();
}

void OutboxService::tellAboutState()
{
    if (!m_state) {
        // exchange returns the old flag, so the first failure gives the notice and further retries
        // stay silent until a file opens or the user changes.
        if (!std::exchange(m_toldUnsaved, true))
            Q_EMIT notice(QStringLiteral("Changes cannot be saved on this computer right now; "
                                         "they will be when the file can be opened."));
        return;
    }
    if (m_state->readOnly())
        Q_EMIT notice(QStringLiteral("This data was saved by a newer version of Kardia; "
                                     "changes made here cannot be saved."));
    if (const auto &aside = m_state->setAside()) {
        // An unset count means the number is unknown and gets the general text; a count of 0 gives
        // no notice.
        if (!aside->waiting)
            Q_EMIT notice(QStringLiteral("Waiting changes could not be read"));
        else if (*aside->waiting == 1)
            Q_EMIT notice(QStringLiteral("1 waiting change could not be read"));
        else if (*aside->waiting > 1)
            Q_EMIT notice(QStringLiteral("%1 waiting changes could not be read").arg(*aside->waiting));
    }
}

QCoro::Task<> OutboxService::ready()
{
    // Waiting is right only while an opening runs; at other times opened may not come again and
    // the caller would hang.
    if (m_opening)
        co_await SignalOnce(this, &OutboxService::opened);
}

QCoro::Task<> OutboxService::enqueue(ChangeKind kind, qint64 itemId, QString body)
{
    co_await ready();
    const std::shared_ptr<UserStore> state = m_state;
    if (!state || state->readOnly())
        throw std::runtime_error("your changes cannot be saved on this computer now");
    const QPointer<OutboxService> alive(this);
    const OutboxEntry entry = co_await Outbox(*state).add(kind, itemId, std::move(body));
    // The change is already in the file of the user who made it. After a switch the mirror belongs
    // to another store and must not receive it.
    if (!alive || state != m_state)
        co_return;
    m_entries.append(entry);
    setWaiting(int(m_entries.size()));
    kick();
}

void OutboxService::sendUnkept(ChangeKind kind, qint64 itemId, QString body)
{
    // The entry is passed as a parameter because the coroutine keeps its parameters in its own
    // frame; captures would vanish with the temporary lambda at the first suspension.
    [](OutboxEntry entry) -> QCoro::Task<> {
        const HttpResponse response = co_await HttpPractice::send(entry);
        // No status counts as 499, and 499 / 100 is 4, so a missing answer is logged like a
        // failure; 204 / 100 is 2 and passes silently.
        if (response.statusCode.value_or(499) / 100 != 2)
            log(QStringLiteral("%1 not kept and not sent").arg(describe(entry)));
    }(OutboxEntry{0, kind, itemId, std::move(body), {}, 0, {}, {}});
}

QCoro::Task<QList<OutboxEntry>> OutboxService::pending()
{
    co_await ready();
    const std::shared_ptr<UserStore> state = m_state;
    if (!state)
        co_return QList<OutboxEntry>();
    const QPointer<OutboxService> alive(this);
    QList<OutboxEntry> entries = co_await Outbox(*state).all();
    // The entries read go to the caller in either case, but they replace the mirror only if the
    // same store is still open.
    if (alive && state == m_state)
        m_entries = entries;
    co_return entries;
}

QCoro::Task<> OutboxService::repoint(qint64 from, qint64 to)
{
    co_await ready();
    const std::shared_ptr<UserStore> state = m_state;
    if (!state || state->readOnly())
        co_return;
    const QPointer<OutboxService> alive(this);
    co_await Outbox(*state).repoint(from, to);
    if (!alive || state != m_state)
        co_return;
    for (OutboxEntry &entry : m_entries) {
        if (entry.itemId == from)
            entry.itemId = to;
    }
}

// Touches the mirror only; pump calls it after the entry has left the file.
void OutboxService::forget(qint64 entryId)
{
    m_entries.removeIf([entryId](const OutboxEntry &entry) { return entry.id == entryId; });
    setWaiting(int(m_entries.size()));
}

QCoro::Task<> OutboxService::sendNow()
{
    co_await ready();
    // A second pump would return at once, so the caller waits for the idle signal of the running
    // one instead.
    if (m_sending)
        co_await SignalOnce(this, &OutboxService::idle);
    else
        co_await pump();
}

void OutboxService::kick()
{
    // A change added during a run needs no start of its own: pump asks for the first entry again
    // on each round and finds it.
    if (!m_sending)
        pump();
}

QCoro::Task<> OutboxService::pump()
{
    const std::shared_ptr<UserStore> state = m_state;
    // A newer version's changes are its own to send: they could not be marked sent here.
    if (!state || state->readOnly() || m_sending)
        co_return;
    const QPointer<OutboxService> alive(this);
    // Set before the first co_await, so a kick that arrives while this run is suspended cannot
    // start a second one and send an entry twice.
    setSending(true);
    Outbox outbox(*state);
    try {
        while (true) {
            const std::optional<OutboxEntry> entry = co_await outbox.first();
            if (!alive)
                co_return;
            if (!entry || state != m_state)
                break;
            const HttpResponse response = co_await HttpPractice::send(*entry);
            if (!alive)
                co_return;
            // Signed out or another user meanwhile: the answer is not theirs.
            if (state != m_state)
                break;
            const int status = response.statusCode.value_or(499);
            const bool answered = response.body.has_value();
            if (answered && status / 100 == 2) {
                // The file comes before forget and the signal: if deliver throws, the entry stays
                // in the mirror, and listeners of delivered find it already gone from waitingNow.
                co_await outbox.deliver(entry->id, scheduleIn(*entry, *response.body));
                if (!alive)
                    co_return;
                forget(entry->id);
                Q_EMIT delivered(*entry, *response.body);
                continue;
            }
            // A refused change is dropped so that it cannot block those behind it; the loop goes
            // on with the next entry.
            if (answered && isRefusal(response)) {
                co_await outbox.remove(entry->id);
                if (!alive)
                    co_return;
                forget(entry->id);
                const QString reason = QStringLiteral("%1 was refused by the server: %2").arg(describe(*entry), reasonOf(response));
                log(reason);
                Q_EMIT refused(reason);
                continue;
            }
            // failed arms the retry loop and gives its delay: with 30 s at 12:00:00 the next
            // attempt is noted for 12:00:30. The break below then ends the run, so later changes
            // cannot overtake this one.
            const auto delay = m_retries.failed();
            const QString error = answered ? QStringLiteral("status %1").arg(status) : QStringLiteral("no answer");
            log(QStringLiteral("%1 waits %2 s (%3)").arg(describe(*entry)).arg(delay.count()).arg(error));
            const QDateTime next = QDateTime::currentDateTimeUtc().addSecs(delay.count());
            co_await outbox.postpone(entry->id, next, error);
            if (!alive)
                co_return;
            // Looked up by id, as the list may have grown during the awaits.
            for (OutboxEntry &waiting : m_entries) {
                if (waiting.id == entry->id) {
                    ++waiting.attempts;
                    waiting.nextAttempt = next;
                    waiting.lastError = error;
                }
            }
            break;
        }
    } catch (const std::exception &error) {
        // An exception ends the loop but still reaches setSending(false) and idle below; otherwise
        // sendNow callers would wait on and kick would do nothing.
        log(QStringLiteral("sending stopped: ") + QString::fromUtf8(error.what()));
    }
    if (!alive)
        co_return;
    // Cleared before idle is emitted, so whoever resumes on that signal can start a new run.
    setSending(false);
    Q_EMIT idle();
}

QCoro::Task<> OutboxService::discard()
{
    co_await ready();
    // Taking the store out of m_state first makes a suspended pump or enqueue see another state
    // and leave the mirror alone. The local pointer keeps it open for the reading below.
    const std::shared_ptr<UserStore> state = std::exchange(m_state, nullptr);
    m_retries.stop();
    m_entries.clear();
    setWaiting(0);
    if (!state)
        co_return;
    // The paths are indexed in the state file, so they are read before it is removed. If that
    // fails the list stays empty and the state file is still removed.
    QStringList recordings;
    try {
        recordings = co_await RecordingsIndex(*state).allPaths();
    } catch (const std::exception &error) {
        log(QStringLiteral("recordings unreadable: ") + QString::fromUtf8(error.what()));
    }
    for (const QString &path : recordings)
        QFile::remove(path);
    const QString path = state->filePath();
    UserStore::remove(path);
}

void OutboxService::setWaiting(int waiting)
{
    if (m_waiting == waiting)
        return;
    m_waiting = waiting;
    Q_EMIT statusChanged();
}

void OutboxService::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    Q_EMIT statusChanged();
}
