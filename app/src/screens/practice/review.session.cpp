/*
 * Drives a review as a coroutine: run() awaits goThrough(), which opens one mode choice after
 * another, then fetches the list again for the summary and, if more is left and the user agrees,
 * starts over with the new queue. The session can be destroyed during a co_await, so the QPointer
 * `alive` is checked after a wait before members are touched. The practised count runs on over the
 * rounds.
 */
#include "review.session.h"

#include "due.rows.h"
#include "screens/dialogs/confirm.dialog.h"
#include "screens/dialogs/dialogs.h"
#include "practice.items.model.h"
#include "practice.screen.h"
#include "services/due.state.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

#include <QPointer>

ReviewSession::ReviewSession(QList<PracticeWithItemWithTags> queue, std::function<ScheduleClock()> clock)
    : m_queue(std::move(queue))
    , m_clock(std::move(clock))
{
}

QString ReviewSession::nextLine(const QList<PracticeWithItemWithTags> &queue, qsizetype index)
{
    if (index + 1 >= queue.size())
        return QStringLiteral("Last item");
    // With 5 items and index 0 this says 4 left, the next one included.
    return QStringLiteral("Next: %1 · %2 left")
        .arg(PracticeItemsModel::displayTitle(queue.at(index + 1).itemWithTags))
        .arg(queue.size() - index - 1);
}

QString ReviewSession::nextDue(const QList<PracticeWithItemWithTags> &entries, const ScheduleClock &clock)
{
    QList<Practice> practices;
    for (const auto &entry : entries)
        practices.append(entry.practice);
    std::optional<DueState> first;
    for (const DueState &state : Due::statesOf(practices, clock)) {
        if (!first || state.dueDay < first->dueDay)
            first = state;
    }
    if (!first)
        return QStringLiteral("nothing left to practise");
    if (first->kind != DueState::Kind::later)
        return QStringLiteral("more due today");
    return QStringLiteral("next due ") + (first->days == 1 ? QStringLiteral("tomorrow")
                                                          : QStringLiteral("in %1 days").arg(first->days));
}

QCoro::Task<> ReviewSession::run()
{
    const QPointer<ReviewSession> alive(this);
    m_running = true;
    while (true) {
        co_await goThrough();
        // A stopped session ends without a summary. `alive` is tested first because m_stopped can
        // be read only while the session exists.
        if (!alive || m_stopped)
            co_return;
        m_summary = QStringLiteral("%1 practised").arg(m_practised);
        QList<PracticeWithItemWithTags> left;
        // If fetching throws, `left` stays empty and the review ends on the plain alert, without
        // an offer to continue.
        try {
            const QList<PracticeWithItemWithTags> entries = co_await PracticeService::g().getAll();
            if (!alive)
                co_return;
            m_summary += QStringLiteral(" · ") + nextDue(entries, m_clock());
            const DueRows rows = DueRows::arrange(entries, m_clock());
            left = rows.reviewQueue();
            // The list behind the summary shows the schedules the review left.
            Q_EMIT arranged(entries);
        } catch (const std::exception &) {
            // The summary then says only what was practised.
        }
        // Also reached from the catch, where no check has been made since the wait.
        if (!alive)
            co_return;
        // Listeners learn of the end before the dialog opens, not once the user has closed it.
        m_running = false;
        Q_EMIT finished();
        if (left.isEmpty()) {
            co_await alert(QStringLiteral("Review finished"), m_summary);
            co_return;
        }
        const ConfirmDialog::Question question{.title = QStringLiteral("Review finished"),
                                               .message = m_summary,
                                               .confirmLabel = QStringLiteral("Continue (%1 left)").arg(left.size()),
                                               .cancelLabel = QStringLiteral("OK")};
        const ConfirmDialog::Answer answer = co_await ask(question);
        if (!alive || m_stopped || answer != ConfirmDialog::Answer::confirmed)
            co_return;
        m_queue = std::move(left);
        m_running = true;
    }
}

QCoro::Task<> ReviewSession::goThrough()
{
    const QPointer<ReviewSession> alive(this);
    for (qsizetype i = 0; i < m_queue.size() && !m_stopped; ++i) {
        // The schedule as it stands now: an earlier grade may have changed it.
        PracticeWithItemWithTags entry = m_queue.at(i);
        if (const auto current = PracticeService::g().getItem(entry.itemWithTags.item.id()))
            entry = *current;
        else
            continue; // removed from the list meanwhile
        // The suggestion comes from the refreshed entry, the next line from the queue as it was
        // handed over.
        auto choice = std::make_unique<PracticeScreen>(
            entry.itemWithTags, ReviewStep{Due::suggestedModeIndex(entry.practice), nextLine(m_queue, i)});
        const QVariant result = co_await NavService::g().toScreen(std::move(choice));
        // Leaving in any other way ends the round; items not reached are offered again by run() if
        // they are in the fresh review queue.
        if (!alive || result != PracticeScreen::graded)
            co_return;
        ++m_practised;
    }
}
