#pragma once

#include "practice.mode.screen.h"

#include <QCoroTask>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

class AudioPlayer;
class TextToSpeech;

// Listen: the user's recording of the item played back, or, without one, the
// text read by speech synthesis while its words light up. "Completed" unlocks
// at the end of the recording, or once the progress count (or the speech)
// has reached its end.
class ListenScreen : public PracticeModeScreen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened from the mode choice")
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY stateChanged)

public:
    enum class State { stopped, playing, paused };

    explicit ListenScreen(ItemWithTags itemWithTags);
    ~ListenScreen() override;

    State state() const { return m_state; }
    bool playing() const { return m_state == State::playing; }
    // 0…1: the progress count of the speech; stays 0 for a recording.
    double progress() const { return m_progress; }
    std::optional<QString> recordingPath() const { return m_recordingPath; }
    TextToSpeech *speechEngine() const { return m_tts.get(); }
    AudioPlayer *player() const { return m_player.get(); }

    // The expected length of the spoken text: 600 ms a word.
    static std::chrono::milliseconds expectedLength(const QString &text);
    // Tests drive the progress count by hand with a long interval.
    void setTickInterval(std::chrono::milliseconds interval) { m_progressTimer.setInterval(interval); }
    bool progressCounting() const { return m_progressTimer.isActive(); }

    // The centred button: "Stop Audio" while playing, else "Play Audio".
    Q_INVOKABLE void playOrStop();

    QCoro::Task<> _checkForRecording();
    QCoro::Task<> _play();
    QCoro::Task<> _stop();
    // One tick of the progress timer.
    void _onProgressTick();

Q_SIGNALS:
    void progressChanged();
    void stateChanged();

protected:
    void onClose() override;

private:
    void _initTts();
    QCoro::Task<> _playTts();
    QCoro::Task<> _playFile();
    QCoro::Task<> _stopTts();
    void _stopFile();
    void _startProgressTimer();
    void ensurePlayer();
    void setState(State state);
    void setProgress(double progress);

    State m_state = State::stopped;
    double m_progress = 0;
    int m_ticks = 0; // since the progress count last started from 0
    std::optional<QString> m_recordingPath;
    std::unique_ptr<TextToSpeech> m_tts;
    std::unique_ptr<AudioPlayer> m_player;
    QTimer m_progressTimer;
};
