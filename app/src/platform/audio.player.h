#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

// Plays one audio file. Made for a screen's visit and released with it.
class AudioPlayer : public QObject
{
    Q_OBJECT

public:
    // `completed`: the end of the file was reached.
    enum class ProcessingState { idle, loading, ready, completed };
    Q_ENUM(ProcessingState)

    using QObject::QObject;

    // Loads the file, ready to play from its beginning (loading the same
    // file again rewinds it). Fails with std::runtime_error when the file is
    // missing or holds no playable audio.
    virtual QCoro::Task<> setFilePath(QString path) = 0;
    // Plays from the current position; completes when playback stops: the
    // end of the file, pause, stop, release or an error.
    virtual QCoro::Task<> play() = 0;
    virtual void pause() = 0;
    // Stops and rewinds.
    virtual void stop() = 0;
    // Lets go of the file and the audio output; the player plays no more.
    virtual void release() = 0;

    ProcessingState processingState() const { return m_processingState; }

Q_SIGNALS:
    void processingStateChanged(AudioPlayer::ProcessingState state);
    // A failure during playback; playback has stopped.
    void errorOccurred(const QString &message);

protected:
    void setProcessingState(ProcessingState state)
    {
        if (m_processingState == state)
            return;
        m_processingState = state;
        Q_EMIT processingStateChanged(state);
    }

private:
    ProcessingState m_processingState = ProcessingState::idle;
};
