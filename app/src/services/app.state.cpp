/*
 * Holds a few values for the whole app and signals a change only when a value really differs; a
 * review request is the exception and signals on every call.
 */
#include "app.state.h"

AppState::Lifecycle AppState::fromPlatform(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return Lifecycle::resumed;
    case Qt::ApplicationInactive: return Lifecycle::inactive;
    case Qt::ApplicationHidden: return Lifecycle::hidden;
    case Qt::ApplicationSuspended: return Lifecycle::paused;
    }
    // Reached only for a value outside the four cases above; detached is never produced here.
    return Lifecycle::resumed;
}

void AppState::updateLifecycleState(Lifecycle state)
{
    if (m_lifecycleState == state)
        return;
    m_lifecycleState = state;
    Q_EMIT lifecycleStateChanged();
}

void AppState::setSelectedTab(int index)
{
    if (m_selectedTab == index)
        return;
    m_selectedTab = index;
    Q_EMIT selectedTabChanged();
}

void AppState::setPendingTagNavigation(const Tag &tag)
{
    if (m_pendingTagNavigation == tag)
        return;
    m_pendingTagNavigation = tag;
    Q_EMIT pendingTagNavigationChanged();
}

void AppState::clearPendingTagNavigation()
{
    if (!m_pendingTagNavigation)
        return;
    m_pendingTagNavigation.reset();
    Q_EMIT pendingTagNavigationChanged();
}

void AppState::requestReview()
{
    // Set before the signal, so a slot that calls takeReviewRequest() at once finds it true.
    m_reviewRequested = true;
    Q_EMIT reviewRequested();
}
