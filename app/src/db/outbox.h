#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class UserStore;

// What a waiting change does to the user's list on the server.
enum class ChangeKind {
    add,    // body: the item id
    grade,  // body: the grade event {"id","itemId","grade","at"}
    undo,   // body: {"id": the grade event's id, "before": the schedule it replaced}
    remove, // body: empty
    settings, // body: the user's settings document; no item (0)
};

// The name a kind is kept under in the state file.
QString storedName(ChangeKind kind);
std::optional<ChangeKind> changeKindNamed(const QString &name);

// One change waiting for the server.
struct OutboxEntry
{
    qint64 id = 0;
    ChangeKind kind = ChangeKind::add;
    qint64 itemId = 0;
    QString body;
    QDateTime created;
    int attempts = 0;
    QDateTime nextAttempt;
    QString lastError;
};

// The changes to send, oldest first, in the user's state file. Each call is
// one committed transaction.
class Outbox
{
public:
    explicit Outbox(UserStore &state) : m_state(state) {}

    QCoro::Task<OutboxEntry> add(ChangeKind kind, qint64 itemId, QString body);
    QCoro::Task<std::optional<OutboxEntry>> first();
    QCoro::Task<QList<OutboxEntry>> all();
    QCoro::Task<int> count();
    // A refused change leaves.
    QCoro::Task<> remove(qint64 id);
    // A change the server took leaves; with the schedule it answered for an
    // item (Practice JSON), the snapshot's entry for that item takes it in the
    // same transaction, so the kept list never misses a change nor holds it
    // twice.
    QCoro::Task<> deliver(qint64 id, std::optional<std::pair<qint64, QString>> answered);
    // A failed attempt: counted, with the time of the next one and why.
    QCoro::Task<> postpone(qint64 id, QDateTime nextAttempt, QString error);
    // The copy `to` took the place of `from`: waiting changes follow it.
    QCoro::Task<> repoint(qint64 from, qint64 to);

private:
    UserStore &m_state;
};
