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
    void setExpectedWords(const QStringList &words);
    void startRun(int run, int pauseMs, int listenMs, bool partials);
    void feed(int run, const QByteArray &pcm);
    void stopRun(int run);

Q_SIGNALS:
    void loaded(bool ok, const QString &message);
    void result(int run, const QString &text, bool final);
    void error(int run, const QString &message, bool permanent);
    void runEnded(int run);

private:
    void applyWords();
    void decode(const QByteArray &pcm);
    void checkLimits();
    void endRun();
    QString decodeWhole(const QString &live);

    ps_decoder_s *m_ps = nullptr;
    cmd_ln_s *m_config = nullptr;
    QStringList m_words;
    bool m_wordsChanged = false;
    bool m_hasSearch = false;

    QTimer m_limits;

    int m_run = -1; // the run going, or -1
    bool m_partials = true;
    bool m_inUtterance = false;
    QString m_lastPartial;
    qint64 m_sincePartialMs = 0;
    QElapsedTimer m_runClock;
    qint64 m_lastSpeechMs = 0;
    int m_pauseMs = 0;
    int m_listenMs = 0;
    // Until the first utterance has ended, the channel estimate is the
    // model's own and the run's audio is kept for a second pass.
    bool m_channelLearned = false;
    QByteArray m_runAudio;

    std::atomic<qint64> m_audioMs{0};
    std::atomic<qint64> m_decodingUs{0};
};
