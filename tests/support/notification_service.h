#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// A desktop notification service for tests: owns org.freedesktop.Notifications
// on the session bus (a private one: run the test under dbus-run-session),
// records every Notify call, and answers as a desktop would when the user
// clicks an action or closes a notification.
class NotificationService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint id = 0;
    };

    explicit NotificationService(QObject *parent = nullptr);
    ~NotificationService() override;

    // Takes the name; false when the bus cannot be reached or the name is taken.
    bool start();
    const QList<Call> &calls() const { return m_calls; }

    // The user chose `key` on the last notification.
    void invokeLast(const QString &key);
    // The user dismissed the last notification.
    void dismissLast();

Q_SIGNALS:
    // A Notify call was recorded.
    void notified();

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout);
    QStringList GetCapabilities();
    void CloseNotification(uint id);
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

private:
    void emitSignal(const QString &name, const QVariantList &arguments);

    QDBusConnection m_bus;
    QList<Call> m_calls;
    bool m_started = false;
};
