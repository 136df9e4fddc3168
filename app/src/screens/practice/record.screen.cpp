#include "record.screen.h"

#include "globals/dev.global.h"
#include "platform/audio.recorder.h"
#include "platform/paths.h"
#include "services/kept.recordings.h"

#include <QDateTime>
#include <QPointer>

RecordScreen::RecordScreen(ItemWithTags itemWithTags)
    : ReadingModeScreen(QStringLiteral("practice/RecordScreenView.qml"), PracticeMode::record, std::move(itemWithTags))
    , m_recorder(AudioRecorder::g())
{
    // A failure while recording: back to idle, keeping what was written.
    connect(&m_recorder, &AudioRecorder::errorOccurred, this, [this](const QString &message) {
        d(QStringLiteral("recorder: ") + message);
        if (m_recording && !m_recorder.isRecording()) {
            setRecording(false);
            if (m_path)
                storePath(this->itemWithTags().item.id(), *m_path);
        }
    });
}

void RecordScreen::setRecording(bool recording)
{
    if (m_recording == recording)
        return;
    m_recording = recording;
    Q_EMIT recordingChanged();
}

void RecordScreen::toggleRecording()
{
    if (m_switching)
        return;
    if (m_recording)
        _stopRecording();
    else
        _startRecording();
}

QCoro::Task<> RecordScreen::_startRecording()
{
    const auto alive = guard();
    if (!m_recorder.hasPermission())
        co_return;
    const QString path = documentsDirectory() + QLatin1Char('/')
        + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".m4a");
    m_switching = true;
    const bool started = co_await m_recorder.start(path);
    if (!alive)
        co_return;
    m_switching = false;
    if (!started)
        co_return; // nothing changes: the recorder has reported why
    m_path = path;
    setRecording(true);
}

QCoro::Task<> RecordScreen::_stopRecording()
{
    const auto alive = guard();
    m_switching = true;
    co_await m_recorder.stop();
    if (!alive)
        co_return;
    m_switching = false;
    setRecording(false);
    if (m_path)
        co_await storePath(itemWithTags().item.id(), *m_path);
}

QCoro::Task<> RecordScreen::storePath(qint64 itemId, QString path)
{
    co_await KeptRecordings::keep(itemId, path);
}

// Leaving while recording keeps the recording: stop it and store its path,
// so nothing the user said is lost. Leaving while it starts calls the start
// off. Either way the microphone is let go, for whoever needs it next.
void RecordScreen::onClose()
{
    ReadingModeScreen::onClose();
    disconnect(&m_recorder, nullptr, this, nullptr);
    const std::optional<QString> kept = m_recording ? m_path : std::nullopt;
    [](QPointer<AudioRecorder> recorder, qint64 itemId, std::optional<QString> path) -> QCoro::Task<> {
        co_await recorder->stop();
        if (recorder)
            recorder->releaseMicrophone();
        if (path)
            co_await KeptRecordings::keep(itemId, *path);
    }(&m_recorder, itemWithTags().item.id(), kept);
}
