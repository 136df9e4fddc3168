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
// other is undone; the word is taken the moment the input equals it. After
// 4 seconds without accepted progress the screen supplies the word itself.
class TypeScreen : public PracticeModeScreen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened from the mode choice")
    Q_PROPERTY(TextEditingController *input READ input CONSTANT)
    Q_PROPERTY(QString typedText READ typedText NOTIFY typedTextChanged)
    Q_PROPERTY(bool hasTyped READ hasTyped NOTIFY hasTypedChanged)

public:
    static constexpr std::chrono::milliseconds wordDelay{4000};
    static inline const QString hasTypedKey = QStringLiteral("type_screen_has_typed");

    explicit TypeScreen(ItemWithTags itemWithTags);

    TextEditingController *input() { return &m_input; }
    QString typedText() const { return m_typedText; }
    bool hasTyped() const { return m_hasTyped; }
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

    void _onTextChanged();
    void _moveToNextWord();
    void _startWordTimer();
    // The word timer's action: the current word is supplied.
    void _onWordTimeout();

Q_SIGNALS:
    void typedTextChanged();
    void hasTypedChanged();

protected:
    void onClose() override;

private:
    void listen();
    void unlisten();
    // Sets the field without the listener hearing it.
    void setInputQuietly(const QString &text);

    TextEditingController m_input;
    QMetaObject::Connection m_listener;
    QString m_typedText;
    QStringList m_originalWords;
    QList<bool> m_timerGivenWords;
    int m_currentWordIndex = 0;
    bool m_hasTyped = false;
    QTimer m_wordTimer;
    QString m_lastValidText;
};
