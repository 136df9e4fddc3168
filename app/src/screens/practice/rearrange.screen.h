#pragma once

#include "practice.mode.screen.h"
#include "rearrange.tiles.model.h"

#include <QStringList>
#include <QTimer>
#include <chrono>

// Rearrange: the text's words as shuffled tiles, placed in order by a tap or
// by dropping a tile on the answer box. Only the next word is accepted; any
// other tile offered goes back and counts as a correction. After 3 seconds
// without a placement the next word's tiles are highlighted.
class RearrangeScreen : public PracticeModeScreen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened from the mode choice")
    Q_PROPERTY(RearrangeTilesModel *tiles READ tiles CONSTANT)
    Q_PROPERTY(QString arrangedText READ arrangedText NOTIFY arrangedChanged)
    Q_PROPERTY(bool showHint READ showHint NOTIFY showHintChanged)

public:
    static constexpr std::chrono::milliseconds hintDelay{3000};

    explicit RearrangeScreen(ItemWithTags itemWithTags);

    RearrangeTilesModel *tiles() { return &m_tiles; }
    const QStringList &words() const { return m_words; }
    const QStringList &shuffledWords() const { return m_tiles.words(); }
    const QStringList &arrangedWords() const { return m_arrangedWords; }
    QString arrangedText() const { return m_arrangedWords.join(QLatin1Char(' ')); }
    int currentWordIndex() const { return m_currentWordIndex; }
    int corrections() const { return m_corrections; }
    bool showHint() const { return m_showHint; }
    bool hintTimerActive() const { return m_hintTimer.isActive(); }
    // Tests shorten the hint delay; a running timer starts again with it.
    void setHintDelay(std::chrono::milliseconds delay) { m_hintTimer.setInterval(delay); }

    // A tap, or a drop on the answer box, offers the tile: placed when it is
    // correct, a correction otherwise.
    Q_INVOKABLE void tapTile(int row);
    Q_INVOKABLE void dropTile(int row);

    void _showInstructionsIfFirstTime();
    void _showInstructionsDialog();
    void _startHintTimer();

Q_SIGNALS:
    void arrangedChanged();
    void showHintChanged();

protected:
    void onClose() override;

private:
    static QStringList shuffled(QStringList words);
    void offer(int row);
    void place(const QString &word);
    void setShowHint(bool show);

    QStringList m_words;
    QStringList m_arrangedWords;
    RearrangeTilesModel m_tiles;
    int m_currentWordIndex = 0;
    int m_corrections = 0;
    QTimer m_hintTimer;
    bool m_showHint = false;
};
