#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// One notification through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), and what the user did
// with it.
class DesktopNotification : public QObject
{
    Q_OBJECT

public:
    struct Content
    {
        QString appName;
        QString summary;
        QString body;
        QStringList actions; // key, label, key, label…
        QVariantMap hints;
    };

    explicit DesktopNotification(QObject *parent = nullptr);

    // Shows it; the reason when there is no session bus or no service, or
    // the service refused it.
    std::optional<QString> show(const Content &content);
    // The id the service gave; 0 before it was shown.
    uint id() const { return m_id; }

Q_SIGNALS:
    // The user chose the action `key` ("default" for a click on the notification).
    void actionInvoked(const QString &key);
    // Gone from the screen, for `reason` (1 expired, 2 dismissed, 3 closed by a call, 4 other).
    void closed(uint reason);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &key);
    void onClosed(uint id, uint reason);

private:
    uint m_id = 0;
};
