#pragma once

#include "speech.recognizer.h"

#include <QAudioDevice>
#include <QThread>
#include <QTimer>

#include <functional>

class QAudioSource;
class QIODevice;
class SphinxDecoder;

// SpeechRecognizer over PocketSphinx, fed 16 kHz mono PCM by QAudioSource.
// The microphone is read on this object's thread (where the handlers are
// called too); model loading and decoding run on a thread of their own.
class PocketSphinxRecognizer final : public SpeechRecognizer
{
    Q_OBJECT

public:
    static QString defaultModelDir();

    // modelDir holds "en-us/" and "cmudict-en-us.dict"; inputDevice picks
    // the microphone at each run (by default the system's default input).
    explicit PocketSphinxRecognizer(QString modelDir = defaultModelDir(),
                                    std::function<QAudioDevice()> inputDevice = {}, QObject *parent = nullptr);
    ~PocketSphinxRecognizer() override;

    QCoro::Task<bool> initialize(ErrorHandler onError, StatusHandler onStatus) override;
    void setExpectedWords(QStringList words, int next) override;
    QCoro::Task<> listen(ListenOptions options, ResultHandler onResult) override;
    void stop() override;
    bool isListening() const override { return m_listening; }

    // Audio decoded so far and the time spent decoding it, in seconds.
    double audioSeconds() const;
    double decodingSeconds() const;

Q_SIGNALS:
    void loadFinished();

private:
    void onLoaded(bool ok, const QString &message);
    void onResult(int run, const QString &text, bool final);
    void onError(int run, const QString &message, bool permanent);
    void onRunEnded(int run);
    bool openMicrophone();
    void closeMicrophone();
    void onAudio();

    QString m_modelDir;
    std::function<QAudioDevice()> m_inputDevice;
    QThread m_thread;
    SphinxDecoder *m_decoder = nullptr;
    enum class Model { unloaded, loading, ready, missing } m_model = Model::unloaded;
    bool m_broken = false; // the microphone failed for good
    bool m_listening = false;
    int m_run = 0;
    QAudioSource *m_source = nullptr;
    QIODevice *m_input = nullptr;
    QTimer m_release; // closes the microphone when no run follows soon
    ErrorHandler m_onError;
    StatusHandler m_onStatus;
    ResultHandler m_onResult;
};
