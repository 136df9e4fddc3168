#include "app.state.h"
#include "screens/settings/theme.state.h"
#include "services/service.helper.h"
#include "services/socket.service.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initServicesIsIdempotent()
    {
        QCoro::waitFor(initCoreServices());
        QVERIFY(gi.isRegistered<ThemeState>());
        QVERIFY(gi.isRegistered<AppState>());
        QVERIFY(!gi.isRegistered<SocketService>());
        const auto before = gi.order().size();

        QCoro::waitFor(initServices());
        QVERIFY(gi.isRegistered<SocketService>());
        const auto after = gi.order().size();
        QVERIFY(after > before);
        QCoro::waitFor(initServices());
        QCOMPARE(gi.order().size(), after);
    }

    void appStateNotifiesOnlyChanges()
    {
        AppState state(nullptr);
        QSignalSpy tab(&state, &AppState::selectedTabChanged);
        state.setSelectedTab(0);
        state.setSelectedTab(3);
        state.setSelectedTab(3);
        QCOMPARE(tab.size(), 1);
        QCOMPARE(AppState::fromPlatform(Qt::ApplicationSuspended), AppState::Lifecycle::paused);
        QCOMPARE(AppState::fromPlatform(Qt::ApplicationHidden), AppState::Lifecycle::hidden);
    }
};

QTEST_GUILESS_MAIN(StartupTest)
#include "startup.test.moc"
