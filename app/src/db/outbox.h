#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class UserState;

// One change waiting for the server.
struct OutboxEntry
{
    qint64 id = 0;
    QString kind; // "create", "update", "undo" or "delete"
    qint64 itemId = 0;
    QString body;
    QDateTime created;
    int attempts = 0;
    QDateTime nextAttempt;
    QString lastError;
};

// The changes to send, oldest first, in the user's state file. Each call is
// one committed statement.
class Outbox
{
public:
    explicit Outbox(UserState &state) : m_state(state) {}

    QCoro::Task<qint64> add(QString kind, qint64 itemId, QString body);
    QCoro::Task<std::optional<OutboxEntry>> first();
    QCoro::Task<QList<OutboxEntry>> all();
    QCoro::Task<int> count();
    QCoro::Task<> remove(qint64 id);
    // A failed attempt: counted, with the time of the next one and why.
    QCoro::Task<> postpone(qint64 id, QDateTime nextAttempt, QString error);

private:
    UserState &m_state;
};
