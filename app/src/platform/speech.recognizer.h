#pragma once

#include "globals/service.registry.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// One recognition result: the alternative transcripts, best first, and
// whether the utterance is over.
struct SpeechResult
{
    QStringList alternatives;
    bool final = false;

    QString best() const { return alternatives.isEmpty() ? QString() : alternatives.first(); }
};

// Offline speech recognition for the whole process. A run (listen) follows
// one utterance: partial results while the user speaks, a final result when
// the utterance ends, then the status "notListening". Taken from the registry
// so tests can put a double in its place.
class SpeechRecognizer : public QObject, public Registered<SpeechRecognizer>
{
    Q_OBJECT

public:
    using ErrorHandler = std::function<void(const QString &message, bool permanent)>;
    using StatusHandler = std::function<void(const QString &status)>;
    using ResultHandler = std::function<void(const SpeechResult &result)>;

    struct ListenOptions
    {
        bool partialResults = true;
        // A run ends after this long without speech, and after listenFor in all.
        std::chrono::milliseconds pauseFor = std::chrono::seconds(30);
        std::chrono::milliseconds listenFor = std::chrono::seconds(600);
    };

    static constexpr const char *listening = "listening";
    static constexpr const char *notListening = "notListening";

    using QObject::QObject;

    // True when recognition is available (a microphone and the model). The
    // handlers replace those of an earlier call; may be called before every run.
    virtual QCoro::Task<bool> initialize(ErrorHandler onError, StatusHandler onStatus) = 0;

    // The words the speaker is expected to say, and the index of the one
    // expected next (where a reciter goes on after a pause); the search is
    // built from them and applies from the next run on. Empty: no expectation.
    virtual void setExpectedWords(QStringList words, int next) = 0;

    // Starts a run and completes once it has been accepted. While a run is
    // going, that run goes on and delivers to this handler from now on.
    virtual QCoro::Task<> listen(ListenOptions options, ResultHandler onResult) = 0;

    // Ends the current run soon (not waited for); nothing when idle.
    virtual void stop() = 0;

    virtual bool isListening() const = 0;
};
