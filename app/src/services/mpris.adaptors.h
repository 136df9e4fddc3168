/*
 * Declares the two D-Bus faces of the player, one for its identity and one for playback. Qt
 * exports the properties and slots of adaptors that are children of a registered object, under the
 * interface named in their class info. Neither adaptor keeps playback state: changing values are
 * asked of MprisPlayer at each read, and fixed ones are answered inline.
 */
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

class MprisPlayer;

// org.mpris.MediaPlayer2: who the player is.
class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supported)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supported)

public:
    // The object becomes the adaptor's parent and deletes it. The player is only referenced and
    // must outlive that object.
    MprisRootAdaptor(QObject *object, MprisPlayer &player);

    bool canQuit() const { return false; }
    bool canRaise() const { return true; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Kardia"); }
    QString desktopEntry() const { return QStringLiteral("kardia"); }
    // Serves both the URI schemes and the MIME types: the empty lists tell clients that no media
    // can be handed over, in line with the empty OpenUri().
    QStringList supported() const { return {}; }

public Q_SLOTS:
    void Raise();
    // Has to exist as part of the interface, but does nothing, as CanQuit false announces.
    void Quit() {}

private:
    MprisPlayer &m_player;
};

// org.mpris.MediaPlayer2.Player: listening's state and its buttons. Seeking
// is not offered (CanSeek false), so Seek, SetPosition and OpenUri do nothing.
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ one)
    Q_PROPERTY(double MinimumRate READ one)
    Q_PROPERTY(double MaximumRate READ one)
    Q_PROPERTY(double Volume READ one)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canPlay)
    Q_PROPERTY(bool CanPause READ canPause)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)

public:
    MprisPlayerAdaptor(QObject *object, MprisPlayer &player);

    QString playbackStatus() const;
    // Shared by Rate, MinimumRate, MaximumRate and Volume. Equal minimum and maximum rates tell
    // clients that the speed cannot be changed.
    double one() const { return 1.0; }
    QVariantMap metadata() const;
    // Fixed at 0: no progress within an item is reported.
    qlonglong position() const { return 0; }
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const { return false; }
    // Stays true even while nothing plays; what can be done at the moment is told by CanPlay,
    // CanPause, CanGoNext and CanGoPrevious.
    bool canControl() const { return true; }

public Q_SLOTS:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    // The empty slots keep the interface complete, so that a client's call is answered instead of
    // failing as an unknown method.
    void Seek(qlonglong) {}
    void SetPosition(const QDBusObjectPath &, qlonglong) {}
    void OpenUri(const QString &) {}

Q_SIGNALS:
    void Seeked(qlonglong position);

private:
    MprisPlayer &m_player;
};
