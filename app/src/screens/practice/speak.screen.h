#pragma once

#include "platform/speech.recognizer.h"
#include "practice.mode.screen.h"

#include <QCoroTask>
#include <QStringList>
#include <QTimer>

#include <chrono>

// Speak: the user recites the text and the recogniser follows it word by
// word; a word not reached within the word interval is supplied. Words
// followed while the hint shows, and the one that was next when it was
// shown, came from the hint, not from memory.
class SpeakScreen : public PracticeModeScreen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened from the mode choice")
    Q_PROPERTY(int matchedWordCount READ matchedWordCount NOTIFY progressChanged)
    Q_PROPERTY(int totalWords READ totalWords CONSTANT)
    Q_PROPERTY(QString matchedText READ matchedText NOTIFY progressChanged)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY progressChanged)
    Q_PROPERTY(QString recognizedText READ recognizedText NOTIFY recognizedChanged)
    Q_PROPERTY(bool isInterim READ isInterim NOTIFY recognizedChanged)
    Q_PROPERTY(bool showHint READ showHint NOTIFY showHintChanged)
    Q_PROPERTY(bool isListening READ isListening NOTIFY isListeningChanged)

public:
    // Where a transcript continues the text: the new matched count, and the
    // position in the spoken words just after the stretch that matched.
    struct TranscriptMatch
    {
        int count;
        int end;
    };

    explicit SpeakScreen(ItemWithTags itemWithTags);

    int matchedWordCount() const { return m_matchedWordCount; }
    int totalWords() const { return int(m_words.size()); }
    QString matchedText() const { return m_words.mid(0, m_matchedWordCount).join(QLatin1Char(' ')); }
    QString remainingText() const { return _remainingWords().join(QLatin1Char(' ')); }
    QStringList _remainingWords() const { return m_words.mid(m_matchedWordCount); }
    QString recognizedText() const { return m_recognizedText; }
    bool isInterim() const { return m_isInterim; }
    bool showHint() const { return m_showHint; }
    bool isListening() const { return m_isListening; }
    bool stopRequested() const { return m_stopRequested; }
    // Per word: supplied by the timer or the hint.
    const QList<bool> &suppliedWords() const { return m_supplied; }

    // Tests shorten the waits; call before the first frame.
    void setWordInterval(std::chrono::milliseconds interval) { m_wordInterval = interval; }
    void setRestartDelay(std::chrono::milliseconds delay) { m_restartDelay = delay; }

    Q_INVOKABLE void toggleHint();
    // "Start Speaking" and "Stop Speaking".
    Q_INVOKABLE void startSpeaking() { _startListening(); }
    Q_INVOKABLE void _stopListening();

    QCoro::Task<> _startListening();
    int _calculateMatchedWords(const QString &transcript) const;

    // spoken[from…] against target[matched…]: the longest stretch of
    // consecutive spoken words, starting anywhere at or after from, that
    // continues the text at matched.
    static TranscriptMatch matchTranscript(const QStringList &spoken, int from, const QStringList &target,
                                           int matched);

    // The recogniser's handlers and the word timer's action (the next word
    // is supplied), public for tests that drive them.
    void _onResult(const SpeechResult &result);
    void _onStatus(const QString &status);
    void _onError(const QString &message, bool permanent);
    void _onWordTimeout();

Q_SIGNALS:
    void progressChanged();
    void recognizedChanged();
    void showHintChanged();
    void isListeningChanged();

protected:
    void onClose() override;

private:
    QCoro::Task<> open();
    QCoro::Task<> restartAfterDelay();
    QCoro::Task<bool> initializeSpeech();
    QCoro::Task<> listenForSpeech();
    void _startWordTimer();
    // Words heard before a transcript that may still continue the text,
    // and where in them and the transcript after them matching goes on.
    struct Heard
    {
        QStringList carried;
        int from;
    };
    Heard heardWith(const QStringList &transcript) const;
    // Matches the words carried and the current transcript from where the
    // last match ended; true when that advanced the text.
    bool followTranscript();
    void setListening(bool listening);
    // Words up to `count` are followed; `supplied`: by the timer.
    void advanceTo(int count, bool supplied = false);
    void complete();

    SpeechRecognizer &m_speech;
    const QStringList m_words;
    QStringList m_normalizedWords;
    QTimer m_wordTimer;
    std::chrono::milliseconds m_wordInterval = std::chrono::seconds(4);
    std::chrono::milliseconds m_restartDelay = std::chrono::milliseconds(500);
    bool m_stopRequested = false;
    bool m_isInterim = false;
    bool m_showHint = false;
    bool m_isListening = false;
    bool m_hasListened = false;
    QString m_recognizedText;
    int m_matchedWordCount = 0;
    QList<bool> m_supplied;
    // The hint was shown while the next word was still to come.
    bool m_hintSeenForNext = false;
    // Words of earlier utterances not yet matched: a reciter who goes on
    // past a word the recogniser missed is followed once it is supplied.
    QStringList m_carried;
    // Where in the carried words and the current transcript after them the
    // last match ended: a word spoken once advances the text once.
    int m_transcriptUsed = 0;
    // The last result ended its utterance: the next one starts afresh.
    bool m_newUtterance = false;
};
