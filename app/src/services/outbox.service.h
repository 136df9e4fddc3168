#pragma once

#include "db/outbox.h"
#include "globals/service.registry.h"
#include "retry.loop.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

class UserStore;

// Holds the signed-in user's state file and sends the changes waiting in its
// outbox, strictly in order: an entry leaves on 2xx or on a refusal the
// server marked as its own (a 4xx other than 401, 408 and 429), which is
// reported once; anything else, a proxy's 404 page included, keeps it, tried
// again by the retry loop and at the next start. A state file that cannot be
// opened now (locked, an I/O error) is tried again the same way; meanwhile
// changes cannot be made.
class OutboxService : public QObject, public Registered<OutboxService>
{
    Q_OBJECT

public:
    explicit OutboxService(QObject *parent = nullptr);
    ~OutboxService() override;

    // Opens the state of the user, or closes it for none; the signed-in
    // user's is followed on its own.
    QCoro::Task<> openFor(std::optional<qint64> userId);
    // Waits until the signed-in user's state is open (or failed to open).
    QCoro::Task<> ready();
    // The signed-in user's state; null when none is open.
    UserStore *state() const { return m_state.get(); }
    // The same, kept open for as long as the caller holds it (across awaits).
    std::shared_ptr<UserStore> heldState() const { return m_state; }

    // Commits the change (it survives the process from here on), then starts
    // sending in the background. Throws when it could not be committed, and
    // when no state file is open or it is a newer version's: a change that
    // cannot be kept is not made.
    QCoro::Task<> enqueue(ChangeKind kind, qint64 itemId, QString body);
    // Without an outbox at all: sends the change in the background; its
    // outcome is only logged.
    static void sendUnkept(ChangeKind kind, qint64 itemId, QString body);
    // Sends what waits, in order, until the outbox is empty or a send fails.
    QCoro::Task<> sendNow();
    // The changes still waiting, oldest first.
    QCoro::Task<QList<OutboxEntry>> pending();
    // The same, as far as the open state file is read (none before it is).
    const QList<OutboxEntry> &waitingNow() const { return m_entries; }
    // The copy `to` took the place of `from`: waiting changes follow it.
    QCoro::Task<> repoint(qint64 from, qint64 to);

    int waiting() const { return m_waiting; }
    bool sending() const { return m_sending; }

    // Signing out: the state file and the recordings it indexes are deleted.
    QCoro::Task<> discard();

    // The one retry loop of the user's syncing: the outbox and the state
    // file follow it, and so does whatever else waits on the server.
    RetryLoop &retries() { return m_retries; }

Q_SIGNALS:
    void statusChanged();
    // The server took a change; `answer` is its body.
    void delivered(const OutboxEntry &entry, const QString &answer);
    // The server refused a change for good; `reason` is for the user.
    void refused(const QString &reason);
    void opened();
    void idle();
    // What the user should know about the state file, said once.
    void notice(const QString &message);

private:
    // The loop's turn: a state file that would not open, then what waits.
    void retry();
    void tellAboutState();
    QCoro::Task<> pump();
    void kick();
    void setWaiting(int waiting);
    void forget(qint64 entryId);
    void setSending(bool sending);

    std::shared_ptr<UserStore> m_state;
    std::optional<qint64> m_userId; // whose state is wanted
    bool m_opening = false;
    quint64 m_openings = 0;
    bool m_toldUnsaved = false; // once until the state opens
    bool m_sending = false;
    int m_waiting = 0;
    QList<OutboxEntry> m_entries; // what waits in the open state file
    RetryLoop m_retries;
};
