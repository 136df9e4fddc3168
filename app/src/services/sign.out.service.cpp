/*
 * Ends a user's session here at once and on the server as soon as it answers. signOut() copies the
 * session cookies into the pending store, lets AuthenticatedService log out, then delivers each
 * copy. What is not delivered stays pending, and a succeeded request through the client starts
 * sendPending(). The service may be destroyed during a co_await, so a QPointer is checked before
 * members are touched again.
 */
#include "sign.out.service.h"

#include "authenticated.service.h"
#include "globals/dev.global.h"
#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "http/http.user.h"
#include "outbox.service.h"

#include <QPointer>

namespace {

void log(const QString &message)
{
    d(QStringLiteral("sign-out: ") + message, DebugName::http);
}

} // namespace

SignOutService::SignOutService(HttpClient &client, QObject *parent)
    : QObject(parent)
{
    // The server answers again: it can be told now.
    connect(&client, &HttpClient::requestSucceeded, this, [this] {
        if (!m_pending.all().isEmpty())
            sendPending();
    });
}

QString SignOutService::toldLaterMessage()
{
    return tr("Signed out on this computer; the server will be told when it can be reached.");
}

QCoro::Task<bool> SignOutService::signOut()
{
    const QPointer<SignOutService> alive(this);
    // Set aside before the jar forgets it, and on disk before it is sent.
    const QUrl baseUrl = httpClient().baseUrl();
    QList<PendingSignOuts::Entry> sessions;
    for (const QNetworkCookie &cookie : cookieJar().sessionCookies(baseUrl)) {
        sessions.append({baseUrl, cookie.toRawForm(QNetworkCookie::NameAndValueOnly)});
        m_pending.add(sessions.last());
    }
    if (gi.isRegistered<AuthenticatedService>())
        co_await AuthenticatedService::g().logout();
    if (!alive)
        co_return false;
    bool ended = true;
    for (const PendingSignOuts::Entry &session : sessions) {
        const bool delivered = co_await deliver(session);
        if (!alive)
            co_return false;
        // One session left over makes the result false, but the remaining ones are still tried.
        ended = ended && delivered;
    }
    co_return ended;
}

QCoro::Task<bool> SignOutService::leave()
{
    // The waiting changes are discarded before the logout, while the user is still signed in.
    if (gi.isRegistered<OutboxService>())
        co_await OutboxService::g().discard();
    if (!gi.isRegistered<SignOutService>()) {
        if (gi.isRegistered<AuthenticatedService>())
            co_await AuthenticatedService::g().logout();
        co_return true;
    }
    co_return co_await SignOutService::g().signOut();
}

QCoro::Task<> SignOutService::sendPending()
{
    const QPointer<SignOutService> alive(this);
    for (const PendingSignOuts::Entry &entry : m_pending.all()) {
        co_await deliver(entry);
        if (!alive)
            co_return;
    }
}

QCoro::Task<bool> SignOutService::deliver(PendingSignOuts::Entry entry)
{
    // Already on its way through another call: false here means only that this call did not
    // deliver it.
    if (m_sending.contains(entry.session))
        co_return false;
    m_sending.insert(entry.session);
    const QPointer<SignOutService> alive(this);
    const HttpResponse response = co_await HttpUser::signOut(entry.baseUrl, entry.session);
    if (!alive)
        co_return false;
    // Cleared whatever the answer was, otherwise a session that failed once would be skipped by
    // later tries in this run.
    m_sending.remove(entry.session);
    const QString server = entry.baseUrl.toString();
    if (!HttpUser::sessionEnded(response)) {
        const QString answer = response.body && response.statusCode ? QStringLiteral("status %1").arg(*response.statusCode)
                                                                      : QStringLiteral("no answer");
        log(QStringLiteral("%1 has not ended a signed-out session yet (%2); it will be told again").arg(server, answer));
        co_return false;
    }
    // Only a confirmed end removes the entry; the earlier returns leave it in place for the next
    // try.
    m_pending.remove(entry);
    log(QStringLiteral("%1 ended a signed-out session").arg(server));
    Q_EMIT delivered();
    co_return true;
}
