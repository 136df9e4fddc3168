/*
 * Keeps a cached dark/light preference in step with the desktop portal over D-Bus. The constructor
 * subscribes to changes and then sends an asynchronous read; the reply and later signals both end
 * in take, which unwraps the value, stores it and emits changed only if it differs. Until the
 * first answer arrives, the preference is empty.
 */
#include "portal.appearance.h"

#include "globals/dev.global.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settings = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

// Variants arrive nested (Read wraps the value once more than ReadOne).
QVariant unwrap(QVariant value)
{
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    // Content that is still marshalled is extracted one level, then unwrapped again because it may
    // hold further variants.
    if (value.userType() == qMetaTypeId<QDBusArgument>()) {
        QDBusVariant inner;
        value.value<QDBusArgument>() >> inner;
        return unwrap(inner.variant());
    }
    return value;
}

} // namespace

PortalAppearance::PortalAppearance(QDBusConnection bus, QObject *parent)
    : SystemAppearance(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected()) {
        d(QStringLiteral("color scheme: no session bus; the app's own setting holds"));
        return;
    }
    // Subscribing before reading leaves no gap in which a change could be missed. If it fails, the
    // current value is still read.
    if (!m_bus.connect(service, path, settings, QStringLiteral("SettingChanged"), this,
                       SLOT(onSettingChanged(QDBusMessage))))
        d(QStringLiteral("color scheme: the desktop's changes cannot be followed: ") + m_bus.lastError().message());
    read(QStringLiteral("ReadOne"));
}

// ReadOne where the portal has it, else the older Read.
void PortalAppearance::read(const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, settings, method);
    call << group << key;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *watcher;
        if (!reply.isError()) {
            take(reply.argumentAt(0));
            return;
        }
        // Only an unknown ReadOne leads to a second call, so a failing Read cannot loop.
        if (method == QLatin1String("ReadOne") && reply.error().type() == QDBusError::UnknownMethod) {
            read(QStringLiteral("Read"));
            return;
        }
        d(QStringLiteral("color scheme: the desktop portal did not answer: ") + reply.error().message());
    });
}

void PortalAppearance::onSettingChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    // The signal also reports other settings, so group and key are both checked.
    if (arguments.size() == 3 && arguments.at(0).toString() == group && arguments.at(1).toString() == key)
        take(arguments.at(2));
}

// 1 prefers dark, 2 prefers light, 0 (or anything else) no preference.
void PortalAppearance::take(const QVariant &value)
{
    // A value that does not convert yields 0, hence no preference.
    const uint scheme = unwrap(value).toUInt();
    std::optional<bool> prefersDark;
    if (scheme == 1 || scheme == 2)
        prefersDark = scheme == 1;
    // Empty and false differ: going from 0 to 2 emits changed, while a first answer of 0 does not.
    if (prefersDark == m_prefersDark)
        return;
    m_prefersDark = prefersDark;
    Q_EMIT changed();
}
