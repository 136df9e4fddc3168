#include "sphinx.decoder.h"

#include "passage.vocabulary.h"

#include <QFileInfo>

#include <algorithm>

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/glist.h>

#include <utility>

namespace {

constexpr int sampleRate = 16000;
constexpr qint64 partialEveryMs = 100;
// Decoding steps of 100 ms: an utterance ends at most that far into audio
// that belongs to the next.
constexpr qsizetype stepBytes = sampleRate * 2 / 10;
// Held between runs at most: far more than a restart takes.
constexpr qsizetype maxHeldBytes = sampleRate * 2 * 10;
// Speech heard in the first utterance before the channel estimate is taken
// from it: from less, the few sounds in it skew the estimate, and passages
// were heard worse than with the model's own.
constexpr qint64 primeAfterMs = 2000;
const char *const searchName = "passage";
// The passage search: after a word the next one is expected, and the speaker
// leaves the passage's order with this chance; whoever (re)starts most likely
// starts at the word expected next (the first, or where a pause left off).
constexpr double leave = 0.1;
constexpr double resume = 0.9;

} // namespace

SphinxDecoder::SphinxDecoder(QObject *parent)
    : QObject(parent)
    , m_limits(this)
{
    connect(&m_limits, &QTimer::timeout, this, &SphinxDecoder::checkLimits);
}

SphinxDecoder::~SphinxDecoder()
{
    if (m_ps)
        ps_free(m_ps);
    if (m_config)
        cmd_ln_free_r(m_config);
}

void SphinxDecoder::load(const QString &modelDir)
{
    if (m_ps) {
        Q_EMIT loaded(true, {});
        return;
    }
    const QByteArray hmm = QFileInfo(modelDir + QStringLiteral("/en-us")).filePath().toLocal8Bit();
    const QByteArray dict = QFileInfo(modelDir + QStringLiteral("/cmudict-en-us.dict")).filePath().toLocal8Bit();
    if (!QFileInfo::exists(QString::fromLocal8Bit(hmm + "/mdef")) || !QFileInfo::exists(QString::fromLocal8Bit(dict))) {
        Q_EMIT loaded(false, QStringLiteral("no speech model in ") + modelDir);
        return;
    }
    m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(), "-logfn",
                           "/dev/null", nullptr);
    m_ps = m_config ? ps_init(m_config) : nullptr;
    if (!m_ps) {
        if (m_config)
            cmd_ln_free_r(m_config);
        m_config = nullptr;
        Q_EMIT loaded(false, QStringLiteral("the speech model in %1 could not be loaded").arg(modelDir));
        return;
    }
    Q_EMIT loaded(true, {});
}

void SphinxDecoder::setExpectedWords(const QStringList &words, int next)
{
    if (words == m_words && next == m_next)
        return;
    m_words = words;
    m_next = next;
    m_wordsChanged = true;
}

// The search follows the passage: from the words said so far the next word
// is the likely one, but the speaker may jump to any word (start anywhere,
// repeat, begin again) at a cost.
void SphinxDecoder::applyWords()
{
    m_wordsChanged = false;
    const passage::Lookup lookup = [this](const QString &word) -> std::optional<QString> {
        char *phones = ps_lookup_word(m_ps, word.toUtf8().constData());
        if (!phones)
            return std::nullopt;
        const QString result = QString::fromUtf8(phones);
        ckd_free(phones);
        return result;
    };
    const QList<passage::Entry> entries = passage::entries(m_words, lookup);
    m_hasSearch = false;
    if (entries.isEmpty())
        return;
    for (const passage::Entry &entry : entries) {
        if (!lookup(entry.word))
            ps_add_word(m_ps, entry.word.toUtf8().constData(), entry.phones.toUtf8().constData(), FALSE);
    }

    logmath_t *lmath = ps_get_logmath(m_ps);
    const float lw = cmd_ln_float32_r(m_config, "-lw");
    const auto cost = [&](double probability) { return int32(logmath_log(lmath, probability) * lw); };
    const int n = int(entries.size());
    // The entry of the word expected next; past the end, the first.
    const auto nextEntry = std::find_if(entries.begin(), entries.end(),
                                        [this](const passage::Entry &entry) { return entry.index >= m_next; });
    const int expected = nextEntry == entries.end() ? 0 : int(nextEntry - entries.begin());
    // State 0 starts, ends and leads to any word (the expected one most
    // likely); state k follows word k − 1.
    fsg_model_t *fsg = fsg_model_init(searchName, lmath, lw, n + 1);
    fsg->start_state = 0;
    fsg->final_state = 0;
    const double likely = n == 1 ? 1.0 : resume;
    QList<int> ids;
    for (const passage::Entry &entry : entries)
        ids.append(fsg_model_word_add(fsg, entry.word.toUtf8().constData()));
    for (int k = 0; k < n; ++k) {
        fsg_model_trans_add(fsg, 0, k + 1, cost(k == expected ? likely : (1 - likely) / (n - 1)), ids[k]);
        if (k + 1 < n)
            fsg_model_trans_add(fsg, k + 1, k + 2, cost(1 - leave), ids[k + 1]);
        fsg_model_null_trans_add(fsg, k + 1, 0, cost(k + 1 < n ? leave : 1.0));
    }
    glist_free(fsg_model_null_trans_closure(fsg, nullptr));
    const bool set = ps_set_fsg(m_ps, searchName, fsg) == 0 && ps_set_search(m_ps, searchName) == 0;
    fsg_model_free(fsg);
    m_hasSearch = set;
}

void SphinxDecoder::startRun(int run, int pauseMs, int listenMs, bool partials)
{
    if (m_run >= 0)
        endRun();
    if (!m_ps) {
        Q_EMIT error(run, QStringLiteral("the speech model is not loaded"), true);
        Q_EMIT runEnded(run);
        return;
    }
    if (m_wordsChanged)
        applyWords();
    m_run = run;
    m_pauseMs = pauseMs;
    m_listenMs = listenMs;
    m_partials = partials;
    m_inUtterance = false;
    m_lastPartial.clear();
    m_sincePartialMs = 0;
    m_lastSpeechMs = 0;
    m_runAudio.clear();
    m_runSpeechMs = 0;
    m_runClock.start();
    m_limits.start(100);
    if (m_hasSearch)
        ps_start_utt(m_ps);
    decodePending();
}

void SphinxDecoder::feed(const QByteArray &pcm)
{
    m_pending.append(pcm);
    decodePending();
}

void SphinxDecoder::decodePending()
{
    const qsizetype whole = m_pending.size() / 2 * 2; // whole samples only
    qsizetype at = 0;
    while (m_run >= 0 && at < whole) {
        const qsizetype size = std::min(stepBytes, whole - at);
        decode(m_pending.sliced(at, size));
        at += size;
    }
    m_pending.remove(0, std::max(at, m_pending.size() - maxHeldBytes));
}

void SphinxDecoder::stopRun(int run)
{
    if (run == m_run)
        endRun();
}

void SphinxDecoder::dropHeldAudio()
{
    m_pending.clear();
}

void SphinxDecoder::decode(const QByteArray &pcm)
{
    const qsizetype samples = pcm.size() / 2;
    if (samples == 0)
        return;
    m_audioMs += samples * 1000 / sampleRate;
    if (!m_hasSearch) {
        checkLimits(); // nothing to listen for: the run waits for its limits
        return;
    }
    if (!m_channelLearned)
        m_runAudio.append(pcm);
    QElapsedTimer clock;
    clock.start();
    ps_process_raw(m_ps, reinterpret_cast<const int16 *>(pcm.constData()), size_t(samples), FALSE, FALSE);
    bool inSpeech = ps_get_in_speech(m_ps);
    if (inSpeech && !m_channelLearned && !m_channelPrimed) {
        m_runSpeechMs += samples * 1000 / sampleRate;
        if (m_runSpeechMs >= primeAfterMs)
            inSpeech = primeChannel();
    }
    QString partial;
    m_sincePartialMs += samples * 1000 / sampleRate;
    if (inSpeech && m_partials && m_sincePartialMs >= partialEveryMs) {
        m_sincePartialMs = 0;
        const char *hyp = ps_get_hyp(m_ps, nullptr);
        partial = hyp ? QString::fromUtf8(hyp) : QString();
    }
    m_decodingUs += clock.nsecsElapsed() / 1000;

    if (inSpeech) {
        m_inUtterance = true;
        m_lastSpeechMs = m_runClock.elapsed();
        if (!partial.isEmpty() && partial != m_lastPartial) {
            m_lastPartial = partial;
            Q_EMIT result(m_run, partial, false);
        }
    } else if (m_inUtterance) {
        endRun(); // the utterance is over
        return;
    }
    checkLimits();
}

// Ending an utterance makes the live channel estimate learn from what it
// heard. Two seconds into the first long utterance that is done once, and
// what was heard is decoded again from its start with the new estimate: the
// partial results that follow are heard about as well as those of later
// utterances, where otherwise the estimate learns only after some eight
// seconds of speech.
bool SphinxDecoder::primeChannel()
{
    m_channelPrimed = true;
    ps_end_utt(m_ps);
    ps_start_utt(m_ps);
    // In steps, as live: more at once overruns the decoder's frame buffer.
    for (qsizetype at = 0; at + 1 < m_runAudio.size(); at += stepBytes) {
        const qsizetype size = std::min(stepBytes, m_runAudio.size() - at) / 2;
        ps_process_raw(m_ps, reinterpret_cast<const int16 *>(m_runAudio.constData() + at), size_t(size), FALSE, FALSE);
    }
    return ps_get_in_speech(m_ps);
}

void SphinxDecoder::checkLimits()
{
    if (m_run < 0)
        return;
    const qint64 now = m_runClock.elapsed();
    if (now - m_lastSpeechMs >= m_pauseMs || now >= m_listenMs)
        endRun();
}

void SphinxDecoder::endRun()
{
    const int run = std::exchange(m_run, -1);
    m_limits.stop();
    if (m_hasSearch) {
        QElapsedTimer clock;
        clock.start();
        ps_end_utt(m_ps);
        const char *hyp = ps_get_hyp(m_ps, nullptr);
        // A search cut off mid-word has no complete path: the partial stands.
        QString text = hyp && *hyp ? QString::fromUtf8(hyp) : m_lastPartial;
        if (m_inUtterance && !m_channelLearned) {
            text = decodeWhole(text);
            // A click or a word or two says little about the channel: the
            // next utterance is decoded twice too.
            m_channelLearned = m_channelPrimed;
        }
        m_decodingUs += clock.nsecsElapsed() / 1000;
        m_runAudio.clear();
        if (m_inUtterance)
            Q_EMIT result(run, text, true);
    }
    Q_EMIT runEnded(run);
}

// Live decoding normalises the audio by a running estimate of the channel
// (the cepstral mean) that starts from the model's training data and learns
// the microphone only as utterances end, so the first utterance is heard
// poorly. Until the channel is learnt, an utterance is decoded once more as a
// whole, normalised by itself; the live estimate has learnt from it for the
// utterances that follow.
QString SphinxDecoder::decodeWhole(const QString &live)
{
    const qsizetype samples = m_runAudio.size() / 2;
    if (samples == 0 || ps_start_utt(m_ps) < 0)
        return live;
    ps_process_raw(m_ps, reinterpret_cast<const int16 *>(m_runAudio.constData()), size_t(samples), FALSE, TRUE);
    ps_end_utt(m_ps);
    const char *hyp = ps_get_hyp(m_ps, nullptr);
    return hyp && *hyp ? QString::fromUtf8(hyp) : live;
}
