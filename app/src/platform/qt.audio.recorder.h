#pragma once

#include "audio.recorder.h"

#include <QAudioDevice>
#include <QDeadlineTimer>
#include <QMediaRecorder>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QAudioInput;
class QMediaCaptureSession;

// AudioRecorder over QMediaRecorder, QMediaCaptureSession and QAudioInput.
// Qt 6.4 writes a ".m4a" request to "<path>.mp4"; the file is moved to the
// requested path once the recorder has finished it.
class QtAudioRecorder final : public AudioRecorder
{
    Q_OBJECT

public:
    // inputDevice picks the microphone at each start (by default the
    // system's default input); timeout bounds how long starting and
    // finishing a file may take before the recorder gives up.
    explicit QtAudioRecorder(std::function<QAudioDevice()> inputDevice = {},
                             std::chrono::milliseconds timeout = std::chrono::seconds(10), QObject *parent = nullptr);
    ~QtAudioRecorder() override;

    bool hasPermission() const override { return true; }
    QCoro::Task<bool> start(QString path) override;
    QCoro::Task<> stop() override;
    void releaseMicrophone() override;

Q_SIGNALS:
    // Any change of the underlying recorder: a state change or an error.
    void recorderEvent();
    // The recorder's own step changed (see Phase).
    void phaseChanged();

private:
    // cancelling: a start that stop has called off, still winding down.
    enum class Phase { idle, starting, cancelling, recording, stopping };

    void setPhase(Phase phase);
    // Until the recorder is idle, or about to record for a start of its own.
    QCoro::Task<> untilSettledPhase();
    // Stops the underlying recorder; true once the file is whole.
    QCoro::Task<bool> finishFile();
    void ensureRecorder();
    void onStateChanged(QMediaRecorder::RecorderState state);
    void onError(QMediaRecorder::Error error, const QString &message);
    void fail(const QString &message);
    // Moves the finished file from where Qt wrote it to the requested path.
    void settleFile();

    std::function<QAudioDevice()> m_inputDevice;
    std::chrono::milliseconds m_timeout;
    // Made at the first start, so start-up never loads the media back end.
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QAudioInput> m_input;
    std::unique_ptr<QMediaRecorder> m_recorder;
    QString m_path;
    bool m_failed = false;
    Phase m_phase = Phase::idle;
    QDeadlineTimer m_settled; // when the pipeline may record again
};
