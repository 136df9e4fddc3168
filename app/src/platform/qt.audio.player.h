#pragma once

#include "audio.player.h"

#include <QMediaPlayer>

#include <chrono>
#include <memory>

class QAudioOutput;

// AudioPlayer over QMediaPlayer and the system's default audio output.
class QtAudioPlayer final : public AudioPlayer
{
    Q_OBJECT

public:
    // timeout bounds how long loading a file may take.
    explicit QtAudioPlayer(std::chrono::milliseconds timeout = std::chrono::seconds(10), QObject *parent = nullptr);
    ~QtAudioPlayer() override;

    QCoro::Task<> setFilePath(QString path) override;
    QCoro::Task<> play() override;
    void pause() override;
    void stop() override;
    void release() override;

    // Milliseconds into the file (for tests).
    qint64 position() const { return m_player ? m_player->position() : 0; }

Q_SIGNALS:
    // Once per load and per playback, so that a waiting step is resumed once
    // however many changes of the player come at a time.
    void loadSettled();
    void playbackEnded();

private:
    void ensurePlayer();
    void onMediaStatusChanged(QMediaPlayer::MediaStatus status);
    void onPlaybackStateChanged(QMediaPlayer::PlaybackState state);
    void onError(QMediaPlayer::Error error, const QString &message);
    void settleLoad(const QString &error = {});
    void endPlayback();

    std::chrono::milliseconds m_timeout;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    bool m_loading = false;
    bool m_playing = false;
    QString m_loadError;
};
