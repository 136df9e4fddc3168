/*
 * Shows listening on the session bus while it is active and takes it off again afterwards. Every
 * change in DueListening leads to follow(), which chooses between entering the bus, announcing
 * what changed and leaving. m_object is the mark of being on the bus: it is set only after both
 * the object and the name are registered, and cleared by leave(). m_announced holds the properties
 * clients were last told, against which the next change is compared.
 */
#include "mpris.player.h"

#include "due.listening.h"
#include "globals/dev.global.h"
#include "mpris.adaptors.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace {

const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

void log(const QString &message)
{
    d(QStringLiteral("media controls: ") + message);
}

QString statusOf(const DueListening &listening)
{
    switch (listening.state()) {
    case DueListening::State::playing:
        return QStringLiteral("Playing");
    case DueListening::State::paused:
        return QStringLiteral("Paused");
    case DueListening::State::stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

QVariantMap metadataOf(const DueListening &listening)
{
    const std::optional<ListeningTrack> track = listening.current();
    // With no current track, the map holds only the path MPRIS reserves for "no track".
    if (!track)
        return {{QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")))}};
    // The position in the queue is the track number: "3 of 12" is track 3.
    return {{QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath(QStringLiteral("/org/kardia/item/%1").arg(track->itemId)))},
            {QStringLiteral("xesam:title"), track->title},
            {QStringLiteral("xesam:artist"), track->tags},
            {QStringLiteral("xesam:album"), QStringLiteral("Kardia")},
            {QStringLiteral("xesam:trackNumber"), listening.index() + 1}};
}

} // namespace

MprisPlayer::MprisPlayer(DueListening &listening, BusOpener openBus, QObject *parent)
    : QObject(parent)
    , m_listening(listening)
    , m_openBus(std::move(openBus))
{
    connect(&m_listening, &DueListening::changed, this, &MprisPlayer::follow);
    // Listening may already be active when the player is made, and no signal would tell of that.
    follow();
}

MprisPlayer::~MprisPlayer()
{
    // Gives the name back while m_bus and the listening reference are still valid, and deletes the
    // adaptors that refer to this player.
    leave();
}

// The keys are the D-Bus property names, since announce() sends them as they are. Properties with
// fixed answers are left out because they never need announcing.
QVariantMap MprisPlayer::playerProperties() const
{
    return {{QStringLiteral("PlaybackStatus"), statusOf(m_listening)},
            {QStringLiteral("Metadata"), metadataOf(m_listening)},
            {QStringLiteral("CanGoNext"), m_listening.canGoNext()},
            {QStringLiteral("CanGoPrevious"), m_listening.canGoPrevious()},
            {QStringLiteral("CanPlay"), m_listening.active()},
            {QStringLiteral("CanPause"), m_listening.active()}};
}

void MprisPlayer::follow()
{
    if (!m_listening.active()) {
        leave();
        // The end of listening clears the mark, so the next listening tries the bus again.
        m_gaveUp = false;
    } else if (onBus()) {
        announce();
    } else if (!m_gaveUp) {
        // Tried once per listening: a bus that is not there is said once.
        m_gaveUp = !enter();
    }
}

bool MprisPlayer::enter()
{
    // The connection is opened on first need and then kept for later listenings.
    if (!m_bus)
        m_bus = m_openBus();
    if (!m_bus->isConnected()) {
        log(QStringLiteral("no session bus (%1); listening goes on without them").arg(m_bus->lastError().message()));
        return false;
    }
    // Held locally until everything has succeeded: each early return deletes the object together
    // with its adaptors, and onBus() stays false.
    auto object = std::make_unique<QObject>();
    new MprisRootAdaptor(object.get(), *this);
    new MprisPlayerAdaptor(object.get(), *this);
    if (!m_bus->registerObject(QString::fromLatin1(objectPath), object.get(), QDBusConnection::ExportAdaptors)) {
        log(QStringLiteral("the player object could not be shown on the bus"));
        return false;
    }
    // The name comes last, so a client that sees it appear finds the object already there.
    if (!m_bus->registerService(QString::fromLatin1(serviceName))) {
        log(QStringLiteral("the name %1 is taken (%2)").arg(QString::fromLatin1(serviceName), m_bus->lastError().message()));
        m_bus->unregisterObject(QString::fromLatin1(objectPath));
        return false;
    }
    m_object = std::move(object);
    // Clients read the first state themselves, so it counts as announced, and only later
    // differences are signalled.
    m_announced = playerProperties();
    return true;
}

void MprisPlayer::leave()
{
    // Makes a call while off the bus harmless. Past this point m_bus is set, because enter() opens
    // it before it stores the object.
    if (!m_object)
        return;
    m_bus->unregisterService(QString::fromLatin1(serviceName));
    m_bus->unregisterObject(QString::fromLatin1(objectPath));
    m_object.reset();
    m_announced.clear();
}

void MprisPlayer::announce()
{
    const QVariantMap now = playerProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // Values are compared whole: a new title sends the complete Metadata map, while going from
        // playing to paused sends PlaybackStatus without it.
        if (m_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    // Stored before the early return and the send, so each difference is announced once.
    m_announced = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(objectPath),
                                                     QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    // The signal's arguments are the interface, the changed values and the names of properties
    // without a value; the last list is empty because every value is sent along.
    signal << playerInterface << changed << QStringList();
    m_bus->send(signal);
}
