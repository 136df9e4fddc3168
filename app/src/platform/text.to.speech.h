#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

// The platform's speech synthesis, one utterance at a time. Rate and pitch
// are on the scale where 0.5 (rate) and 1.0 (pitch) are normal speech; each
// engine maps them to its own.
//
// Events of an utterance arrive as signals: started, then paused and
// continued any number of times, then exactly one of completed, cancelled
// (after stop) or errorOccurred.
class TextToSpeech : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<> setVolume(double volume) = 0; // 0…1
    virtual QCoro::Task<> setSpeechRate(double rate) = 0; // 0…1, 0.5 normal
    virtual QCoro::Task<> setPitch(double pitch) = 0; // 0.5…2, 1.0 normal

    // Speaks text as one utterance (ending any running one) and completes
    // once it has ended: spoken to its end, stopped, or failed. Without a
    // working engine it reports errorOccurred and completes at once.
    virtual QCoro::Task<> speak(QString text) = 0;

    // Stops the utterance: 1 when the engine took the request (a running
    // utterance then reports cancelled), 0 when there is no working engine.
    virtual QCoro::Task<int> stop() = 0;

Q_SIGNALS:
    void started();
    void completed();
    void paused();
    void continued();
    void cancelled();
    void errorOccurred(const QString &message);
};
