/*
 * Sends one notification over D-Bus and reports what becomes of it. show() subscribes to the
 * service's two signals, makes the call and stores the id from the reply. The slots then compare
 * each incoming id with the stored one and emit this class's own signals for a match.
 */
#include "desktop.notification.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

using namespace Qt::StringLiterals;

namespace {

const QString service = u"org.freedesktop.Notifications"_s;
const QString path = u"/org/freedesktop/Notifications"_s;
const QString interface = u"org.freedesktop.Notifications"_s;
// A service that is started on demand may take a moment.
constexpr int callTimeoutMs = 10000;

} // namespace

DesktopNotification::DesktopNotification(QObject *parent) : QObject(parent) {}

std::optional<QString> DesktopNotification::show(const Content &content)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return u"no session bus (%1)"_s.arg(bus.lastError().message());
    // Listening before the call: the answer to a quick click must not be missed.
    bus.connect(service, path, interface, u"ActionInvoked"_s, this, SLOT(onActionInvoked(uint,QString)));
    bus.connect(service, path, interface, u"NotificationClosed"_s, this, SLOT(onClosed(uint,uint)));
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, u"Notify"_s);
    // In the order Notify expects: the id 0 replaces no earlier notification, and -1 leaves the
    // display time to the service.
    call << content.appName << uint(0) << QString() << content.summary << content.body
         << content.actions << content.hints << int(-1);
    // Blocks the calling thread until the reply comes or the timeout passes.
    const QDBusMessage reply = bus.call(call, QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (reply.errorName() == u"org.freedesktop.DBus.Error.ServiceUnknown"_s)
            return u"no notification service on the session bus (%1)"_s.arg(reply.errorMessage());
        return u"the notification service refused it: %1 (%2)"_s.arg(reply.errorName(), reply.errorMessage());
    }
    if (reply.arguments().isEmpty())
        return u"the notification service gave no id"_s;
    m_id = reply.arguments().constFirst().toUInt();
    return std::nullopt;
}

void DesktopNotification::onActionInvoked(uint id, const QString &key)
{
    // The service's signals can concern other notifications too, so the id decides; 0 means none
    // has been shown yet.
    if (m_id != 0 && id == m_id)
        Q_EMIT actionInvoked(key);
}

void DesktopNotification::onClosed(uint id, uint reason)
{
    if (m_id != 0 && id == m_id)
        Q_EMIT closed(reason);
}
