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

Q_SIGNALS:
    // Any change of the underlying player, its release included.
    void playerEvent();

private:
    void ensurePlayer();
    void onMediaStatusChanged(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error, const QString &message);

    std::chrono::milliseconds m_timeout;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player;
    bool m_loading = false;
    QString m_loadError;
};
