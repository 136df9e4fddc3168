/*
 * Runs the word-ordering exercise: the text is split at spaces, and the tiles model holds the same
 * words shuffled. A tap and a drop both go through offer(), which either places the expected word
 * or counts a correction. Each placement moves the expected word on, removes a tile and starts the
 * hint delay afresh; the last one sets the outcome and leaves the timer off.
 */
#include "rearrange.screen.h"

#include "helpers/frame.scheduler.h"
#include "helpers/word.helper.h"
#include "rearrange.instructions.h"
#include "recall.count.h"
#include "services/nav.service.h"

#include <QRandomGenerator>

RearrangeScreen::RearrangeScreen(ItemWithTags itemWithTags)
    : PracticeModeScreen(QStringLiteral("practice/RearrangeScreenView.qml"), PracticeMode::rearrange,
                         std::move(itemWithTags))
    , m_words(WordService::getBySpace(content()))
{
    m_tiles.setWords(shuffled(m_words));
    if (!m_words.isEmpty())
        m_tiles.setExpected(m_words.first());
    m_hintTimer.setSingleShot(true);
    m_hintTimer.setTimerType(Qt::PreciseTimer); // a coarse one may fire up to 5 % early
    m_hintTimer.setInterval(hintDelay);
    connect(&m_hintTimer, &QTimer::timeout, this, [this] {
        if (mounted())
            setShowHint(true);
    });
    _showInstructionsIfFirstTime();
    _startHintTimer();
}

// Fisher–Yates from the system-seeded generator: another order every opening.
QStringList RearrangeScreen::shuffled(QStringList words)
{
    auto *random = QRandomGenerator::global();
    // i + 1 is the exclusive bound, so a word may stay where it is; an empty list starts at -1 and
    // skips the loop.
    for (qsizetype i = words.size() - 1; i > 0; --i)
        words.swapItemsAt(i, qsizetype(random->bounded(quint64(i + 1))));
    return words;
}

void RearrangeScreen::_showInstructionsIfFirstTime()
{
    if (RearrangeInstructions::seen())
        return;
    // `this` is used only if the screen still exists a frame later.
    afterNextFrame([alive = guard(), this] {
        if (alive)
            _showInstructionsDialog();
    });
}

void RearrangeScreen::_showInstructionsDialog()
{
    NavService::g().navigator()->push(QStringLiteral("rearrangeInstructions"),
                                      std::make_unique<RearrangeInstructions>(), Navigator::Kind::dialog);
}

void RearrangeScreen::tapTile(int row)
{
    offer(row);
}

void RearrangeScreen::dropTile(int row)
{
    offer(row);
}

void RearrangeScreen::offer(int row)
{
    if (row < 0 || row >= m_tiles.count())
        return;
    // wordAt() returns a copy, so the word place() works with outlives the tile it removes. A
    // wrong offer leaves the hint timer running.
    if (m_tiles.isCorrect(row))
        place(m_tiles.wordAt(row));
    else
        ++m_corrections;
}

void RearrangeScreen::place(const QString &word)
{
    m_arrangedWords.append(word);
    ++m_currentWordIndex;
    const bool done = m_arrangedWords.size() == m_words.size();
    // m_words.at() is reached only while words remain: after the last of 5 the index is 5, past
    // the end, and the expected word becomes nullopt.
    m_tiles.setExpected(done ? std::nullopt : std::optional(m_words.at(m_currentWordIndex)));
    m_tiles.removeFirst(word);
    Q_EMIT arrangedChanged();
    if (done)
        setCompleted(RecallCount::ofPlacements(m_words.size(), m_corrections));
    _startHintTimer();
}

void RearrangeScreen::_startHintTimer()
{
    m_hintTimer.stop();
    setShowHint(false);
    if (!completed())
        m_hintTimer.start();
}

void RearrangeScreen::setShowHint(bool show)
{
    if (m_showHint == show)
        return;
    m_showHint = show;
    m_tiles.setShowHint(show);
    Q_EMIT showHintChanged();
}

void RearrangeScreen::onClose()
{
    m_hintTimer.stop();
}
