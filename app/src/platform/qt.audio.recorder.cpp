#include "qt.audio.recorder.h"

#include "globals/dev.global.h"

#include <QAudioInput>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QPointer>

namespace {

constexpr int bitRate = 128000;
constexpr int sampleRate = 44100;
constexpr int channelCount = 2;
// How long Qt 6.4's capture pipeline may take to go back to playing, in the
// background, after it is built or a recording has ended; a record() that
// comes meanwhile leaves it paused, capturing nothing.
constexpr std::chrono::milliseconds settleTime(1000);

} // namespace

QtAudioRecorder::QtAudioRecorder(std::function<QAudioDevice()> inputDevice, std::chrono::milliseconds timeout,
                                 QObject *parent)
    : AudioRecorder(parent),
      m_inputDevice(inputDevice ? std::move(inputDevice) : [] { return QMediaDevices::defaultAudioInput(); }),
      m_timeout(timeout)
{
}

QtAudioRecorder::~QtAudioRecorder()
{
    // The recorder must go before the session it is attached to.
    m_recorder.reset();
}

void QtAudioRecorder::ensureRecorder()
{
    if (m_recorder)
        return;
    m_session = std::make_unique<QMediaCaptureSession>();
    m_input = std::make_unique<QAudioInput>();
    m_recorder = std::make_unique<QMediaRecorder>();
    m_session->setAudioInput(m_input.get());
    m_session->setRecorder(m_recorder.get());

    QMediaFormat format(QMediaFormat::MPEG4);
    format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
    m_recorder->setMediaFormat(format);
    m_recorder->setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
    m_recorder->setAudioBitRate(bitRate);
    m_recorder->setAudioSampleRate(sampleRate);
    m_recorder->setAudioChannelCount(channelCount);

    m_settled.setRemainingTime(settleTime);
    connect(m_recorder.get(), &QMediaRecorder::recorderStateChanged, this, &QtAudioRecorder::onStateChanged);
    connect(m_recorder.get(), &QMediaRecorder::errorOccurred, this, &QtAudioRecorder::onError);
}

void QtAudioRecorder::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

QCoro::Task<> QtAudioRecorder::untilSettledPhase()
{
    const QPointer<QtAudioRecorder> alive(this);
    while (alive && (m_phase == Phase::cancelling || m_phase == Phase::stopping))
        co_await qCoro(this, &QtAudioRecorder::phaseChanged);
}

QCoro::Task<bool> QtAudioRecorder::start(QString path)
{
    const QPointer<QtAudioRecorder> alive(this);
    // A start called off or a stop finishing leaves the recorder idle soon.
    co_await untilSettledPhase();
    if (!alive)
        co_return false;
    if (m_phase != Phase::idle) {
        Q_EMIT errorOccurred(QStringLiteral("a recording is already running"));
        co_return false;
    }
    const QAudioDevice device = m_inputDevice();
    if (device.isNull()) {
        Q_EMIT errorOccurred(QStringLiteral("there is no microphone"));
        co_return false;
    }
    ensureRecorder();
    m_input->setDevice(device);
    setPhase(Phase::starting);
    // A stop meanwhile calls the start off at once (phaseChanged).
    for (qint64 wait = m_settled.remainingTime(); wait > 0 && m_phase == Phase::starting;
         wait = m_settled.remainingTime()) {
        co_await qCoro(this, &QtAudioRecorder::phaseChanged, std::chrono::milliseconds(wait));
        if (!alive)
            co_return false;
    }
    if (m_phase == Phase::cancelling) {
        setPhase(Phase::idle);
        co_return false;
    }
    m_path = path;
    m_failed = false;
    // Qt refuses to overwrite; an old file at the path is replaced, as asked.
    QFile::remove(path);
    m_recorder->setOutputLocation(QUrl::fromLocalFile(path));
    m_recorder->record();

    while (m_recorder->recorderState() != QMediaRecorder::RecordingState && !m_failed) {
        const auto event = co_await qCoro(this, &QtAudioRecorder::recorderEvent, m_timeout);
        if (!alive)
            co_return false;
        if (!event) {
            m_recorder->stop();
            fail(QStringLiteral("the recorder did not start"));
        }
    }
    if (!m_failed && m_phase == Phase::cancelling) {
        // Called off as it began: what little was written goes.
        co_await finishFile();
        if (!alive)
            co_return false;
        m_settled.setRemainingTime(settleTime);
        settleFile();
        QFile::remove(m_path);
    }
    if (m_failed || m_phase == Phase::cancelling) {
        setPhase(Phase::idle);
        co_return false;
    }
    setPhase(Phase::recording);
    setRecording(true);
    co_return true;
}

QCoro::Task<> QtAudioRecorder::stop()
{
    const QPointer<QtAudioRecorder> alive(this);
    if (m_phase == Phase::starting)
        setPhase(Phase::cancelling);
    if (m_phase != Phase::recording) {
        // Nothing, or a start being called off, or another stop: done once
        // the recorder is idle.
        co_await untilSettledPhase();
        co_return;
    }
    setPhase(Phase::stopping);
    const bool whole = co_await finishFile();
    if (!alive)
        co_return;
    if (!whole)
        fail(QStringLiteral("the recorder did not finish the file"));
    m_settled.setRemainingTime(settleTime);
    if (isRecording()) {
        settleFile();
        setRecording(false);
    }
    setPhase(Phase::idle);
}

QCoro::Task<bool> QtAudioRecorder::finishFile()
{
    m_recorder->stop();
    const QPointer<QtAudioRecorder> alive(this);
    // Stopped means the file is whole: Qt waits for the end of the stream.
    while (m_recorder->recorderState() != QMediaRecorder::StoppedState && !m_failed) {
        const auto event = co_await qCoro(this, &QtAudioRecorder::recorderEvent, m_timeout);
        if (!alive || !event)
            co_return false;
    }
    co_return !m_failed;
}

void QtAudioRecorder::onStateChanged(QMediaRecorder::RecorderState state)
{
    // A recording that ends by itself (the device went away) is still kept.
    if (state == QMediaRecorder::StoppedState && m_phase == Phase::recording) {
        settleFile();
        fail(QStringLiteral("the recording stopped unexpectedly"));
    }
    Q_EMIT recorderEvent();
}

void QtAudioRecorder::onError(QMediaRecorder::Error, const QString &message)
{
    fail(message.isEmpty() ? QStringLiteral("the recorder failed") : message);
    Q_EMIT recorderEvent();
}

void QtAudioRecorder::fail(const QString &message)
{
    if (m_failed)
        return;
    m_failed = true;
    d(QStringLiteral("recorder: %1").arg(message));
    if (isRecording()) {
        if (m_recorder->recorderState() != QMediaRecorder::StoppedState)
            m_recorder->stop();
        settleFile();
        setRecording(false);
        if (m_phase == Phase::recording)
            setPhase(Phase::idle);
    }
    Q_EMIT errorOccurred(message);
}

void QtAudioRecorder::releaseMicrophone()
{
    // A stopped QMediaRecorder keeps its capture pipeline, and with it the
    // microphone, open; another reader opening the microphone would wait on
    // it for ever. Kept otherwise: a fresh pipeline started at once may
    // never start capturing.
    if (m_phase != Phase::idle)
        return;
    m_recorder.reset(); // before the session it is attached to
    m_input.reset();
    m_session.reset();
}

void QtAudioRecorder::settleFile()
{
    const QString written = m_recorder->actualLocation().toLocalFile();
    if (written.isEmpty() || written == m_path || !QFileInfo::exists(written))
        return;
    QFile::remove(m_path);
    if (!QFile::rename(written, m_path))
        d(QStringLiteral("recorder: cannot move %1 to %2").arg(written, m_path));
}
