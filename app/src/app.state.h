#pragma once

#include "services/service.registry.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// App-wide observable state: the selected root tab, a tag waiting to be
// shown in the Browse tab, and the application's lifecycle state.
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

    using QObject::QObject;
    static AppState *create(QQmlEngine *, QJSEngine *);
    static Lifecycle fromPlatform(Qt::ApplicationState state);

    Lifecycle lifecycleState() const { return m_lifecycleState; }
    int selectedTab() const { return m_selectedTab; }

    void updateLifecycleState(Lifecycle state);
    void setSelectedTab(int index);

Q_SIGNALS:
    void lifecycleStateChanged();
    void selectedTabChanged();

private:
    Lifecycle m_lifecycleState = Lifecycle::resumed;
    int m_selectedTab = 0;
};
