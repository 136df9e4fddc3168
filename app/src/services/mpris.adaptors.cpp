/*
 * Forwards what a desktop reads and presses over D-Bus to the player and its listening. Status and
 * metadata come from playerProperties(), the same map the change signals are built from, so a read
 * and an announcement agree. The buttons go straight to DueListening.
 */
#include "mpris.adaptors.h"

#include "due.listening.h"
#include "mpris.player.h"
#include "platform/single.instance.h"

MprisRootAdaptor::MprisRootAdaptor(QObject *object, MprisPlayer &player)
    : QDBusAbstractAdaptor(object)
    , m_player(player)
{
}

void MprisRootAdaptor::Raise()
{
    SingleInstance::raiseWindows();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(QObject *object, MprisPlayer &player)
    : QDBusAbstractAdaptor(object)
    , m_player(player)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    // The key must be spelt as in playerProperties(); an unknown one would quietly give an empty
    // string.
    return m_player.playerProperties().value(QStringLiteral("PlaybackStatus")).toString();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_player.playerProperties().value(QStringLiteral("Metadata")).toMap();
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return m_player.listening().canGoNext();
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return m_player.listening().canGoPrevious();
}

bool MprisPlayerAdaptor::canPlay() const
{
    // Play and pause are both offered for as long as listening is active, whether it is playing or
    // paused at the moment.
    return m_player.listening().active();
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_player.listening().active();
}

void MprisPlayerAdaptor::Next()
{
    m_player.listening().next();
}

void MprisPlayerAdaptor::Previous()
{
    m_player.listening().previous();
}

void MprisPlayerAdaptor::Pause()
{
    m_player.listening().pause();
}

void MprisPlayerAdaptor::PlayPause()
{
    m_player.listening().playPause();
}

void MprisPlayerAdaptor::Stop()
{
    m_player.listening().stop();
}

void MprisPlayerAdaptor::Play()
{
    m_player.listening().play();
}
