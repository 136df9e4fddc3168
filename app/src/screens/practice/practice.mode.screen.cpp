/*
 * Carries a practice mode from opening to leaving. A mode reports its end once through
 * setCompleted(); _done() then either stores the grade and closes with true, or, if the mode was
 * not completed, closes without a result. The reading modes complete themselves by a timer that
 * starts after the first frame, while a second, faster timer moves the progress bar.
 */
#include "practice.mode.screen.h"

#include "helpers/frame.scheduler.h"
#include "karaoke.text.h"
#include "practice.items.model.h"
#include "screens/dialogs/dialogs.h"
#include "services/grade.undo.h"
#include "services/practice.service.h"

#include <QDateTime>
#include <cmath>

PracticeModeScreen::PracticeModeScreen(QString view, PracticeMode mode, ItemWithTags itemWithTags)
    : Screen(std::move(view))
    , m_mode(mode)
    , m_itemWithTags(std::move(itemWithTags))
{
}

QString PracticeModeScreen::title() const
{
    return PracticeItemsModel::displayTitle(m_itemWithTags);
}

QString PracticeModeScreen::modeIcon() const
{
    return detailOf(m_mode).icon;
}

void PracticeModeScreen::setCompleted(PracticeOutcome outcome)
{
    // The first completion counts: a later call can neither change the outcome nor emit again.
    if (m_completed)
        return;
    m_completed = true;
    m_outcome = std::move(outcome);
    Q_EMIT completedChanged();
}

QString PracticeModeScreen::outcome() const
{
    const RecallDetail &detail = m_outcome.detail;
    if (detail.fromMemory && detail.words)
        return QStringLiteral("%1 of %2 words from memory").arg(*detail.fromMemory).arg(*detail.words);
    // Tests whether a count exists, not its value, so 0 corrections still gets its own line while
    // a mode that counts none falls through to the empty string.
    if (detail.corrections) {
        switch (*detail.corrections) {
        case 0:
            return QStringLiteral("Placed without corrections");
        case 1:
            return QStringLiteral("Placed with 1 correction");
        default:
            return QStringLiteral("Placed with %1 corrections").arg(*detail.corrections);
        }
    }
    return {};
}

void PracticeModeScreen::_done()
{
    // A second press while the grade is being stored would grade the item twice.
    if (!m_busy)
        done();
}

QCoro::Task<> PracticeModeScreen::done()
{
    const auto alive = guard();
    if (m_completed) {
        m_busy = true;
        Q_EMIT busyChanged();
        const qint64 itemId = m_itemWithTags.item.id();
        const int grade = detailOf(m_mode).grade;
        std::optional<GradedPractice> graded;
        try {
            graded = co_await PracticeService::g().updatePractice(itemId, grade, m_outcome);
        } catch (const std::exception &error) {
            // `graded` stays empty after an error, which is what keeps the screen open below.
            snackbar(QStringLiteral("Error: ") + QString::fromUtf8(error.what()));
        }
        if (graded && gi.isRegistered<GradeUndo>())
            GradeUndo::g().offer(*graded, PracticeItemsModel::displayTitle(m_itemWithTags));
        if (!alive)
            co_return;
        // Cleared on failure too, or _done() would ignore the next try.
        m_busy = false;
        Q_EMIT busyChanged();
        if (!graded)
            co_return; // the screen stays open, so the grade can be given again
        finish(true); // graded: a review goes on to the next item
        co_return;
    }
    finish();
}

ReadingModeScreen::ReadingModeScreen(QString view, PracticeMode mode, ItemWithTags itemWithTags)
    : PracticeModeScreen(std::move(view), mode, std::move(itemWithTags))
    , m_readingTime(readingTime(content()))
{
    m_readingTimer.setSingleShot(true);
    connect(&m_readingTimer, &QTimer::timeout, this, [this] {
        // The last tick may fall short of the end, so the bar is stopped and set to exactly 1
        // before the mode completes.
        m_progressTimer.stop();
        m_progress = 1;
        Q_EMIT progressChanged();
        setCompleted();
    });
    m_progressTimer.setInterval(50);
    connect(&m_progressTimer, &QTimer::timeout, this, &ReadingModeScreen::tick);
    // The screen can be gone before the frame arrives, hence the guard. The reading time is read
    // when this runs, so a value set earlier still applies.
    afterNextFrame([alive = guard(), this] {
        if (alive)
            _startReading();
    });
}

std::chrono::milliseconds ReadingModeScreen::readingTime(const QString &text)
{
    const auto words = KaraokeText::words(text).size();
    // Integer division rounds up: 50 words give 53 / 4 = 13 seconds, 48 give 51 / 4 = 12, and an
    // empty text gives 0.
    return std::chrono::seconds((words + 3) / 4);
}

void ReadingModeScreen::_startReading()
{
    // Used for the bar alone; completion depends on the single-shot timer.
    m_startedAt = QDateTime::currentMSecsSinceEpoch();
    m_readingTimer.start(m_readingTime);
    m_progressTimer.start();
}

void ReadingModeScreen::tick()
{
    const double total = double(m_readingTime.count());
    const double elapsed = double(QDateTime::currentMSecsSinceEpoch() - m_startedAt);
    // A reading time of 0 counts as finished instead of dividing by zero, and a late tick is
    // capped at 1.
    m_progress = total <= 0 ? 1 : std::min(1.0, elapsed / total);
    Q_EMIT progressChanged();
}

void ReadingModeScreen::onClose()
{
    // A timer left running could still complete a mode that has been closed.
    m_readingTimer.stop();
    m_progressTimer.stop();
}
