#pragma once

#include "globals/service.registry.h"
#include "storage/pending.signouts.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>

class HttpClient;

// Sign-out that reaches the server. The user is signed out on this computer
// at once; the session is set aside in PendingSignOuts until the server has
// ended it, and sent again at each start and whenever a request to the
// server succeeds. A pending session is sent as itself, never through the
// cookie jar, so it cannot touch the next user's.
class SignOutService : public QObject, public Registered<SignOutService>
{
    Q_OBJECT

public:
    // Sends what waits whenever a request through `client` succeeds.
    explicit SignOutService(HttpClient &client, QObject *parent = nullptr);

    // Signs the signed-in user out here and tells the server. True when the
    // server has ended the session; false when it will be told later.
    QCoro::Task<bool> signOut();
    // The one way a user leaves this computer (signing out, a deleted
    // account): the changes still waiting and the user's state file with the
    // recordings it indexes are deleted, then the registered service signs
    // out (without one, only here). False when the server will be told later.
    static QCoro::Task<bool> leave();
    // Tells the server of every set-aside session not already on its way.
    QCoro::Task<> sendPending();

    QList<PendingSignOuts::Entry> pending() const { return m_pending.all(); }

    static QString toldLaterMessage();

Q_SIGNALS:
    // A set-aside session was ended by the server.
    void delivered();

private:
    QCoro::Task<bool> deliver(PendingSignOuts::Entry entry);

    PendingSignOuts m_pending;
    QSet<QByteArray> m_sending;
};
