#pragma once

#include "platform/audio.recorder.h"

#include <QFile>
#include <QStringList>

// An AudioRecorder for logic tests: start and stop complete at once, and the
// test scripts refusals and failures.
class FakeAudioRecorder final : public AudioRecorder
{
public:
    bool permitted = true;
    // Not empty: the next starts fail with this message.
    QString startError;
    // Start leaves an empty file at the path, so code that looks for it finds one.
    bool writesFiles = true;

    QStringList startedPaths;
    int stopCount = 0;

    bool hasPermission() const override { return permitted; }

    QCoro::Task<bool> start(QString path) override
    {
        if (isRecording() || !startError.isEmpty()) {
            Q_EMIT errorOccurred(isRecording() ? QStringLiteral("a recording is already running") : startError);
            co_return false;
        }
        startedPaths.append(path);
        if (writesFiles) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.close();
        }
        setRecording(true);
        co_return true;
    }

    QCoro::Task<> stop() override
    {
        if (!isRecording())
            co_return;
        ++stopCount;
        setRecording(false);
    }

    // A failure while recording, as when the device goes away.
    void failWhileRecording(const QString &message = QStringLiteral("the device went away"))
    {
        setRecording(false);
        Q_EMIT errorOccurred(message);
    }
};
