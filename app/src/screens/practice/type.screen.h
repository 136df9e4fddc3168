#pragma once

#include "practice.mode.screen.h"
#include "text.editing.controller.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <chrono>

// Type: the text typed word by word from memory. A keystroke that keeps the
// input a prefix of the current word (both normalised) is accepted, any
// other is undone; the word is taken the moment the input equals it. With
// "First letters only" a word is taken from its first letter or digit
// alone. After 4 seconds without accepted progress the screen supplies the
// word itself. Punctuation standing alone is taken for the user at once.
class TypeScreen : public PracticeModeScreen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened from the mode choice")
    Q_PROPERTY(TextEditingController *input READ input CONSTANT)
    Q_PROPERTY(QString typedText READ typedText NOTIFY typedTextChanged)
    Q_PROPERTY(bool hasTyped READ hasTyped NOTIFY hasTypedChanged)
    Q_PROPERTY(bool firstLetters READ firstLetters WRITE setFirstLetters NOTIFY firstLettersChanged)

public:
    static constexpr std::chrono::milliseconds wordDelay{4000};
    static inline const QString hasTypedKey = QStringLiteral("type_screen_has_typed");

    explicit TypeScreen(ItemWithTags itemWithTags);

    TextEditingController *input() { return &m_input; }
    QString typedText() const { return m_typedText; }
    bool hasTyped() const { return m_hasTyped; }
    bool firstLetters() const { return m_firstLetters; }
    // Remembered for the user; the word under way starts afresh.
    void setFirstLetters(bool on);
    const QStringList &originalWords() const { return m_originalWords; }
    const QList<bool> &timerGivenWords() const { return m_timerGivenWords; }
    int currentWordIndex() const { return m_currentWordIndex; }
    QString lastValidText() const { return m_lastValidText; }
    bool wordTimerActive() const { return m_wordTimer.isActive(); }
    int wordTimerRemaining() const { return m_wordTimer.remainingTime(); }
    // Tests shorten the word timer; a running timer starts again with it.
    void setWordDelay(std::chrono::milliseconds delay) { m_wordTimer.setInterval(delay); }

    // The words taken so far as one styled text; supplied words in the
    // given colour at medium weight.
    Q_INVOKABLE QString _buildProgressText(const QColor &supplied) const;

    // The word timer's action: the current word is supplied.
    void _onWordTimeout();

Q_SIGNALS:
    void typedTextChanged();
    void hasTypedChanged();
    void firstLettersChanged();

protected:
    void onClose() override;

private:
    void listen();
    void unlisten();
    // Sets the field without the listener hearing it.
    void setInputQuietly(const QString &text);
    void onTextChanged();
    // The first letter or digit typed: the hint goes for good.
    void noteTyped();
    // Each letter or digit typed must be the next word's first.
    void takeByFirstLetters(const QString &input);
    // The current word joins the typed text, then any punctuation after it.
    void takeWord(bool supplied);
    // Punctuation standing alone is never asked for.
    void takePunctuation();
    void appendCurrent(bool supplied);
    void startWordTimer();

    TextEditingController m_input;
    QMetaObject::Connection m_listener;
    QString m_typedText;
    QStringList m_originalWords;
    QList<bool> m_timerGivenWords;
    int m_currentWordIndex = 0;
    bool m_hasTyped = false;
    bool m_firstLetters = false;
    // A word was taken while first letters were on.
    bool m_firstLettersUsed = false;
    QTimer m_wordTimer;
    QString m_lastValidText;
};
