#pragma once

#include "system.appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>

// The XDG desktop portal's "color-scheme" on the session bus: read once at
// start without waiting for it, then followed as the desktop changes it.
// Without a bus or a portal the preference stays unknown.
class PortalAppearance final : public SystemAppearance
{
    Q_OBJECT

public:
    explicit PortalAppearance(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    std::optional<bool> prefersDark() const override { return m_prefersDark; }

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage &message);

private:
    void read(const QString &method);
    void take(const QVariant &value);

    QDBusConnection m_bus;
    std::optional<bool> m_prefersDark;
};
