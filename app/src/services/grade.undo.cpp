/*
 * Holds the last graded practice for a short time so that it can be taken back. offer() stores the
 * grade, starts the timer and notes which screen lies under the grading screen. From then on the
 * timer, a move to another screen or undo() itself ends the offer, all through withdraw(). The
 * navigator is optional: without one the offer still stands and times out, but nothing is shown.
 */
#include "grade.undo.h"

#include "globals/dev.global.h"
#include "nav.service.h"
#include "practice.service.h"

#include <QPointer>
#include <utility>

namespace {

Navigator *appNavigator()
{
    return gi.isRegistered<NavService>() ? NavService::g().navigator() : nullptr;
}

} // namespace

GradeUndo::GradeUndo(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(shownFor);
    connect(&m_timer, &QTimer::timeout, this, &GradeUndo::withdraw);
    // A screen that finishes may open the next at once (a review does): the
    // stack is judged after the event that changed it.
    m_stackSettled.setSingleShot(true);
    // With an interval of 0 the timer fires once control is back in the event loop, and each
    // further stack change restarts it, so a burst of changes is judged once.
    m_stackSettled.setInterval(0);
    connect(&m_stackSettled, &QTimer::timeout, this, &GradeUndo::followStack);
}

void GradeUndo::offer(GradedPractice graded, const QString &title)
{
    m_graded = std::move(graded);
    m_timer.start();
    m_gradedOn = nullptr;
    if (Navigator *navigator = appNavigator()) {
        // The grading screen is on top; what it goes back to owns the offer.
        m_gradedOn = navigator->top();
        // With three screens up, the owner's depth is 2 and its route is asked for at index 1.
        m_ownerDepth = navigator->depth() - 1;
        m_ownerRoute = navigator->routeAt(m_ownerDepth - 1);
        // offer() runs for every grade; the unique connection keeps later calls from connecting
        // the signal again.
        connect(navigator, &Navigator::stackChanged, &m_stackSettled, qOverload<>(&QTimer::start),
                Qt::UniqueConnection);
        navigator->offerUndo(title + QStringLiteral(" practised"), [this] { undo(); });
    }
    Q_EMIT pendingChanged();
}

void GradeUndo::followStack()
{
    Navigator *navigator = appNavigator();
    // While the grading screen is still in the stack, its owner has not been uncovered yet, so
    // there is nothing to judge.
    if (!m_graded || !navigator || (m_gradedOn && navigator->contains(m_gradedOn)))
        return;
    Screen *top = navigator->top();
    // With an owner depth of 2, a depth of 1 means the user went back below the owner, which keeps
    // the offer.
    if (navigator->depth() < m_ownerDepth || navigator->dialogs().contains(top))
        return;
    if (navigator->depth() == m_ownerDepth && navigator->topRoute() == m_ownerRoute)
        return;
    withdraw();
}

void GradeUndo::withdraw()
{
    m_timer.stop();
    if (Navigator *navigator = appNavigator())
        navigator->withdrawUndo();
    // Emptying and testing in one step means the signal goes out only when an offer really ended.
    if (std::exchange(m_graded, std::nullopt))
        Q_EMIT pendingChanged();
}

QCoro::Task<bool> GradeUndo::undo()
{
    if (!m_graded)
        co_return false;
    // The copy must come before withdraw(), which empties m_graded. Withdrawing before the await
    // makes a second undo() return false while the first still runs.
    const GradedPractice graded = *m_graded;
    withdraw();
    // This object may be destroyed during the await, so afterwards members and signals are reached
    // only if the pointer still holds.
    const QPointer<GradeUndo> alive(this);
    try {
        co_await PracticeService::g().undoPractice(graded);
    } catch (const std::exception &error) {
        const QString message = QStringLiteral("Could not take the grade back: ") + QString::fromUtf8(error.what());
        d(message);
        if (Navigator *navigator = alive ? appNavigator() : nullptr)
            Q_EMIT navigator->snackbarRequested(message);
        co_return false;
    }
    if (alive)
        Q_EMIT undone(graded.itemId());
    co_return true;
}
