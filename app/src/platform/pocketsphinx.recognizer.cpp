/*
 * Turns microphone audio into text with a decoder that lives on its own thread. initialize() loads
 * the model, listen() opens the microphone and starts a run, and onAudio() passes the sound on;
 * results, errors and the end of a run come back as signals. Commands to the decoder are queued,
 * so it handles them in the order they were sent. The number in m_run tells the current run from
 * earlier ones, whose late results and endings are dropped.
 */
#include "pocketsphinx.recognizer.h"

#include "audio.recorder.h"
#include "globals/dev.global.h"
#include "sphinx.decoder.h"

#include <QAudioFormat>
#include <QAudioSource>
#include <QCoroSignal>
#include <QMediaDevices>
#include <QPointer>

namespace {

// 16000 samples a second, one channel, 2 bytes each: 32000 bytes, so the two-second buffer takes
// 64000.
constexpr int bytesPerSecond = 16000 * 2;
// How long the microphone stays open after a run; what it hears meanwhile is
// held for the next run, so a quick restart misses nothing.
constexpr int holdMs = 2000;

QAudioFormat pcm16kMono()
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

QString PocketSphinxRecognizer::defaultModelDir()
{
    return QStringLiteral("/usr/share/pocketsphinx/model/en-us");
}

PocketSphinxRecognizer::PocketSphinxRecognizer(QString modelDir, std::function<QAudioDevice()> inputDevice,
                                               QObject *parent)
    : SpeechRecognizer(parent)
    , m_modelDir(std::move(modelDir))
    , m_inputDevice(inputDevice ? std::move(inputDevice) : [] { return QMediaDevices::defaultAudioInput(); })
    , m_decoder(new SphinxDecoder)
{
    m_release.setSingleShot(true);
    connect(&m_release, &QTimer::timeout, this, [this] {
        if (!m_listening)
            closeMicrophone();
    });
    m_thread.setObjectName(QStringLiteral("speech"));
    // The decoder has no parent, since Qt does not move an object that has one. Its signals now
    // cross threads and are queued, so the slots below run on this object's thread.
    m_decoder->moveToThread(&m_thread);
    connect(m_decoder, &SphinxDecoder::loaded, this, &PocketSphinxRecognizer::onLoaded);
    connect(m_decoder, &SphinxDecoder::result, this, &PocketSphinxRecognizer::onResult);
    connect(m_decoder, &SphinxDecoder::error, this, &PocketSphinxRecognizer::onError);
    connect(m_decoder, &SphinxDecoder::runEnded, this, &PocketSphinxRecognizer::onRunEnded);
    m_thread.start();
}

PocketSphinxRecognizer::~PocketSphinxRecognizer()
{
    // Closed first, so no more audio is queued. The blocking delete needs the thread's event loop,
    // so it must come before quit().
    closeMicrophone();
    // The decoder goes on its own thread.
    QMetaObject::invokeMethod(m_decoder, [decoder = m_decoder] { delete decoder; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QCoro::Task<bool> PocketSphinxRecognizer::initialize(ErrorHandler onError, StatusHandler onStatus)
{
    m_onError = std::move(onError);
    m_onStatus = std::move(onStatus);
    if (m_broken || m_inputDevice().isNull())
        co_return false;
    const QPointer<PocketSphinxRecognizer> alive(this);
    // Only the first call starts a load. Calls made meanwhile wait for the same one, and after a
    // failed load later calls return false without another try.
    if (m_model == Model::unloaded) {
        m_model = Model::loading;
        QMetaObject::invokeMethod(m_decoder, "load", Qt::QueuedConnection, Q_ARG(QString, m_modelDir));
    }
    while (m_model == Model::loading) {
        co_await qCoro(this, &PocketSphinxRecognizer::loadFinished);
        // This object may have been destroyed during the wait, so m_model must not be read before
        // this check.
        if (!alive)
            co_return false;
    }
    co_return m_model == Model::ready;
}

void PocketSphinxRecognizer::onLoaded(bool ok, const QString &message)
{
    // Set before loadFinished is emitted, because a waiting initialize() reads it when it wakes.
    m_model = ok ? Model::ready : Model::missing;
    if (!ok) {
        d(QStringLiteral("speech: ") + message);
        if (m_onError)
            m_onError(message, true);
    }
    Q_EMIT loadFinished();
}

void PocketSphinxRecognizer::setExpectedWords(QStringList words, int next)
{
    QMetaObject::invokeMethod(m_decoder, "setExpectedWords", Qt::QueuedConnection, Q_ARG(QStringList, words),
                              Q_ARG(int, next));
}

QCoro::Task<> PocketSphinxRecognizer::listen(ListenOptions options, ResultHandler onResult)
{
    // Replaced even when a run is already under way, so that run's further results go to the new
    // handler.
    m_onResult = std::move(onResult);
    if (m_listening || m_model != Model::ready)
        co_return;
    if (!openMicrophone()) {
        // From now on initialize() returns false.
        m_broken = true;
        const QString message = QStringLiteral("the microphone could not be opened");
        d(QStringLiteral("speech: ") + message);
        if (m_onError)
            m_onError(message, true);
        co_return;
    }
    m_release.stop();
    m_listening = true;
    // Raised before the run starts, so answers still on their way from the previous run no longer
    // match.
    ++m_run;
    QMetaObject::invokeMethod(m_decoder, "startRun", Qt::QueuedConnection, Q_ARG(int, m_run),
                              Q_ARG(int, int(options.pauseFor.count())), Q_ARG(int, int(options.listenFor.count())),
                              Q_ARG(bool, options.partialResults));
    if (m_onStatus)
        m_onStatus(QString::fromLatin1(listening));
}

bool PocketSphinxRecognizer::openMicrophone()
{
    // During the hold after a run the source is still open, and reusing it keeps the audio without
    // a gap.
    if (m_source)
        return true;
    const QAudioDevice device = m_inputDevice();
    if (device.isNull())
        return false;
    if (gi.isRegistered<AudioRecorder>())
        AudioRecorder::g().releaseMicrophone();
    m_source = new QAudioSource(device, pcm16kMono(), this);
    // Room for two seconds, so a busy moment loses nothing.
    m_source->setBufferSize(bytesPerSecond * 2);
    m_input = m_source->start();
    // The source already exists when starting fails, so it is removed; otherwise the next call
    // would take it for an open microphone.
    if (!m_input || m_source->error() != QAudio::NoError) {
        closeMicrophone();
        return false;
    }
    connect(m_input, &QIODevice::readyRead, this, &PocketSphinxRecognizer::onAudio);
    return true;
}

void PocketSphinxRecognizer::closeMicrophone()
{
    m_release.stop();
    // The device belongs to the source and goes with it. Null also makes onAudio() ignore a late
    // call.
    m_input = nullptr;
    QMetaObject::invokeMethod(m_decoder, "dropHeldAudio", Qt::QueuedConnection);
    if (m_source) {
        m_source->stop();
        delete m_source;
        m_source = nullptr;
    }
}

void PocketSphinxRecognizer::onAudio()
{
    if (!m_input)
        return;
    // Between runs too: the decoder holds it for the next run.
    QMetaObject::invokeMethod(m_decoder, "feed", Qt::QueuedConnection, Q_ARG(QByteArray, m_input->readAll()));
}

void PocketSphinxRecognizer::stop()
{
    // Queued ahead of the dropHeldAudio that closeMicrophone() sends. m_listening stays true until
    // the decoder reports the end of the run, so a listen() before that starts nothing.
    QMetaObject::invokeMethod(m_decoder, "stopRun", Qt::QueuedConnection, Q_ARG(int, m_run));
    closeMicrophone();
}

double PocketSphinxRecognizer::audioSeconds() const
{
    return m_decoder->audioSeconds();
}

double PocketSphinxRecognizer::decodingSeconds() const
{
    return m_decoder->decodingSeconds();
}

void PocketSphinxRecognizer::onResult(int run, const QString &text, bool final)
{
    if (run != m_run || !m_onResult)
        return;
    const ResultHandler handler = m_onResult; // a handler may start the next run
    // Empty text becomes an empty list, not a list with one empty string.
    handler(SpeechResult{text.isEmpty() ? QStringList() : QStringList{text}, final});
}

void PocketSphinxRecognizer::onError(int run, const QString &message, bool permanent)
{
    d(QStringLiteral("speech: ") + message);
    // A late permanent error from an earlier run does not disable the recogniser, though the error
    // handler still hears of it.
    if (permanent && run == m_run)
        m_broken = true;
    if (m_onError)
        m_onError(message, permanent);
}

void PocketSphinxRecognizer::onRunEnded(int run)
{
    if (run != m_run)
        return;
    // Cleared, and the hold started, before the status handler runs: the handler may call listen()
    // at once, which then passes its check and stops the timer.
    m_listening = false;
    // After stop() the microphone is already closed, so there is nothing to hold.
    if (m_source)
        m_release.start(holdMs);
    if (m_onStatus) {
        // The copy keeps the handler alive if it calls initialize(), which replaces m_onStatus.
        const StatusHandler handler = m_onStatus;
        handler(QString::fromLatin1(notListening));
    }
}
