#pragma once

#include "platform/text.to.speech.h"

#include <QStringList>

#include <memory>

// A TextToSpeech for logic tests: it says nothing, and speak() completes at
// once; the test reports the engine's events (started(), paused(), …) and
// ends the utterance with finish() or fail().
class FakeTextToSpeech final : public TextToSpeech
{
public:
    // Calls in order: "volume 1", "rate 0.4", "pitch 1", "speak <text>", "stop". The journal
    // outlives the double, for checks after its owner has let go of it.
    std::shared_ptr<QStringList> journal = std::make_shared<QStringList>();
    QStringList &calls = *journal;
    // What stop() answers.
    int stopAnswer = 1;
    // Not empty: speak() fails at once with this message, as with no engine.
    QString speakError;
    // An utterance was asked for and has not ended.
    bool speaking = false;

    QCoro::Task<> setVolume(double volume) override
    {
        calls << QStringLiteral("volume %1").arg(volume);
        co_return;
    }
    QCoro::Task<> setSpeechRate(double rate) override
    {
        calls << QStringLiteral("rate %1").arg(rate);
        co_return;
    }
    QCoro::Task<> setPitch(double pitch) override
    {
        calls << QStringLiteral("pitch %1").arg(pitch);
        co_return;
    }

    QCoro::Task<> speak(QString text) override
    {
        calls << QStringLiteral("speak ") + text;
        if (!speakError.isEmpty()) {
            Q_EMIT errorOccurred(speakError);
            co_return;
        }
        speaking = true;
        co_return;
    }

    QCoro::Task<int> stop() override
    {
        calls << QStringLiteral("stop");
        if (stopAnswer == 1 && speaking)
            finish(&TextToSpeech::cancelled);
        co_return stopAnswer;
    }

    // Ends the utterance with one of completed, cancelled.
    void finish(void (TextToSpeech::*how)())
    {
        speaking = false;
        Q_EMIT(this->*how)();
    }
    void fail(const QString &message)
    {
        speaking = false;
        Q_EMIT errorOccurred(message);
    }
};
