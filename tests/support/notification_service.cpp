/*
 * Plays the desktop's notification daemon on the session bus. Client calls arrive as exported
 * slots, chiefly Notify(), which appends to m_calls and numbers the entry; test code then acts as
 * the user through invokeLast() and dismissLast(), which send D-Bus signals about the newest entry
 * by way of emitSignal(). start() has to succeed before clients can reach it by name.
 */
#include "notification_service.h"

#include <QDBusMessage>

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

NotificationService::NotificationService(QObject *parent)
    : QObject(parent)
    , m_bus(QDBusConnection::sessionBus())
{
}

NotificationService::~NotificationService()
{
    if (!m_started)
        return;
    m_bus.unregisterObject(objectPath);
    m_bus.unregisterService(serviceName);
}

bool NotificationService::start()
{
    // The object goes up before the name, so a client that sees the name appear finds the object
    // already there.
    m_started = m_bus.isConnected() && m_bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots)
        && m_bus.registerService(serviceName);
    return m_started;
}

uint NotificationService::Notify(const QString &appName, uint, const QString &, const QString &summary,
                                 const QString &body, const QStringList &actions, const QVariantMap &hints, int)
{
    // The id is the 1-based position in m_calls: the first call gets 1, and 0 is never given out.
    m_calls.append({appName, summary, body, actions, hints, uint(m_calls.size() + 1)});
    Q_EMIT notified();
    return m_calls.last().id;
}

QStringList NotificationService::GetCapabilities()
{
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

void NotificationService::CloseNotification(uint id)
{
    // In the notification specification, reason 3 means closed by this call and 2 dismissed by the
    // user.
    emitSignal(QStringLiteral("NotificationClosed"), {id, 3u});
}

QString NotificationService::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("Kardia tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("test notifications");
}

void NotificationService::invokeLast(const QString &key)
{
    const uint id = m_calls.isEmpty() ? 0 : m_calls.last().id;
    emitSignal(QStringLiteral("ActionInvoked"), {id, key});
    emitSignal(QStringLiteral("NotificationClosed"), {id, 2u});
}

void NotificationService::dismissLast()
{
    emitSignal(QStringLiteral("NotificationClosed"), {m_calls.isEmpty() ? 0u : m_calls.last().id, 2u});
}

void NotificationService::emitSignal(const QString &name, const QVariantList &arguments)
{
    QDBusMessage signal = QDBusMessage::createSignal(objectPath, serviceName, name);
    signal.setArguments(arguments);
    m_bus.send(signal);
}
