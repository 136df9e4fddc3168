#pragma once

#include "text.to.speech.h"

#include <QStringList>
#include <QTextToSpeech>
#include <QTimer>


// TextToSpeech over QTextToSpeech: the first of `engines` that answers
// (speech-dispatcher, else flite). With none, every request reports an error.
//
// Qt has no "wait for completion": an utterance has ended when the engine
// goes from speaking back to ready (completed, or cancelled after stop), or
// on an error.
class QtTextToSpeech final : public TextToSpeech
{
    Q_OBJECT

public:
    explicit QtTextToSpeech(const QStringList &engines = {QStringLiteral("speechd"), QStringLiteral("flite")},
                            QObject *parent = nullptr);
    ~QtTextToSpeech() override;

    // The engine in use ("speechd", "flite"), or empty without one.
    QString engine() const;

    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> setSpeechRate(double rate) override;
    QCoro::Task<> setPitch(double pitch) override;
    QCoro::Task<> speak(QString text) override;
    QCoro::Task<int> stop() override;

    // Qt's scales run −1…1 with 0 normal. Rate: 0…1 with 0.5 normal, linear.
    // Pitch: 0.5…2 with 1.0 normal, one octave either way.
    static double engineRate(double rate);
    static double enginePitch(double pitch);

Q_SIGNALS:
    void utteranceEnded();

private:
    enum class End { completed, cancelled, failed };

    void onStateChanged(QTextToSpeech::State state);
    void onError(QTextToSpeech::ErrorReason reason, const QString &message);
    void retry();
    void end(End how, const QString &message = {});

    QTextToSpeech *m_engine = nullptr; // shared, lives for the whole run
    QString m_engineError;
    double m_rate = 0; // Qt's scale, before any nudge

    // The running utterance.
    QString m_text;
    bool m_active = false;
    bool m_started = false;
    bool m_stopRequested = false;
    bool m_speaking = false; // the engine's audio had begun
    QTextToSpeech::State m_state = QTextToSpeech::Ready;
    int m_retries = 0;
    bool m_retryPending = false;
    QTimer m_retryTimer;
    QTimer m_stopTimer;
    quint64 m_lastUtterance = 0;
    quint64 m_endedUtterance = 0;
};
