#pragma once

#include "db/tags.db.h"
#include "globals/service.registry.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <utility>

// App-wide observable state: the selected root tab, a tag waiting to be
// shown in the Browse tab, a review asked for from outside (a reminder), and
// the application's lifecycle state.
class AppState : public QObject, public Registered<AppState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Lifecycle lifecycleState READ lifecycleState NOTIFY lifecycleStateChanged)
    Q_PROPERTY(int selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)

public:
    enum class Lifecycle { resumed, inactive, hidden, paused, detached };
    Q_ENUM(Lifecycle)

    // Not default-constructible, so QML takes the registered instance (Registered::create).
    explicit AppState(QObject *parent) : QObject(parent) {}
    static Lifecycle fromPlatform(Qt::ApplicationState state);

    Lifecycle lifecycleState() const { return m_lifecycleState; }
    int selectedTab() const { return m_selectedTab; }

    const std::optional<Tag> &pendingTagNavigation() const { return m_pendingTagNavigation; }

    void updateLifecycleState(Lifecycle state);
    void setSelectedTab(int index);
    void setPendingTagNavigation(const Tag &tag);
    void clearPendingTagNavigation();

    // The review waits until the practice list has loaded; taking it clears it.
    void requestReview();
    bool takeReviewRequest() { return std::exchange(m_reviewRequested, false); }

Q_SIGNALS:
    void lifecycleStateChanged();
    void selectedTabChanged();
    void pendingTagNavigationChanged();
    void reviewRequested();

private:
    Lifecycle m_lifecycleState = Lifecycle::resumed;
    int m_selectedTab = 0;
    std::optional<Tag> m_pendingTagNavigation;
    bool m_reviewRequested = false;
};
