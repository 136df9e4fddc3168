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

QCoro::Task<bool> QtAudioRecorder::start(QString path)
{
    if (isRecording() || m_busy) {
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
    m_busy = true;
    const QPointer<QtAudioRecorder> alive(this);
    if (const qint64 wait = m_settled.remainingTime(); wait > 0) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(wait));
        if (!alive)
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
    m_busy = false;
    if (m_failed)
        co_return false;
    setRecording(true);
    co_return true;
}

QCoro::Task<> QtAudioRecorder::stop()
{
    if (!isRecording() || m_busy)
        co_return;
    m_busy = true;
    m_recorder->stop();
    const QPointer<QtAudioRecorder> alive(this);
    // Stopped means the file is whole: Qt waits for the end of the stream.
    while (m_recorder->recorderState() != QMediaRecorder::StoppedState && isRecording()) {
        const auto event = co_await qCoro(this, &QtAudioRecorder::recorderEvent, m_timeout);
        if (!alive)
            co_return;
        if (!event) {
            fail(QStringLiteral("the recorder did not finish the file"));
            break;
        }
    }
    m_busy = false;
    m_settled.setRemainingTime(settleTime);
    if (isRecording()) {
        settleFile();
        setRecording(false);
    }
}

void QtAudioRecorder::onStateChanged(QMediaRecorder::RecorderState state)
{
    // A recording that ends by itself (the device went away) is still kept.
    if (state == QMediaRecorder::StoppedState && isRecording() && !m_busy) {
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
    }
    Q_EMIT errorOccurred(message);
}

void QtAudioRecorder::releaseMicrophone()
{
    // A stopped QMediaRecorder keeps its capture pipeline, and with it the
    // microphone, open; another reader opening the microphone would wait on
    // it for ever. Kept otherwise: a fresh pipeline started at once may
    // never start capturing.
    if (isRecording() || m_busy)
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
