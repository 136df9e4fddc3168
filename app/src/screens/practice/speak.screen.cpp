/*
 * Follows a spoken recital of the text word by word. Recognizer results reach _onResult(), which
 * lets heardWith() decide which heard words still matter and followTranscript() move the matched
 * count forward; when no progress comes within the interval, _onWordTimeout() supplies the next
 * word. Both ways go through advanceTo(), which records whether a word was supplied, and end in
 * complete(). m_transcriptUsed is an index into m_carried followed by the current transcript, so
 * the three must change together. A recognition run that ends early is followed by another until
 * the words are matched or a stop is requested.
 */
#include "speak.screen.h"

#include "globals/dev.global.h"
#include "helpers/frame.scheduler.h"
#include "helpers/string.helper.h"
#include "helpers/word.helper.h"
#include "recall.count.h"

#include <QCoroTimer>
#include <QPointer>

#include <algorithm>

namespace {

// One entry per word, so an index means the same word here, in m_words and in m_supplied.
QStringList normalized(const QStringList &words)
{
    QStringList result;
    result.reserve(words.size());
    for (const QString &word : words)
        result.append(WordService::normalize(word));
    return result;
}

// Small recognition errors count: distance 2 or less on the normalised forms.
bool sameWord(const QString &spoken, const QString &normalizedTarget)
{
    // For example "shepard" is accepted for "shepherd": two edits.
    return levenshtein(WordService::normalize(spoken), normalizedTarget) <= 2;
}

} // namespace

SpeakScreen::SpeakScreen(ItemWithTags itemWithTags)
    : PracticeModeScreen(QStringLiteral("practice/SpeakScreenView.qml"), PracticeMode::speak, std::move(itemWithTags))
    , m_speech(SpeechRecognizer::g())
    , m_words(WordService::getBySpace(content()))
    , m_normalizedWords(normalized(m_words))
    , m_supplied(m_words.size(), false)
{
    m_wordTimer.setSingleShot(true);
    connect(&m_wordTimer, &QTimer::timeout, this, &SpeakScreen::_onWordTimeout);
    afterNextFrame([alive = guard(), this] {
        if (alive)
            open();
    });
}

QCoro::Task<> SpeakScreen::open()
{
    const auto alive = guard();
    d(QStringLiteral("initState: waiting 500ms before starting listening"), DebugName::speakScreen);
    co_await QCoro::sleepFor(m_restartDelay);
    if (!alive)
        co_return;
    // Returns early when speech is unavailable; the word timer below still starts and then
    // supplies the text word by word.
    co_await _startListening();
    if (!alive)
        co_return;
    _startWordTimer();
}

void SpeakScreen::toggleHint()
{
    m_showHint = !m_showHint;
    // Hiding the hint again does not undo this: the next word has been seen and will count as
    // supplied.
    m_hintSeenForNext = m_hintSeenForNext || m_showHint;
    Q_EMIT showHintChanged();
}

QCoro::Task<> SpeakScreen::_startListening()
{
    const auto alive = guard();
    m_stopRequested = false;
    const bool available = co_await initializeSpeech();
    if (!alive || !available)
        co_return;
    setListening(true);
    m_speech.setExpectedWords(m_words, m_matchedWordCount);
    m_hasListened = true;
    co_await listenForSpeech();
}

// Plain functions, so no handler is a temporary inside a co_await.
QCoro::Task<bool> SpeakScreen::initializeSpeech()
{
    // The handlers may be called after this screen is gone, hence the QPointer instead of a bare
    // `this`.
    const QPointer<SpeakScreen> self(this);
    SpeechRecognizer::ErrorHandler onError = [self](const QString &message, bool permanent) {
        if (self)
            self->_onError(message, permanent);
    };
    SpeechRecognizer::StatusHandler onStatus = [self](const QString &status) {
        if (self)
            self->_onStatus(status);
        else
            d(QStringLiteral("[%1]").arg(status));
    };
    return m_speech.initialize(std::move(onError), std::move(onStatus));
}

QCoro::Task<> SpeakScreen::listenForSpeech()
{
    const QPointer<SpeakScreen> self(this);
    SpeechRecognizer::ResultHandler onResult = [self](const SpeechResult &result) {
        if (self)
            self->_onResult(result);
    };
    return m_speech.listen(SpeechRecognizer::ListenOptions{}, std::move(onResult));
}

void SpeakScreen::_stopListening()
{
    // Set before stop(), so that a final result or status caused by stopping starts no new run.
    m_stopRequested = true;
    m_speech.stop();
    setListening(false);
}

// Tries the starts from `from` on and counts how many spoken words in a row continue the target;
// the longest run wins, the earliest on a tie, and words before it are skipped. With target "the
// lord is my shepherd", 1 matched and "um lord is my" spoken, the run starts at index 1 and gives
// count 4, end 4. Without a run the result is {matched, from}.
SpeakScreen::TranscriptMatch SpeakScreen::matchTranscript(const QStringList &spoken, int from,
                                                          const QStringList &target, int matched)
{
    TranscriptMatch best{matched, from};
    for (int i = from; i < spoken.size(); ++i) {
        int j = 0;
        while (i + j < spoken.size() && matched + j < target.size() && sameWord(spoken.at(i + j), target.at(matched + j)))
            ++j;
        if (j > 0 && matched + j > best.count)
            best = {matched + j, i + j};
    }
    return best;
}

// Changes no state, so _calculateMatchedWords() can work out a count without applying it.
SpeakScreen::Heard SpeakScreen::heardWith(const QStringList &transcript) const
{
    const QStringList previous = WordService::getBySpace(m_recognizedText);
    if (m_newUtterance) {
        // The words of the utterances before that continued nothing yet are
        // kept: once a word missing before them is supplied, they count.
        QStringList carried = (m_carried + previous).mid(m_transcriptUsed);
        // Keeps the latest words, so the list stays bounded while nothing matches.
        if (carried.size() > totalWords())
            carried = carried.mid(carried.size() - totalWords());
        return {carried, 0};
    }
    // A revised transcript goes on from where it first differs from the
    // last one, when that is before the last match's end: its words may
    // stand elsewhere now.
    qsizetype same = 0;
    while (same < previous.size() && same < transcript.size() && previous.at(same) == transcript.at(same))
        ++same;
    // With nothing carried, if the 3 words of "the lord is" were used and "the lord his my"
    // arrives, 2 words agree and the search resumes at index 2. The matched count itself does not
    // go back.
    return {m_carried, int(std::min(qsizetype(m_transcriptUsed), m_carried.size() + same))};
}

int SpeakScreen::_calculateMatchedWords(const QString &transcript) const
{
    if (transcript.trimmed().isEmpty())
        return m_matchedWordCount;
    const QStringList spoken = WordService::getBySpace(transcript);
    const Heard heard = heardWith(spoken);
    return matchTranscript(heard.carried + spoken, heard.from, m_normalizedWords, m_matchedWordCount).count;
}

void SpeakScreen::_onResult(const SpeechResult &result)
{
    if (!mounted())
        return;
    // Must come first: heardWith() compares with the previous m_recognizedText and reads
    // m_newUtterance, both overwritten below.
    const Heard heard = heardWith(WordService::getBySpace(result.best()));
    m_carried = heard.carried;
    m_transcriptUsed = heard.from;
    m_newUtterance = false;
    m_recognizedText = result.best();
    // Only progress restarts the word timer; unrelated speech does not put off the supplied word.
    if (followTranscript()) {
        if (m_matchedWordCount == totalWords()) {
            _stopListening();
            complete();
        } else {
            _startWordTimer();
        }
    }
    m_isInterim = !result.final;
    Q_EMIT recognizedChanged();
    if (result.final) {
        d(QStringLiteral("onResult: setting _isListening = false"), DebugName::speakScreen);
        setListening(false);
        m_newUtterance = true; // the next result begins a transcript of its own
        if (!m_stopRequested && m_matchedWordCount < totalWords())
            _startListening();
    }
}

bool SpeakScreen::followTranscript()
{
    const QStringList spoken = m_carried + WordService::getBySpace(m_recognizedText);
    const int from = std::min(m_transcriptUsed, int(spoken.size()));
    const TranscriptMatch match = matchTranscript(spoken, from, m_normalizedWords, m_matchedWordCount);
    // Without a match the position stays, so the words remain available. If "lord" is missed in
    // "the lord is my", the words "is my" match nothing until the timer supplies "lord", and then
    // count at once.
    m_transcriptUsed = match.count > m_matchedWordCount ? match.end : from;
    if (match.count <= m_matchedWordCount)
        return false;
    advanceTo(match.count);
    return true;
}

void SpeakScreen::_onStatus(const QString &status)
{
    d(QStringLiteral("[%1]").arg(status));
    if (status != QLatin1String(SpeechRecognizer::notListening))
        return;
    d(QStringLiteral("onStatus: setting _isListening = false"));
    if (!mounted())
        return; // a closed screen starts no new run
    setListening(false);
    m_newUtterance = true;
    d(QStringLiteral("notListening detected"), DebugName::speakScreen);
    d(m_stopRequested ? QStringLiteral("true") : QStringLiteral("false"), DebugName::speakScreen);
    d(QStringLiteral("%1 %2").arg(m_matchedWordCount).arg(totalWords()), DebugName::speakScreen);
    if (!m_stopRequested && m_matchedWordCount < totalWords())
        restartAfterDelay();
}

QCoro::Task<> SpeakScreen::restartAfterDelay()
{
    const auto alive = guard();
    d(QStringLiteral("waiting"));
    co_await QCoro::sleepFor(m_restartDelay);
    if (!alive)
        co_return;
    d(QStringLiteral("restarting"));
    // "Stop Speaking" or the last word during the wait: no new run.
    if (m_stopRequested || m_matchedWordCount >= totalWords())
        co_return;
    co_await _startListening();
}

// Only logs; a new run is started by a final result or the notListening status.
void SpeakScreen::_onError(const QString &message, bool permanent)
{
    d(QStringLiteral("onError: %1 permanent: %2").arg(message, permanent ? QStringLiteral("true") : QStringLiteral("false")));
}

void SpeakScreen::_startWordTimer()
{
    m_wordTimer.stop();
    if (!completed())
        m_wordTimer.start(m_wordInterval);
}

void SpeakScreen::_onWordTimeout()
{
    if (!mounted() || completed())
        return;
    d(QStringLiteral("answering for you"));
    advanceTo(std::min(m_matchedWordCount + 1, totalWords()), true);
    // Words said after the one that was missing count now: a word lost in
    // a false start holds up no more than itself.
    followTranscript();
    // With no words at all this holds at the first timeout, which ends the run with an empty
    // outcome.
    if (m_matchedWordCount >= totalWords()) {
        _stopListening();
        complete();
    }
    _startWordTimer();
}

void SpeakScreen::advanceTo(int count, bool supplied)
{
    if (count <= m_matchedWordCount)
        return;
    // A hint hidden again marks only the first new word: going from 2 to 4, index 2 is supplied
    // and index 3 is not. A hint still shown marks both.
    for (int i = m_matchedWordCount; i < count; ++i)
        m_supplied[i] = supplied || m_showHint || (i == m_matchedWordCount && m_hintSeenForNext);
    // A hint still on display also gives away the word that is next now.
    m_hintSeenForNext = m_showHint;
    m_matchedWordCount = count;
    Q_EMIT progressChanged();
}

void SpeakScreen::complete()
{
    m_wordTimer.stop();
    setCompleted(RecallCount::ofWords(m_words, m_supplied));
}

void SpeakScreen::setListening(bool listening)
{
    if (m_isListening == listening)
        return;
    m_isListening = listening;
    Q_EMIT isListeningChanged();
}

// Nobody follows the speech any more: the microphone is released rather
// than left open until the pause limit.
void SpeakScreen::onClose()
{
    m_wordTimer.stop();
    if (m_hasListened)
        m_speech.stop();
}
