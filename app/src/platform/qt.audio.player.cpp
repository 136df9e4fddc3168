/*
 * Wraps QMediaPlayer's callbacks in coroutines that return once a file has loaded or playback has
 * ended. setFilePath and play set a flag, start the player and wait on a signal of this object;
 * the callbacks clear the flag through settleLoad and endPlayback, which emit that signal. release
 * destroys the player and ends both waits, and a later setFilePath builds a new one.
 */
#include "qt.audio.player.h"

#include <QAudioOutput>
#include <QCoroSignal>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include <stdexcept>

QtAudioPlayer::QtAudioPlayer(std::chrono::milliseconds timeout, QObject *parent)
    : AudioPlayer(parent)
    , m_timeout(timeout)
{
}

QtAudioPlayer::~QtAudioPlayer()
{
    // Also lets a waiting load or playback return.
    release();
}

void QtAudioPlayer::ensurePlayer()
{
    if (m_player)
        return;
    m_output = std::make_unique<QAudioOutput>();
    m_player = std::make_unique<QMediaPlayer>();
    m_player->setAudioOutput(m_output.get());
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, &QtAudioPlayer::onMediaStatusChanged);
    connect(m_player.get(), &QMediaPlayer::playbackStateChanged, this, &QtAudioPlayer::onPlaybackStateChanged);
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this, &QtAudioPlayer::onError);
}

QCoro::Task<> QtAudioPlayer::setFilePath(QString path)
{
    // Said plainly here: the media back end reports a missing file vaguely.
    if (!QFileInfo(path).isFile())
        throw std::runtime_error(QStringLiteral("there is no recording at %1").arg(path).toStdString());
    ensurePlayer();
    const QUrl source = QUrl::fromLocalFile(path);
    const auto status = m_player->mediaStatus();
    // A recording played to its end also passes this test, so replaying it needs no new load.
    if (m_player->source() == source && status != QMediaPlayer::InvalidMedia && status != QMediaPlayer::NoMedia
        && status != QMediaPlayer::LoadingMedia) {
        // The same file again: QMediaPlayer ignores it, so rewind instead.
        m_player->stop();
        m_player->setPosition(0);
        setProcessingState(ProcessingState::ready);
        co_return;
    }

    // Set before setSource, since settleLoad ignores outcomes while the flag is down. If loading
    // settles within that call, the loop below is skipped.
    m_loading = true;
    m_loadError.clear();
    setProcessingState(ProcessingState::loading);
    m_player->setSource(source);
    const QPointer<QtAudioPlayer> alive(this);
    while (m_loading) {
        const auto settled = co_await qCoro(this, &QtAudioPlayer::loadSettled, m_timeout);
        if (!alive)
            co_return;
        // An empty result means the timeout passed; settling here clears the flag and so ends the
        // loop.
        if (!settled)
            settleLoad(QStringLiteral("the recording did not load"));
    }
    // release settles the load without an error, so only the missing player tells it from success.
    if (!m_player)
        co_return; // released meanwhile
    if (!m_loadError.isEmpty()) {
        const QString message = m_loadError;
        // Dropping the source keeps play from starting a failed file and lets the same path be
        // loaded afresh.
        m_player->setSource(QUrl());
        setProcessingState(ProcessingState::idle);
        throw std::runtime_error(message.toStdString());
    }
    setProcessingState(ProcessingState::ready);
}

QCoro::Task<> QtAudioPlayer::play()
{
    if (!m_player || m_player->mediaStatus() == QMediaPlayer::NoMedia || m_playing)
        co_return;
    if (processingState() == ProcessingState::completed)
        setProcessingState(ProcessingState::ready);
    m_playing = true;
    m_player->play();
    // If the player did not start, no later state change would end the wait.
    if (m_player->playbackState() != QMediaPlayer::PlayingState) {
        m_playing = false;
        co_return;
    }
    const QPointer<QtAudioPlayer> alive(this);
    while (m_playing) {
        co_await qCoro(this, &QtAudioPlayer::playbackEnded);
        if (!alive)
            co_return;
    }
}

void QtAudioPlayer::pause()
{
    // Leaving the playing state also ends a waiting play(); another play() resumes from here.
    if (m_player)
        m_player->pause();
}

void QtAudioPlayer::stop()
{
    if (m_player)
        m_player->stop();
}

void QtAudioPlayer::release()
{
    if (!m_player)
        return;
    // With the callbacks cut off, stop() no longer ends the waits, so both are settled by hand
    // below, once the player is gone.
    m_player->disconnect(this);
    m_player->stop();
    m_player.reset(); // before the output it plays into
    m_output.reset();
    setProcessingState(ProcessingState::idle);
    settleLoad();
    endPlayback();
}

void QtAudioPlayer::onMediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    if (status == QMediaPlayer::EndOfMedia)
        setProcessingState(ProcessingState::completed);
    else if (status == QMediaPlayer::LoadedMedia)
        settleLoad();
    else if (status == QMediaPlayer::InvalidMedia)
        settleLoad(QStringLiteral("the recording cannot be played"));
}

void QtAudioPlayer::onPlaybackStateChanged(QMediaPlayer::PlaybackState state)
{
    if (state != QMediaPlayer::PlayingState)
        endPlayback();
}

void QtAudioPlayer::onError(QMediaPlayer::Error, const QString &message)
{
    const QString text = message.isEmpty() ? QStringLiteral("the recording cannot be played") : message;
    // A load failure reaches the caller as setFilePath's exception; other errors go out as a
    // signal.
    if (m_loading) {
        settleLoad(text);
        return;
    }
    Q_EMIT errorOccurred(text);
    endPlayback();
}

void QtAudioPlayer::settleLoad(const QString &error)
{
    // The first outcome wins: when an error is followed by InvalidMedia, the first message is
    // kept.
    if (!m_loading)
        return;
    m_loading = false;
    m_loadError = error;
    Q_EMIT loadSettled();
}

void QtAudioPlayer::endPlayback()
{
    if (!m_playing)
        return;
    // Cleared before the signal, because the resumed play() tests it again.
    m_playing = false;
    Q_EMIT playbackEnded();
}
