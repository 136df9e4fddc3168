#pragma once

#include "globals/service.registry.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

// The microphone, recorded into a file: AAC-LC in an MPEG-4 container,
// 128 kbit/s, 44.1 kHz, two channels, at exactly the path given. One
// recording at a time. Taken from the registry so tests can put a double in
// its place.
class AudioRecorder : public QObject, public Registered<AudioRecorder>
{
    Q_OBJECT
    Q_PROPERTY(bool recording READ isRecording NOTIFY recordingChanged)

public:
    using QObject::QObject;

    // Whether the platform lets the application record at all. Desktop
    // systems ask no one, so the desktop recorder always says yes.
    virtual bool hasPermission() const = 0;

    // Starts recording into path (its folder must exist) and completes once
    // the recording has begun: true. False when it could not begin (no input
    // device, a recording already running, the recorder refusing; then
    // errorOccurred has been emitted and nothing else changed) or when stop
    // came first (then nothing is recorded).
    virtual QCoro::Task<bool> start(QString path) = 0;

    // Stops and completes once the file is whole at the path given to
    // start, and recording is false. A start still under way is cancelled
    // and completes false. Does nothing when idle.
    virtual QCoro::Task<> stop() = 0;

    // Lets go of the microphone while idle, for another reader of it (the
    // speech recogniser); the next start takes it again.
    virtual void releaseMicrophone() {}

    bool isRecording() const { return m_recording; }

Q_SIGNALS:
    void recordingChanged(bool recording);
    // A start that failed, or a failure while recording: recording is then
    // false and whatever was written so far is at the path.
    void errorOccurred(const QString &message);

protected:
    void setRecording(bool recording)
    {
        if (m_recording == recording)
            return;
        m_recording = recording;
        Q_EMIT recordingChanged(recording);
    }

private:
    bool m_recording = false;
};
