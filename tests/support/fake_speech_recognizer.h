/*
 * Keeps the handlers passed to initialize() and listen() and lets test code fire them directly, so
 * one scripted call plays one engine event. The error and status handlers exist after
 * initialize(), the result handler after listen(); an event sent earlier is dropped. The public
 * counters, words and options record what was asked, while listen(), stop() and status() share
 * m_listening.
 */
#pragma once

#include "platform/speech.recognizer.h"

#include <QStringList>

// A SpeechRecognizer for logic tests: the test says whether recognition is
// available and plays results, statuses and errors through the handlers the
// screen gave it.
class FakeSpeechRecognizer final : public SpeechRecognizer
{
public:
    bool available = true;

    int initializeCount = 0;
    int listenCount = 0;
    int stopCount = 0;
    QStringList expectedWords;
    int expectedNext = 0;
    ListenOptions lastOptions;

    QCoro::Task<bool> initialize(ErrorHandler onError, StatusHandler onStatus) override
    {
        ++initializeCount;
        m_onError = std::move(onError);
        m_onStatus = std::move(onStatus);
        co_return available;
    }

    void setExpectedWords(QStringList words, int next) override
    {
        expectedWords = std::move(words);
        expectedNext = next;
    }

    QCoro::Task<> listen(ListenOptions options, ResultHandler onResult) override
    {
        ++listenCount;
        lastOptions = options;
        m_onResult = std::move(onResult);
        m_listening = true;
        co_return;
    }

    void stop() override
    {
        ++stopCount;
        // Only the flag changes: no status is sent, and the result handler stays, so a late
        // result() still arrives.
        m_listening = false;
    }

    bool isListening() const override { return m_listening; }

    void result(const QString &text, bool final = false)
    {
        if (m_onResult)
            m_onResult(SpeechResult{{text}, final});
    }
    // A run ends: the final result, then "notListening".
    void endRun(const QString &text)
    {
        result(text, true);
        status(QString::fromLatin1(notListening));
    }
    void status(const QString &status)
    {
        // Cleared before the handler runs, so a handler that calls listen() again leaves
        // isListening() true.
        if (status == QLatin1String(notListening))
            m_listening = false;
        if (m_onStatus)
            m_onStatus(status);
    }
    void error(const QString &message, bool permanent = false)
    {
        if (m_onError)
            m_onError(message, permanent);
    }

private:
    bool m_listening = false;
    ErrorHandler m_onError;
    StatusHandler m_onStatus;
    ResultHandler m_onResult;
};
