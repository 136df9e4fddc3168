/*
 * Plays a list of tracks through one coroutine, run(), which takes each item through its title,
 * its recording or text, and a timed pause. The engines' signals and the pause timer all arrive at
 * endStep(), which wakes the coroutine waiting in stepEnd(). The controls never steer a running
 * coroutine directly: they call halt(), which raises m_generation, and the old run returns once it
 * sees that its own number is out of date. m_index and m_step outlive the run, so a new run()
 * after a pause takes up the same step.
 */
#include "due.listening.h"

#include "authenticated.service.h"
#include "globals/dev.global.h"
#include "kept.recordings.h"
#include "listening.voice.h"
#include "platform/audio.player.h"
#include "platform/platform.factory.h"
#include "platform/text.to.speech.h"

#include <QCoroTimer>
#include <QPointer>
#include <utility>

namespace {

void log(const QString &message)
{
    d(QStringLiteral("listening: ") + message);
}

} // namespace

DueListening::DueListening(std::chrono::milliseconds pauseAfterItem, QObject *parent)
    : QObject(parent)
{
    m_pauseTimer.setSingleShot(true);
    m_pauseTimer.setInterval(pauseAfterItem);
    connect(&m_pauseTimer, &QTimer::timeout, this, &DueListening::endStep);
    // Every way out of the account (sign-out, a refused session, a deleted
    // account) forgets the user here.
    if (gi.isRegistered<AuthenticatedService>()) {
        // Checked only during construction, so the service has to be registered before this object
        // is built for a sign-out to end listening.
        connect(&AuthenticatedService::g(), &AuthenticatedService::userChanged, this, [this] {
            if (!AuthenticatedService::g().isAuthenticated())
                stop();
        });
    }
}

DueListening::~DueListening()
{
    // A run still waiting returns (after its hop, to find this gone).
    halt();
}

std::optional<ListeningTrack> DueListening::current() const
{
    // After the last item run() leaves m_index equal to count() until stop() resets it, and at()
    // would then be out of range.
    if (!active() || m_index >= count())
        return std::nullopt;
    return m_tracks.at(m_index);
}

QString DueListening::title() const
{
    const std::optional<ListeningTrack> track = current();
    return track ? track->title : QString();
}

QString DueListening::position() const
{
    return active() ? tr("%1 of %2").arg(m_index + 1).arg(count()) : QString();
}

void DueListening::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT changed();
}

void DueListening::start(QList<ListeningTrack> tracks)
{
    if (tracks.isEmpty())
        return;
    // The old run must be outdated before the list changes, since it would otherwise go on with
    // its index in the new tracks.
    halt();
    m_tracks = std::move(tracks);
    m_index = 0;
    m_step = Step::title;
    // Set directly rather than through setState(), which would send no signal if another list was
    // already playing.
    m_state = State::playing;
    Q_EMIT changed();
    run();
}

void DueListening::playPause()
{
    if (m_state == State::playing)
        pause();
    else
        play();
}

void DueListening::play()
{
    if (m_state != State::paused)
        return;
    setState(State::playing);
    // The new run starts at the m_step the pause left behind, so a title already announced is not
    // repeated during the body.
    run();
}

void DueListening::pause()
{
    if (m_state != State::playing)
        return;
    halt(true);
    setState(State::paused);
}

void DueListening::next()
{
    if (!active())
        return;
    if (m_index + 1 >= count()) {
        stop();
        return;
    }
    moveTo(m_index + 1);
}

void DueListening::previous()
{
    if (active())
        moveTo(std::max(m_index - 1, 0));
}

void DueListening::moveTo(int index)
{
    // Called without keepRecording, so a paused recording is let go too and m_resumeFile cannot
    // carry it over to another item.
    halt();
    m_index = index;
    m_step = Step::title;
    Q_EMIT changed();
    // A paused session stays paused, at the start of the item it moved to.
    if (m_state == State::playing)
        run();
}

void DueListening::stop()
{
    if (!active())
        return;
    halt();
    m_tracks.clear();
    m_index = 0;
    m_step = Step::title;
    m_state = State::stopped;
    Q_EMIT changed();
}

void DueListening::halt(bool keepRecording)
{
    // Raised before anything is stopped, so that a coroutine woken from here on finds its
    // generation outdated.
    ++m_generation;
    m_pauseTimer.stop();
    m_tts.reset(); // ends its utterance
    // Only a recording that has started to play is kept. One still loading is released even on a
    // pause, and play() then looks it up and loads it again.
    if (keepRecording && m_playingFile) {
        m_player->pause();
        m_resumeFile = true;
    } else if (std::unique_ptr<AudioPlayer> player = std::move(m_player)) {
        player->release();
        m_resumeFile = false;
    }
    m_playingFile = false;
    // Wakes the coroutine suspended in stepEnd(); without this it would stay suspended and never
    // reach its generation check.
    endStep();
}

void DueListening::endStep()
{
    // The flag keeps an end that comes before anyone waits: StepWait then does not suspend at all.
    m_stepOver = true;
    // The list is emptied before the first waiter is resumed, so a wait added meanwhile is left
    // for the next end and no handle is resumed twice.
    for (std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
        waiter.resume();
}

// The engines' own tasks complete at the end on some back ends and at once on
// others: a step has ended when an engine event (or a cut) says so.
QCoro::Task<> DueListening::stepEnd()
{
    co_await StepWait{*this};
    QCoro::Task<> hop = outOfSignal();
    co_await hop;
}

// Goes on from the event loop, not from inside an engine's own signal: what
// follows may let go of that engine, and Qt's media objects must not be
// destroyed while they emit.
QCoro::Task<> DueListening::outOfSignal()
{
    // A zero timeout still needs a turn of the event loop. The function is static and touches no
    // member, as the object may be destroyed before the hop is over.
    QCoro::Task<> hop = QCoro::sleepFor(std::chrono::milliseconds(0));
    co_await hop;
}

QCoro::Task<> DueListening::speak(QString text)
{
    // Cleared before the engine starts, so an end signalled while the calls below are awaited
    // still counts for the caller's stepEnd().
    m_stepOver = false;
    // A text of only spaces would never start, and so never end.
    if (text.trimmed().isEmpty()) {
        log(QStringLiteral("nothing to read aloud"));
        endStep();
        co_return;
    }
    m_tts = PlatformFactory<TextToSpeech>::g().make();
    TextToSpeech *tts = m_tts.get();
    // Completion, cancelling and failure all end the step alike, so an utterance that fails is
    // passed over and listening goes on.
    connect(tts, &TextToSpeech::completed, this, &DueListening::endStep);
    connect(tts, &TextToSpeech::cancelled, this, &DueListening::endStep);
    connect(tts, &TextToSpeech::errorOccurred, this, [this](const QString &message) {
        log(QStringLiteral("speech failed: ") + message);
        endStep();
    });
    // These answer at once: nothing can end the engine between them.
    co_await tts->setVolume(ListeningVoice::volume);
    co_await tts->setSpeechRate(ListeningVoice::speechRate);
    co_await tts->setPitch(ListeningVoice::pitch);
    QCoro::Task<> spoken = tts->speak(text);
    co_await spoken;
}

void DueListening::makePlayer()
{
    m_player = PlatformFactory<AudioPlayer>::g().make();
    connect(m_player.get(), &AudioPlayer::processingStateChanged, this, [this](AudioPlayer::ProcessingState state) {
        if (state == AudioPlayer::ProcessingState::completed)
            endStep();
    });
    connect(m_player.get(), &AudioPlayer::errorOccurred, this, [this](const QString &message) {
        // Stored before the step ends, because playRecording() tells a failure from a normal end
        // by this text alone.
        m_playbackError = message;
        endStep();
    });
}

// True when the recording played to its end; false, with one log line, when
// it would not play. Returns early (true) when the run was cut short.
QCoro::Task<bool> DueListening::playRecording(QString path)
{
    const QPointer<DueListening> alive(this);
    const quint64 generation = m_generation;
    m_playbackError.clear();
    // When resuming, the player already holds the file: loading is skipped and the path, which
    // run() passes empty, is not used.
    if (!m_resumeFile) {
        makePlayer();
        QString failure;
        try {
            QCoro::Task<> loaded = m_player->setFilePath(path);
            co_await loaded;
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        // The pointer is tested first, since m_generation may only be read while the object
        // exists. The same check follows the other waits.
        if (!alive || generation != m_generation)
            co_return true;
        if (!failure.isEmpty()) {
            m_playbackError = failure;
            QCoro::Task<> hop = outOfSignal();
            co_await hop;
            if (!alive || generation != m_generation)
                co_return true;
        }
    }
    // The error may come from the exception above or from errorOccurred during loading; either way
    // play() is not called.
    if (m_playbackError.isEmpty()) {
        m_stepOver = false;
        m_resumeFile = false;
        m_playingFile = true;
        QCoro::Task<> played = m_player->play();
        co_await played;
        if (!alive || generation != m_generation)
            co_return true;
        co_await stepEnd();
        if (!alive || generation != m_generation)
            co_return true;
        m_playingFile = false;
    }
    if (std::unique_ptr<AudioPlayer> player = std::move(m_player))
        player->release();
    if (m_playbackError.isEmpty())
        co_return true;
    log(QStringLiteral("the recording of item %1 will not play (%2); reading the text instead")
            .arg(m_tracks.at(m_index).itemId)
            .arg(m_playbackError));
    co_return false;
}

QCoro::Task<> DueListening::run()
{
    const QPointer<DueListening> alive(this);
    const quint64 generation = m_generation;
    const auto cutShort = [&alive, generation, this] { return !alive || generation != m_generation; };
    while (m_index < count()) {
        // A copy, because the list can be replaced or cleared while this coroutine is suspended.
        const ListeningTrack track = m_tracks.at(m_index);
        if (m_step == Step::title) {
            QCoro::Task<> said = speak(track.title);
            co_await said;
            if (cutShort())
                co_return;
            co_await stepEnd();
            if (cutShort())
                co_return;
            m_tts.reset();
            m_step = Step::body;
        }
        if (m_step == Step::body) {
            std::optional<QString> recording;
            if (!m_resumeFile) {
                try {
                    QCoro::Task<std::optional<QString>> found = KeptRecordings::find(track.itemId);
                    recording = co_await found;
                } catch (const std::exception &error) {
                    // A failed lookup leaves the recording empty, so the text is read instead.
                    log(QStringLiteral("recordings could not be looked up: ") + QString::fromUtf8(error.what()));
                }
                if (cutShort())
                    co_return;
            }
            bool played = false;
            if (recording || m_resumeFile) {
                QCoro::Task<bool> playing = playRecording(recording.value_or(QString()));
                played = co_await playing;
                if (cutShort())
                    co_return;
            }
            if (!played) {
                QCoro::Task<> read = speak(track.text);
                co_await read;
                if (cutShort())
                    co_return;
                co_await stepEnd();
                if (cutShort())
                    co_return;
            }
            m_tts.reset();
            m_step = Step::pause;
        }
        // Still true from the step before; left so, stepEnd() would not wait for the timer. A run
        // resumed in this step comes straight here and waits the full pause again.
        m_stepOver = false;
        m_pauseTimer.start();
        co_await stepEnd();
        if (cutShort())
            co_return;
        ++m_index;
        m_step = Step::title;
        // After the last item no signal is sent here, as stop() sends its own once the list is
        // cleared.
        if (m_index < count())
            Q_EMIT changed();
    }
    stop();
}
