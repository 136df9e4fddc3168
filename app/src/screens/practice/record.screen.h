#pragma once

#include "practice.mode.screen.h"

#include <QCoroTask>
#include <optional>

class AudioRecorder;

// Record: the text, and the microphone recording a reading of it into
// "<data folder>/<ms since 1970>.m4a", kept for the listen mode.
class RecordScreen : public ReadingModeScreen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened from the mode choice")
    Q_PROPERTY(bool recording READ recording NOTIFY recordingChanged)

public:
    explicit RecordScreen(ItemWithTags itemWithTags);

    bool recording() const { return m_recording; }
    std::optional<QString> path() const { return m_path; }

    // The microphone button.
    Q_INVOKABLE void toggleRecording();
    QCoro::Task<> _startRecording();
    QCoro::Task<> _stopRecording();

Q_SIGNALS:
    void recordingChanged();

protected:
    void onClose() override;

private:
    void setRecording(bool recording);
    QCoro::Task<> storePath(qint64 itemId, QString path);

    AudioRecorder &m_recorder;
    bool m_recording = false;
    bool m_switching = false;
    std::optional<QString> m_path;
};
