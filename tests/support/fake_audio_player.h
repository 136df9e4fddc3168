#pragma once

#include "platform/audio.player.h"

#include <QFileInfo>
#include <QStringList>

#include <memory>

#include <stdexcept>

// An AudioPlayer for logic tests: loading checks only that the file exists;
// the test ends playback with reachEnd() or fail().
class FakeAudioPlayer final : public AudioPlayer
{
public:
    // Calls in order: "load <path>", "play", "pause", "stop", "release". The journal
    // outlives the double, for checks after its owner has let go of it.
    std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();
    QStringList &calls = *journal;
    bool playing = false;

    QCoro::Task<> setFilePath(QString path) override
    {
        calls << QStringLiteral("load ") + path;
        if (!QFileInfo(path).isFile())
            throw std::runtime_error(QStringLiteral("there is no recording at %1").arg(path).toStdString());
        setProcessingState(ProcessingState::ready);
        co_return;
    }
    QCoro::Task<> play() override
    {
        calls << QStringLiteral("play");
        playing = true;
        co_return;
    }
    void pause() override
    {
        calls << QStringLiteral("pause");
        playing = false;
    }
    void stop() override
    {
        calls << QStringLiteral("stop");
        playing = false;
    }
    void release() override
    {
        calls << QStringLiteral("release");
        playing = false;
        setProcessingState(ProcessingState::idle);
    }

    void reachEnd()
    {
        playing = false;
        setProcessingState(ProcessingState::completed);
    }
    void fail(const QString &message)
    {
        playing = false;
        Q_EMIT errorOccurred(message);
    }
};
