/*
 * Checks navigation on two records that are kept side by side: the navigator's stack of live
 * screens and NavService's history of route names. They need not agree, as the history starts with
 * the practice route while the stack holds the root screen. init() rebuilds this state before each
 * test, so the order of the tests does not matter. Nothing draws here, so tests that depend on
 * frames, mounting or deferred deletion trigger these by hand.
 */
#include "globals/dev.global.h"
#include "helpers/frame.scheduler.h"
#include "screens/browse/browse.navigator.h"
#include "screens/dbviewer/database.viewer.screen.h"
#include "screens/practice/practice.items.screen.h"
#include "screens/root.screen.h"
#include "screens/screens.h"
#include "services/app.state.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "theme/theme.state.h"

#include "blocking_wait.h"
#include "shell.fixture.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString root = QStringLiteral("/rootScreen");
const QString settings = QStringLiteral("/settingsScreen");
const QString account = QStringLiteral("/accountScreen");
// What the history holds before the first navigation. It names the practice route, although the
// only screen on the stack is the root.
const QStringList startHistory{QStringLiteral("/practiceScreen")};

// Delivers pending deleteLater() calls at once, for all objects. Without it a closed screen could
// still exist when a test checks that its pointer has become null, because such deletions
// otherwise wait for the event loop.
void releaseDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

class NavTest : public QObject
{
    Q_OBJECT

    NavService &nav() { return NavService::g(); }
    Navigator &stack() { return *nav().navigator(); }
    // Relies on init() having pushed the root first; whatever is opened later lies above it.
    RootScreen *rootScreen() { return qobject_cast<RootScreen *>(stack().screens().first()); }

private Q_SLOTS:
    // As at start-up: the first route shown straight on a mounted navigator.
    void init()
    {
        startShell();
        // Pushed on the navigator directly and not through nav().to(), so the history stays at
        // startHistory while the depth becomes 1.
        stack().push(root, stack().build(root, {}));
    }

    void firstToAfterStartUp()
    {
        nav().to(settings);
        QCOMPARE(nav().previousRoute(), std::optional(startHistory.first()));
        QCOMPARE(nav().history(), (QStringList{startHistory.first(), settings}));
        QCOMPARE(stack().topRoute(), settings);
    }

    // The task from to() stays open as long as its screen is on the stack, and the value given to
    // pop() becomes its result.
    void toCompletesWithThePoppedValue()
    {
        auto task = nav().to(settings);
        QVERIFY(!task.isReady());
        stack().pop(42);
        QCOMPARE(QCoro::waitFor(task), QVariant(42));
    }

    // The last screen is never popped by back(), and the refused step is not recorded as a
    // previous route either.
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
        // A guarded pointer, as the navigator owns the screen. It is still valid at the end of
        // this test, because closing unmounts the screen at once but deletes it later.
        QPointer<Screen> top = stack().top();
        nav().back();
        QCOMPARE(stack().depth(), 1);
        QCOMPARE(nav().history(), startHistory);
        QCOMPARE(nav().previousRoute(), std::optional(settings));
        QVERIFY(!top->mounted());
    }

    // The history is practice, settings, account and has no root entry to stop at, so it is
    // emptied completely. The stack still keeps its bottom screen, and the previous route is the
    // last one left, account.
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
        // Unlike after backUntil(), the history is not empty here: it starts over with the root as
        // its single entry.
        QCOMPARE(nav().history(), QStringList{root});
        QCOMPARE(stack().depth(), 1);
        QCOMPARE(stack().topRoute(), root);
    }

    void nothingHappensWhileUnmounted()
    {
        stack().setMounted(false);
        auto task = nav().to(settings);
        // Ready at once, so a caller that awaits a navigation on an unmounted navigator is not
        // left hanging.
        QVERIFY(task.isReady());
        nav().backUntil();
        QCOMPARE(nav().history(), startHistory);
        QCOMPARE(stack().depth(), 1);
    }

    void routeArgumentFallbacks()
    {
        // The number 17 is not turned into the text "17". An argument of the wrong type counts as
        // no address.
        auto code = stack().build(QStringLiteral("/loginCodeScreen"), 17);
        QCOMPARE(code->property("email").toString(), QString());
        QVERIFY(!stack().build(QStringLiteral("/nowhere"), {}));

        QStringList lines;
        // The sink refers to a local list, so it is removed before the first check that could
        // leave the function early.
        devlog::setSink([&](const QString &line) { lines << line; });
        auto task = nav().to(QStringLiteral("/nowhere"));
        devlog::setSink({});
        QVERIFY(task.isReady());
        // A route without a screen is not recorded, so back() never meets an entry that was not
        // shown.
        QCOMPARE(nav().history(), startHistory);
        QCOMPARE(stack().depth(), 1);
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines[0].endsWith(QStringLiteral("no screen for route /nowhere")));
    }

    // The Browse tab serves its tag route and falls back to the browse screen.
    void browseRoutes_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("logged");
        const Tag grace(2, QStringLiteral("Grace"), QStringLiteral("2024-01-01T00:00:00"), 1, 4);
        QTest::newRow("tag") << "/browse-tag" << QVariant::fromValue(grace) << "TagScreen" << false;
        QTest::newRow("initial") << "/browse" << QVariant() << "BrowseScreen" << false;
        // The route is known, but 3 is not a Tag. The browse screen is built instead, and the log
        // tells this apart from a normal start.
        QTest::newRow("tag without a tag") << "/browse-tag" << QVariant(3) << "BrowseScreen" << true;
        QTest::newRow("unknown") << "/nowhere" << QVariant() << "BrowseScreen" << true;
    }

    void browseRoutes()
    {
        QFETCH(QString, route);
        QFETCH(QVariant, arguments);
        QFETCH(QString, screen);
        QFETCH(bool, logged);
        QStringList lines;
        devlog::setSink([&](const QString &line) { lines << line; });
        auto built = BrowseNavigator::build(route, arguments);
        devlog::setSink({});
        // build() returns a base pointer, so the class is compared by its meta-object name.
        QCOMPARE(built->metaObject()->className(), screen.toLatin1());
        QCOMPARE(!lines.isEmpty(), logged);
        if (auto *tagScreen = qobject_cast<TagScreen *>(built.get()))
            QCOMPARE(tagScreen->title(), QStringLiteral("# Grace"));
    }

    // Only the selected tab's screen exists; Browse starts afresh each time.
    void onlyTheSelectedTabExists()
    {
        QVERIFY(qobject_cast<PracticeItemsScreen *>(rootScreen()->tab()));
        QVERIFY(!rootScreen()->browseNavigator());

        rootScreen()->_changePage(RootScreen::browseTab);
        auto *browse = qobject_cast<BrowseNavigator *>(rootScreen()->tab());
        QVERIFY(browse);
        Navigator *tabStack = rootScreen()->browseNavigator();
        QCOMPARE(tabStack->depth(), 1);
        QVERIFY(qobject_cast<BrowseScreen *>(tabStack->top()));
        const Tag tag(7, QStringLiteral("Psalms"), QStringLiteral("2024-01-01T00:00:00"), 1, 3);
        // The task is kept to show that closing the tab also ends a navigation nobody popped.
        auto opened = tabStack->to(BrowseNavigator::tagRoute, QVariant::fromValue(tag));
        QPointer<Screen> browseScreen = qobject_cast<Screen *>(tabStack->screens().first());
        QPointer<Screen> tagScreen = tabStack->top();
        QPointer<Screen> browseTab = browse;

        rootScreen()->_changePage(1);
        QVERIFY(qobject_cast<DatabaseViewerScreen *>(rootScreen()->tab()));
        // Both screens are unmounted as soon as the tab changes but can still be asked about it,
        // since their deletion is deferred.
        QVERIFY(!tagScreen->mounted());
        QVERIFY(!browseScreen->mounted());
        QTRY_VERIFY(opened.isReady()); // the waiting navigation ended with the tab
        releaseDeferred();
        QVERIFY(!tagScreen && !browseScreen && !browseTab);

        rootScreen()->_changePage(RootScreen::browseTab);
        // A new navigator holding only its first screen: the tag that was open before is not
        // brought back.
        QCOMPARE(rootScreen()->browseNavigator()->depth(), 1);
        QCOMPARE(AppState::g().selectedTab(), RootScreen::browseTab);
    }

    // A screen leaves with a value, from wherever it is on the stack.
    void finishPopsItsOwnEntry()
    {
        auto settingsTask = nav().to(settings);
        Screen *settingsScreen = stack().top();
        nav().to(account);
        // The stack is root, settings, account. Settings is taken out from the middle, so the
        // depth goes from 3 to 2 and account stays on top.
        settingsScreen->finish(5);
        QCOMPARE(blockingWait(std::move(settingsTask)), QVariant(5));
        QCOMPARE(stack().depth(), 2);
        QCOMPARE(stack().topRoute(), account);
        // The history gives up its last entry, account, even though settings was the screen that
        // finished.
        QCOMPARE(nav().history(), (QStringList{startHistory.first(), settings}));
        QCOMPARE(nav().previousRoute(), std::optional(account));
    }

    // "Completed → wait → back" coming due after the user left changes nothing.
    void finishAfterTheUserLeftPopsNothing()
    {
        nav().to(settings);
        // The guard turns false once its screen has left the stack, so delayed work can test it
        // even after the screen is deleted.
        const auto alive = stack().top()->guard();
        QPointer<Screen> left = stack().top();
        nav().back();
        nav().to(account);
        QVERIFY(!alive);
        // The screen may or may not be deleted by now. If it still exists, its late finish() must
        // not pop account, which has taken its place.
        if (left)
            left->finish(1);
        QCOMPARE(stack().depth(), 2);
        QCOMPARE(stack().topRoute(), account);
        releaseDeferred();
        QVERIFY(!left);
        QVERIFY(!alive);
    }

    // With a view attached, a closed screen lives until the view lets it go.
    void releasedWhenTheViewHasGone()
    {
        // From here on the navigator no longer deletes a closed screen itself, because a view may
        // still be showing it during its exit.
        stack().attachView();
        nav().to(settings);
        QPointer<Screen> top = stack().top();
        nav().back();
        releaseDeferred();
        // Deferred deletions have just run, so the screen is still alive because of the attached
        // view and not by chance.
        QVERIFY(top);
        QVERIFY(!top->mounted());
        stack().releaseScreen(stack().screens().first()); // still on the stack: kept
        // This screen is off the stack, so the release takes effect, again as a deferred deletion.
        stack().releaseScreen(top);
        releaseDeferred();
        QVERIFY(!top);
        QCOMPARE(stack().depth(), 1);
        stack().detachView();
    }

    // Closing a navigator ends every navigation waiting on it.
    void closingANavigatorEndsItsWaits()
    {
        // A navigator of its own, outside NavService, so it can be destroyed while both tasks are
        // still held here.
        auto navigator = std::make_unique<Navigator>(&BrowseNavigator::build);
        auto first = navigator->to(QStringLiteral("/browse"));
        auto second = navigator->push(QStringLiteral("/x"), std::make_unique<Screen>(QStringLiteral("x.qml")));
        navigator.reset();
        // The tasks end through the event loop, not inside the destructor, hence the retries.
        QTRY_VERIFY(first.isReady());
        QTRY_VERIFY(second.isReady());
    }

    // The jump takes two frames. The stack returns to the root at once, the first frame selects
    // the tab and stores the tag, and the second opens it once the tab's navigator is mounted.
    void toBrowseTagFromAnotherScreen()
    {
        const Tag tag(7, QStringLiteral("Psalms"), QStringLiteral("2024-01-01T00:00:00"), 1, 3);
        QCOMPARE(rootScreen()->selectedIndex(), RootScreen::practiceTab);
        nav().to(settings);

        nav().toBrowseTag(tag);
        QCOMPARE(stack().depth(), 1);
        QCOMPARE(nav().history(), QStringList());
        // The previous route is the tag's text here, not a route name.
        QCOMPARE(nav().previousRoute(), std::optional(tag.toString()));

        FrameScheduler::instance().frameDrawn(); // selects Browse, sets the pending tag
        QCOMPARE(rootScreen()->selectedIndex(), RootScreen::browseTab);
        QVERIFY(AppState::g().pendingTagNavigation());
        // Has to come before the second frame, since a navigator that is not mounted opens
        // nothing.
        rootScreen()->browseNavigator()->setMounted(true); // the Browse tab's view is shown
        FrameScheduler::instance().frameDrawn(); // the root screen opens the tag
        QCOMPARE(rootScreen()->browseNavigator()->topRoute(), QStringLiteral("/browse-tag"));
        QCOMPARE(rootScreen()->browseNavigator()->top()->property("title").toString(), QStringLiteral("# Psalms"));
        // Cleared once opened, otherwise a later frame would open the same tag again.
        QVERIFY(!AppState::g().pendingTagNavigation());

        // Leaving the tab drops its screens.
        QPointer<Screen> tagScreen = rootScreen()->browseNavigator()->top();
        rootScreen()->_changePage(RootScreen::practiceTab);
        QVERIFY(!rootScreen()->browseNavigator());
        QVERIFY(!tagScreen->mounted());
        QCOMPARE(AppState::g().selectedTab(), RootScreen::practiceTab);
    }

    // A pending tag does not select the Browse tab by itself. It is neither opened nor dropped,
    // and stays until that tab is there to take it.
    void pendingTagWaitsWhileAnotherTabIsSelected()
    {
        const Tag tag(3, QStringLiteral("Hope"), QStringLiteral("2024-01-01T00:00:00"), 1, 1);
        AppState::g().setPendingTagNavigation(tag);
        FrameScheduler::instance().frameDrawn();
        QCOMPARE(rootScreen()->selectedIndex(), RootScreen::practiceTab);
        QCOMPARE(AppState::g().pendingTagNavigation(), std::optional(tag));
        QVERIFY(!rootScreen()->browseNavigator());
    }

    void historyIsLogged()
    {
        QStringList lines;
        devlog::setSink([&](const QString &line) { lines << line; });
        nav().to(settings);
        devlog::setSink({});
        // One navigation writes three lines: the target, the history with the target already
        // added, and the route it came from.
        QCOMPARE(lines.size(), 3);
        // Only the line endings are compared, so what precedes them is left open. The escape
        // sequence ends the colour of the prefix.
        QVERIFY(lines[0].endsWith(QStringLiteral("[nav]\x1b[0m going to: /settingsScreen")));
        QVERIFY(lines[1].endsWith(QStringLiteral(" history: [/practiceScreen, /settingsScreen]")));
        QVERIFY(lines[2].endsWith(QStringLiteral(" previousRoute: /practiceScreen")));
    }
};

QTEST_MAIN(NavTest)
#include "nav.test.moc"
