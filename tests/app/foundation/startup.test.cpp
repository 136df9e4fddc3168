/*
 * Checks start-up from three sides: services are registered in two stages, AppState signals real
 * changes, and a start that fails still ends in a visible window. The global registry gi outlives
 * a single test, and Qt Test runs the slots in the order they are declared, so the last test first
 * clears what the first one registered.
 */
#include "blocking_wait.h"
#include "log_capture.h"

#include "app.startup.h"
#include "db/database.h"
#include "my.app.h"
#include "services/app.state.h"
#include "services/socket.service.h"
#include "storage/storage.container.h"
#include "theme/theme.state.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initServicesIsIdempotent()
    {
        blockingWait(initCoreServices());
        QVERIFY(gi.isRegistered<ThemeState>());
        QVERIFY(gi.isRegistered<AppState>());
        QVERIFY(!gi.isRegistered<SocketService>());
        // Counted after the core stage, so the growth checked below comes from initServices()
        // alone.
        const auto before = gi.order().size();

        blockingWait(initServices());
        QVERIFY(gi.isRegistered<SocketService>());
        const auto after = gi.order().size();
        QVERIFY(after > before);
        blockingWait(initServices());
        // A repeated call must not add an entry, so the count stays where the first full call left
        // it.
        QCOMPARE(gi.order().size(), after);
    }

    void appStateNotifiesOnlyChanges()
    {
        AppState state(nullptr);
        QSignalSpy tab(&state, &AppState::selectedTabChanged);
        // Tab 0 is the starting value, so this emits nothing; the step to 3 gives the one expected
        // signal and the repeated 3 gives none.
        state.setSelectedTab(0);
        state.setSelectedTab(3);
        state.setSelectedTab(3);
        QCOMPARE(tab.size(), 1);
        QCOMPARE(AppState::fromPlatform(Qt::ApplicationSuspended), AppState::Lifecycle::paused);
        QCOMPARE(AppState::fromPlatform(Qt::ApplicationHidden), AppState::Lifecycle::hidden);
    }

    // A view that cannot load does not end the run silently: a log line and
    // a window that says why.
    void failureIsLoggedAndShown()
    {
        // startApplication() has to begin without the services, containers and database that
        // earlier tests may have left.
        gi.reset();
        StorageContainer::closeAll();
        closeDatabase();
        QQmlApplicationEngine engine;
        LogCapture log;
        const QUrl missing(QStringLiteral("qrc:/Kardia/qml/Missing.qml"));
        QVERIFY(!blockingWait(startApplication(engine, missing)));

        QVERIFY(log.hasStartingWith(QStringLiteral("start-up failed: ")));
        const QWindowList windows = QGuiApplication::topLevelWindows();
        QCOMPARE(windows.size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(windows.first());
        QVERIFY(window && window->isVisible());
        const QObject *reason = window->findChild<QObject *>(QStringLiteral("reason"));
        QVERIFY(reason);
        const QString text = reason->property("text").toString();
        QVERIFY2(text.startsWith(QStringLiteral("Kardia could not start.")) && text.contains(QStringLiteral("Missing.qml")),
                 qPrintable(text));
        window->close();
    }
};

QTEST_MAIN(StartupTest)
#include "startup.test.moc"
