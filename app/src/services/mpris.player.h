#pragma once

#include "globals/service.registry.h"

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class DueListening;

// Listening shown on the session bus as an MPRIS2 media player, so the
// desktop's media keys and panels drive it: the name is taken while
// listening is under way and given back when it ends. Without a session bus
// listening goes on without it, and says so once in the log.
class MprisPlayer : public QObject, public Registered<MprisPlayer>
{
    Q_OBJECT

public:
    static constexpr const char *serviceName = "org.mpris.MediaPlayer2.kardia";
    static constexpr const char *objectPath = "/org/mpris/MediaPlayer2";

    // The bus is opened when listening first starts.
    using BusOpener = std::function<QDBusConnection()>;

    explicit MprisPlayer(DueListening &listening, BusOpener openBus = &QDBusConnection::sessionBus,
                         QObject *parent = nullptr);
    ~MprisPlayer() override;

    DueListening &listening() const { return m_listening; }
    // The name is held on the bus.
    bool onBus() const { return m_object != nullptr; }

    // The Player interface's properties as they stand.
    QVariantMap playerProperties() const;

private:
    void follow();
    bool enter();
    void leave();
    // PropertiesChanged with what differs from the last announcement.
    void announce();

    DueListening &m_listening;
    BusOpener m_openBus;
    std::optional<QDBusConnection> m_bus;
    std::unique_ptr<QObject> m_object; // carries the adaptors while on the bus
    QVariantMap m_announced;
    bool m_gaveUp = false;
};
