#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <memory>

struct ps_decoder_s;
struct cmd_ln_s;

// PocketSphinx on the recogniser's own thread: every slot runs there and
// every signal reaches the recogniser queued. A run is one utterance, cut by
// PocketSphinx's voice activity detection, fed 16 kHz mono 16-bit PCM.
// Audio that comes while no run is going (after an utterance has ended and
// before the next run starts) is held for the next run, so a reciter who
// pauses loses no word.
class SphinxDecoder : public QObject
{
    Q_OBJECT

public:
    explicit SphinxDecoder(QObject *parent = nullptr);
    ~SphinxDecoder() override;

    // Seconds of audio decoded and seconds spent decoding it, since start.
    double audioSeconds() const { return m_audioMs.load() / 1000.0; }
    double decodingSeconds() const { return m_decodingUs.load() / 1e6; }

public Q_SLOTS:
    // Loads the acoustic model and dictionary from modelDir (the folder that
    // holds "en-us/" and "cmudict-en-us.dict"); answers through loaded.
    void load(const QString &modelDir);
    // The passage's words, and the index of the one expected next.
    void setExpectedWords(const QStringList &words, int next);
    void startRun(int run, int pauseMs, int listenMs, bool partials);
    // The microphone's audio, in order: into the run going, or held.
    void feed(const QByteArray &pcm);
    void stopRun(int run);
    // The microphone has closed: what is held is stale.
    void dropHeldAudio();

Q_SIGNALS:
    void loaded(bool ok, const QString &message);
    void result(int run, const QString &text, bool final);
    void error(int run, const QString &message, bool permanent);
    void runEnded(int run);

private:
    void applyWords();
    // Decodes pending audio into the run going, in short steps: what
    // follows the end of an utterance stays pending for the next run.
    void decodePending();
    void decode(const QByteArray &pcm);
    // Restarts the utterance with a channel estimate learnt from it;
    // whether speech goes on.
    bool primeChannel();
    void checkLimits();
    void endRun();
    QString decodeWhole(const QString &live);

    ps_decoder_s *m_ps = nullptr;
    cmd_ln_s *m_config = nullptr;
    QStringList m_words;
    int m_next = 0;
    bool m_wordsChanged = false;
    bool m_hasSearch = false;

    QTimer m_limits;

    int m_run = -1; // the run going, or -1
    QByteArray m_pending;
    bool m_partials = true;
    bool m_inUtterance = false;
    QString m_lastPartial;
    qint64 m_sincePartialMs = 0;
    QElapsedTimer m_runClock;
    qint64 m_lastSpeechMs = 0;
    int m_pauseMs = 0;
    int m_listenMs = 0;
    // Until an utterance with enough speech to learn the channel from has
    // ended, the channel estimate is poor and each run's audio is kept for
    // a second pass.
    bool m_channelLearned = false;
    QByteArray m_runAudio;
    // Such an utterance has been decoded again once with an early estimate.
    bool m_channelPrimed = false;
    qint64 m_runSpeechMs = 0;

    std::atomic<qint64> m_audioMs{0};
    std::atomic<qint64> m_decodingUs{0};
};
