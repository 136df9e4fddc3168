#pragma once

#include "globals/service.registry.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <coroutine>
#include <memory>
#include <vector>

class AudioPlayer;
class TextToSpeech;

// One item as listening plays it.
struct ListeningTrack
{
    qint64 itemId = 0;
    QString title;
    QString text;
    QStringList tags;

    friend bool operator==(const ListeningTrack &, const ListeningTrack &) = default;
};

// Listening to what is due, hands free: each item's title is announced, then
// the user's own recording plays (without one, or when it will not play, the
// text is read by speech synthesis), then a short pause, then the next item.
// It lives beside the screens, so it plays on while the user moves about the
// app, and it ends at sign-out. It is study: it grades nothing.
//
// previous() at the first item starts that item again; next() at the last
// item ends listening, as reaching the end does. A pause in speech starts
// that utterance again on play(); a recording goes on where it paused.
class DueListening : public QObject, public Registered<DueListening>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Listening is under way, playing or paused.
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY changed)
    Q_PROPERTY(int index READ index NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // "3 of 12"
    Q_PROPERTY(QString position READ position NOTIFY changed)

public:
    enum class State { stopped, playing, paused };
    // What of the current item plays: its title, its recording or text, the
    // pause after it.
    enum class Step { title, body, pause };

    static constexpr std::chrono::milliseconds defaultPause{2000};

    // Not default-constructible, so QML takes the registered instance. Stops
    // when the registered AuthenticatedService signs the user out.
    explicit DueListening(std::chrono::milliseconds pauseAfterItem, QObject *parent = nullptr);
    ~DueListening() override;

    // Plays the tracks from the first; listening under way gives way to it.
    // An empty list changes nothing.
    void start(QList<ListeningTrack> tracks);

    Q_INVOKABLE void playPause();
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void next();
    Q_INVOKABLE void previous();
    Q_INVOKABLE void stop();

    State state() const { return m_state; }
    Step step() const { return m_step; }
    bool active() const { return m_state != State::stopped; }
    bool playing() const { return m_state == State::playing; }
    int index() const { return m_index; }
    int count() const { return int(m_tracks.size()); }
    const QList<ListeningTrack> &tracks() const { return m_tracks; }
    // The item listened to; none when stopped.
    std::optional<ListeningTrack> current() const;
    QString title() const;
    QString position() const;
    bool canGoNext() const { return active() && m_index + 1 < count(); }
    bool canGoPrevious() const { return active(); }

    // What plays now (none between steps).
    TextToSpeech *speechEngine() const { return m_tts.get(); }
    AudioPlayer *player() const { return m_player.get(); }

Q_SIGNALS:
    void changed();

private:
    // Suspends until the step under way ends or is cut short; resumed at
    // once, not through a queued signal, so each wait is woken exactly once.
    struct StepWait
    {
        DueListening &listening;
        bool await_ready() const noexcept { return listening.m_stepOver; }
        void await_suspend(std::coroutine_handle<> waiter) { listening.m_waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    QCoro::Task<> run();
    QCoro::Task<> speak(QString text);
    QCoro::Task<> stepEnd();
    static QCoro::Task<> outOfSignal();
    QCoro::Task<bool> playRecording(QString path);
    void makePlayer();
    void endStep();
    // Ends what plays now; the run under way returns. keepRecording: a
    // recording playing is paused rather than let go, to go on later.
    void halt(bool keepRecording = false);
    void moveTo(int index);
    void setState(State state);

    State m_state = State::stopped;
    Step m_step = Step::title;
    int m_index = 0;
    QList<ListeningTrack> m_tracks;
    quint64 m_generation = 0; // a new run, a pause or a move: the old run returns
    bool m_stepOver = true;
    std::vector<std::coroutine_handle<>> m_waiters;
    bool m_playingFile = false;   // the player is playing the current recording
    bool m_resumeFile = false;    // the player holds the current recording, paused
    QString m_playbackError;      // the recording stopped with an error
    std::unique_ptr<TextToSpeech> m_tts;
    std::unique_ptr<AudioPlayer> m_player;
    QTimer m_pauseTimer;
};
