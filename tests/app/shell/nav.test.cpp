#include "app.state.h"
#include "globals/dev.global.h"
#include "screens/root.screen.h"
#include "screens/screens.h"
#include "screens/settings/theme.state.h"
#include "services/authenticated.service.h"
#include "services/frame.scheduler.h"
#include "services/nav.service.h"

#include "shell.fixture.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString root = QStringLiteral("/rootScreen");
const QString settings = QStringLiteral("/settingsScreen");
const QString account = QStringLiteral("/accountScreen");
const QStringList startHistory{QStringLiteral("/practiceScreen")};
} // namespace

class NavTest : public QObject
{
    Q_OBJECT

    NavService &nav() { return NavService::g(); }
    Navigator &stack() { return *nav().navigator(); }
    RootScreen *rootScreen() { return qobject_cast<RootScreen *>(stack().screens().first()); }

private Q_SLOTS:
    // As at start-up: the first route shown straight on a mounted navigator.
    void init()
    {
        startShell();
        stack().push(root, Screens::build(root, {}));
    }

    void firstToAfterStartUp()
    {
        nav().to(settings);
        QCOMPARE(nav().previousRoute(), std::optional(startHistory.first()));
        QCOMPARE(nav().history(), (QStringList{startHistory.first(), settings}));
        QCOMPARE(stack().topRoute(), settings);
    }

    void toCompletesWithThePoppedValue()
    {
        auto task = nav().to(settings);
        QVERIFY(!task.isReady());
        stack().pop(42);
        QCOMPARE(QCoro::waitFor(task), QVariant(42));
    }

    void backOnTheRootChangesNothing()
    {
        nav().back();
        QCOMPARE(nav().history(), startHistory);
        QCOMPARE(nav().previousRoute(), std::nullopt);
        QCOMPARE(stack().depth(), 1);
    }

    void backClosesTheTopAndItsScreen()
    {
        nav().to(settings);
        QPointer<Screen> top = stack().top();
        nav().back();
        QCOMPARE(stack().depth(), 1);
        QCOMPARE(nav().history(), startHistory);
        QCOMPARE(nav().previousRoute(), std::optional(settings));
        QVERIFY(!top->mounted());
    }

    void backUntilWithoutRootInHistory()
    {
        nav().to(settings);
        nav().to(account);
        nav().backUntil();
        QCOMPARE(nav().history(), QStringList());
        QCOMPARE(nav().previousRoute(), std::optional(account));
        QCOMPARE(stack().depth(), 1);
        QCOMPARE(stack().topRoute(), root);
    }

    void toAndRemoveAll()
    {
        nav().to(QStringLiteral("/loginScreen"));
        nav().to(QStringLiteral("/loginCodeScreen"), QStringLiteral("a@b.c"));
        nav().toAndRemoveAll();
        QCOMPARE(nav().history(), QStringList{root});
        QCOMPARE(stack().depth(), 1);
        QCOMPARE(stack().topRoute(), root);
    }

    void nothingHappensWhileUnmounted()
    {
        stack().setMounted(false);
        auto task = nav().to(settings);
        QVERIFY(task.isReady());
        nav().backUntil();
        QCOMPARE(nav().history(), startHistory);
        QCOMPARE(stack().depth(), 1);
    }

    void routeArgumentFallbacks()
    {
        auto code = Screens::build(QStringLiteral("/loginCodeScreen"), 17);
        QCOMPARE(code->property("email").toString(), QString());
        QVERIFY(!Screens::build(QStringLiteral("/nowhere"), {}));
        nav().to(QStringLiteral("/nowhere"));
        QCOMPARE(nav().history(), startHistory);
    }

    void toBrowseTagFromAnotherScreen()
    {
        const Tag tag(7, QStringLiteral("Psalms"), QStringLiteral("2024-01-01T00:00:00"), 1, 3);
        QCOMPARE(rootScreen()->selectedIndex(), RootScreen::practiceTab);
        nav().to(settings);
        rootScreen()->browseNavigator()->setMounted(true); // the Browse tab's view is shown

        nav().toBrowseTag(tag);
        QCOMPARE(stack().depth(), 1);
        QCOMPARE(nav().history(), QStringList());
        QCOMPARE(nav().previousRoute(), std::optional(tag.toString()));

        FrameScheduler::instance().frameDrawn(); // selects Browse, sets the pending tag
        QCOMPARE(rootScreen()->selectedIndex(), RootScreen::browseTab);
        QVERIFY(AppState::g().pendingTagNavigation());
        FrameScheduler::instance().frameDrawn(); // the root screen opens the tag
        QCOMPARE(rootScreen()->browseNavigator()->topRoute(), QStringLiteral("/browse-tag"));
        QCOMPARE(rootScreen()->browseNavigator()->top()->property("title").toString(), tag.title());
        QVERIFY(!AppState::g().pendingTagNavigation());

        // Leaving the tab drops its screens.
        rootScreen()->_changePage(RootScreen::practiceTab);
        QCOMPARE(rootScreen()->browseNavigator()->depth(), 1);
        QCOMPARE(AppState::g().selectedTab(), RootScreen::practiceTab);
    }

    void pendingTagWaitsWhileAnotherTabIsSelected()
    {
        const Tag tag(3, QStringLiteral("Hope"), QStringLiteral("2024-01-01T00:00:00"), 1, 1);
        AppState::g().setPendingTagNavigation(tag);
        FrameScheduler::instance().frameDrawn();
        QCOMPARE(rootScreen()->selectedIndex(), RootScreen::practiceTab);
        QCOMPARE(AppState::g().pendingTagNavigation(), std::optional(tag));
        QCOMPARE(rootScreen()->browseNavigator()->depth(), 1);
    }

    void historyIsLogged()
    {
        QStringList lines;
        devlog::setSink([&](const QString &line) { lines << line; });
        nav().to(settings);
        devlog::setSink({});
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith(QStringLiteral("[nav]\x1b[0m going to: /settingsScreen")));
        QVERIFY(lines[1].endsWith(QStringLiteral(" history: [/practiceScreen, /settingsScreen]")));
        QVERIFY(lines[2].endsWith(QStringLiteral(" previousRoute: /practiceScreen")));
    }
};

QTEST_MAIN(NavTest)
#include "nav.test.moc"
