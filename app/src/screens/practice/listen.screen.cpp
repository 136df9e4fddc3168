/*
 * Plays an item's text, from a kept recording when one is found and otherwise through text to
 * speech, and marks the practice completed at the end. The constructor starts the lookup, which
 * picks the source and begins playing; m_recordingPath then steers _play() and _stop() to the file
 * or the speech branch. Speech takes its state mostly from the engine's signals and paces
 * m_progress with a timer, while the file branch sets the state itself and runs no timer.
 * Coroutines check guard() after a wait, as the screen may be gone by then.
 */
#include "listen.screen.h"

#include "globals/dev.global.h"
#include "karaoke.text.h"
#include "platform/audio.player.h"
#include "platform/platform.factory.h"
#include "platform/text.to.speech.h"
#include "services/kept.recordings.h"
#include "services/listening.voice.h"

namespace {

constexpr std::chrono::milliseconds tick(100);
constexpr std::chrono::milliseconds perWord(600);

QString errorLine(const QString &message)
{
    return QStringLiteral("error: ") + message;
}

} // namespace

ListenScreen::ListenScreen(ItemWithTags itemWithTags)
    : PracticeModeScreen(QStringLiteral("practice/ListenScreenView.qml"), PracticeMode::listen,
                         std::move(itemWithTags))
{
    m_progressTimer.setInterval(tick);
    connect(&m_progressTimer, &QTimer::timeout, this, &ListenScreen::_onProgressTick);
    _checkForRecording();
}

ListenScreen::~ListenScreen() = default;

// Ten words make 6000 ms, or 60 ticks. This is an estimate from the word count; the voice's real
// length is not asked for.
std::chrono::milliseconds ListenScreen::expectedLength(const QString &text)
{
    return perWord * KaraokeText::words(text).size();
}

void ListenScreen::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void ListenScreen::setProgress(double progress)
{
    // A return to 0 also restarts the tick count, otherwise the next tick would jump back to the
    // old position.
    if (progress == 0)
        m_ticks = 0;
    if (m_progress == progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}

QCoro::Task<> ListenScreen::_checkForRecording()
{
    const auto alive = guard();
    const qint64 itemId = itemWithTags().item.id();
    std::optional<QString> recording;
    QString failure;
    try {
        recording = co_await KeptRecordings::find(itemId);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!alive)
        co_return;
    // Without a usable lookup the text is still there to be read.
    if (!failure.isEmpty())
        d(errorLine(failure));
    // An engine is made only without a recording, so m_tts stays null when a file is played. A
    // failed lookup counts as no recording.
    if (recording)
        m_recordingPath = *recording;
    else
        _initTts();
    co_await _play();
}

void ListenScreen::_initTts()
{
    m_tts = PlatformFactory<TextToSpeech>::g().make();
    TextToSpeech *tts = m_tts.get();
    // Each start begins from zero; the continued handler below leaves progress and ticks alone, so
    // the pacing picks up where it paused.
    connect(tts, &TextToSpeech::started, this, [this] {
        d(QStringLiteral("Playing"));
        setState(State::playing);
        setProgress(0);
        _startProgressTimer();
    });
    connect(tts, &TextToSpeech::completed, this, [this] {
        d(QStringLiteral("Complete"));
        setState(State::stopped);
        setProgress(1);
        setCompleted();
        m_progressTimer.stop();
    });
    connect(tts, &TextToSpeech::paused, this, [this] {
        d(QStringLiteral("Paused"));
        setState(State::paused);
        m_progressTimer.stop();
    });
    connect(tts, &TextToSpeech::continued, this, [this] {
        d(QStringLiteral("Continued"));
        setState(State::playing);
        _startProgressTimer();
    });
    connect(tts, &TextToSpeech::cancelled, this, [this] {
        d(QStringLiteral("Cancel"));
        setState(State::stopped);
        m_progressTimer.stop();
    });
    connect(tts, &TextToSpeech::errorOccurred, this, [this](const QString &message) {
        d(errorLine(message));
        setState(State::stopped);
        m_progressTimer.stop();
    });
}

void ListenScreen::playOrStop()
{
    if (m_state == State::playing)
        _stop();
    else
        _play();
}

QCoro::Task<> ListenScreen::_play()
{
    if (m_recordingPath)
        return _playFile();
    return _playTts();
}

QCoro::Task<> ListenScreen::_playTts()
{
    const auto alive = guard();
    if (!m_tts)
        co_return; // the recording lookup has not answered yet
    TextToSpeech *tts = m_tts.get();
    // Each setting is awaited before speak(), so the text is spoken after all three have been
    // answered.
    co_await tts->setVolume(ListeningVoice::volume);
    if (!alive)
        co_return;
    co_await tts->setSpeechRate(ListeningVoice::speechRate);
    if (!alive)
        co_return;
    co_await tts->setPitch(ListeningVoice::pitch);
    if (!alive)
        co_return;
    // A text of only spaces has no words to pace the progress by either.
    const QString text = content();
    if (text.trimmed().isEmpty()) {
        d(errorLine(QStringLiteral("there is no text to speak")));
        co_return;
    }
    co_await tts->speak(text);
}

void ListenScreen::ensurePlayer()
{
    // Made on first use and kept, so repeated plays do not connect the handlers twice.
    if (m_player)
        return;
    m_player = PlatformFactory<AudioPlayer>::g().make();
    connect(m_player.get(), &AudioPlayer::processingStateChanged, this, [this](AudioPlayer::ProcessingState state) {
        if (state != AudioPlayer::ProcessingState::completed)
            return;
        setCompleted();
        setState(State::stopped);
    });
    connect(m_player.get(), &AudioPlayer::errorOccurred, this, [this](const QString &message) {
        d(errorLine(message));
        setState(State::stopped);
    });
}

QCoro::Task<> ListenScreen::_playFile()
{
    const auto alive = guard();
    ensurePlayer();
    AudioPlayer *player = m_player.get();
    const QString path = *m_recordingPath;
    // A recording deleted or spoilt since it was made: said, and the screen
    // stays usable.
    QString failure;
    try {
        co_await player->setFilePath(path);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!alive)
        co_return;
    if (!failure.isEmpty()) {
        d(errorLine(failure));
        setState(State::stopped);
        co_return;
    }
    // No started signal is handled for the player, so the state is set here, after the path was
    // accepted and before play() is awaited.
    setState(State::playing);
    co_await player->play();
}

QCoro::Task<> ListenScreen::_stop()
{
    if (m_recordingPath) {
        _stopFile();
        co_return;
    }
    co_await _stopTts();
}

QCoro::Task<> ListenScreen::_stopTts()
{
    const auto alive = guard();
    if (!m_tts)
        co_return;
    const int answer = co_await m_tts->stop();
    // Any answer but 1 leaves state and progress as they were.
    if (!alive || answer != 1)
        co_return;
    setState(State::stopped);
    setProgress(0);
    m_progressTimer.stop();
}

void ListenScreen::_stopFile()
{
    // A recording already completed is stopped; one cut short is paused. Either way the next press
    // plays, as only the playing state leads to _stop().
    if (completed()) {
        if (m_player)
            m_player->stop();
        setState(State::stopped);
    } else {
        if (m_player)
            m_player->pause();
        setState(State::paused);
    }
}

void ListenScreen::_startProgressTimer()
{
    m_progressTimer.start();
}

void ListenScreen::_onProgressTick()
{
    if (m_state != State::playing) {
        m_progressTimer.stop();
        return;
    }
    // Counted in ticks, so that n ticks give exactly n × 100 / D.
    ++m_ticks;
    // With ten words the third tick gives 3 × 100 / 6000 = 0.05. A text without words has length 0
    // and counts as finished at once.
    const double length = double(expectedLength(content()).count());
    const double progress = length > 0 ? m_ticks * double(tick.count()) / length : 1;
    // Reaching 1 completes the practice by the estimate, even if the voice is still speaking; the
    // state stays playing until the engine reports an end.
    if (progress >= 1) {
        setProgress(1);
        setCompleted();
        m_progressTimer.stop();
    } else {
        setProgress(progress);
    }
}

void ListenScreen::onClose()
{
    m_progressTimer.stop();
    if (m_player) {
        // Disconnected first, so that signals from release() no longer reach a screen that is
        // closing; the engine below is treated the same way.
        m_player->disconnect(this);
        m_player->release();
    }
    if (m_tts) {
        m_tts->disconnect(this);
        m_tts->stop(); // not awaited
    }
}
