// The schedule in the real window against the real server: the practice
// list with its chips, summary and daily goal, a review with the undo bar and
// Ctrl+Z, the review's summary and the Stats tab (top and end, and wide),
// light and dark, saved as PNGs.
#include "app.startup.h"
#include "platform/platform.h"
#include "screens/dialogs/confirm.dialog.h"
#include "screens/practice/goal.progress.h"
#include "screens/practice/look.screen.h"
#include "screens/practice/practice.screen.h"
#include "screens/stats/stats.screen.h"
#include "services/authenticated.service.h"
#include "services/grade.undo.h"
#include "services/nav.service.h"
#include "services/practice.service.h"
#include "services/user.settings.h"
#include "theme/theme.service.h"
#include "theme/theme.state.h"
#include "server.practices.h"
#include "test_server.h"
#include "ui_driver.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Seeds an account with seven scheduled items and a long practice journal, then walks the window
// through list, review and statistics, once per theme. Both passes expect the same counts, so
// shootReview() has to take back the grade it gives before the next pass reads the list.
// goalReachedIsToldOnce() comes last because it grades three items for good. Server, window and
// theme carry over from slot to slot, which makes the declared order part of the test.
Q_IMPORT_QML_PLUGIN(KardiaPlugin)

namespace {

const QString email = QStringLiteral("schedule@example.org");

} // namespace

class ScheduleUiTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // The default folder applies when the variable is unset; a variable set to an empty text is
    // used as it is.
    UiDriver m_ui{qEnvironmentVariable("KARDIA_SCREENSHOTS", QDir::currentPath() + QStringLiteral("/screenshots"))};

    QQuickWindow *window() const { return m_ui.window(); }
    QQuickItem *item(const QString &name) const { return m_ui.item(name); }
    bool click(const QString &name) { return m_ui.click(name); }
    void settle() { QVERIFY(m_ui.settle()); }
    void shot(const QString &name, bool wide = false) { QVERIFY(m_ui.shot(name, wide)); }
    void waitForRoute(const QString &route) { QVERIFY(m_ui.waitForRoute(route)); }

    // Seven listed items with schedules from overdue to later, and a journal
    // of practices over the months before.
    void seedTheServer()
    {
        // This cookie belongs to the seeding requests alone. The window signs in separately later,
        // to the same account.
        const QNetworkCookie cookie = m_server.signIn(email);
        QVERIFY(!cookie.name().isEmpty());
        const QList<qint64> ids = libraryItemIds(m_server, cookie, 7);
        QCOMPARE(ids.size(), 7);
        for (qint64 id : ids)
            QCOMPARE(m_server.request("POST", QStringLiteral("practice/Create"), QByteArray::number(id), cookie).status, 200);
        // A journal over 150 days: most days a few practices, some days none.
        for (int day = 150; day >= 1; --day) {
            // Leaves gaps in the journal: day 148 is skipped because 148 % 9 is 4, day 143 because
            // it is 11 * 13. Day 1 passes both tests, so yesterday has practices for the heatmap
            // check.
            if (day % 9 == 4 || day % 13 == 0)
                continue;
            // Gives one to five practices a day: day 150 has 1 + 1050 % 5 = 1, day 149 has 1 +
            // 1043 % 5 = 4. Each further one goes to the next item and lies an hour earlier, so
            // the journal uses the first five items.
            for (int n = 0; n < 1 + (day * 7) % 5; ++n)
                m_server.request("POST", QStringLiteral("practice/Update"),
                                 scheduleRow(ids.at(n % 7), 1 + (day + n) % 6, 1, daysAgo(day + n / 24.0)), cookie);
        }
        // Posted after the journal, because these rows have to be the schedules that last. Age
        // less the third argument gives 4, 1 and 0 days for the first three, which are due. The
        // two rows with zeros are new, and the last two, practised just now, come due in 1 and 6
        // days. Those two are also the "2 of 10 today".
        const QList<QByteArray> schedules{scheduleRow(ids[0], 3, 2, daysAgo(6)), scheduleRow(ids[1], 5, 1, daysAgo(2)),
                                          scheduleRow(ids[2], 2, 1, daysAgo(1)), scheduleRow(ids[3], 0, 0, daysAgo(3)),
                                          scheduleRow(ids[4], 0, 0, daysAgo(3)), scheduleRow(ids[5], 6, 1, daysAgo(0)),
                                          scheduleRow(ids[6], 4, 6, daysAgo(0))};
        for (const QByteArray &schedule : schedules)
            QCOMPARE(m_server.request("POST", QStringLiteral("practice/Update"), schedule, cookie).status, 200);
    }

    void shootList(const QString &mode)
    {
        QVERIFY(click(QStringLiteral("tabPractice")));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("dueChip0")), 10000);
        settle();
        // The seven seeded items split into 3 + 2 + 2, and the review takes the due and the new
        // ones, 3 + 2 = 5. In the dark pass this line also shows that the light pass left no grade
        // behind.
        QCOMPARE(m_ui.textOf(QStringLiteral("dueSummary")), QStringLiteral("3 due · 2 new · 2 later"));
        QCOMPARE(m_ui.textOf(QStringLiteral("reviewButton")), QStringLiteral("Review (5)"));
        // Two items were practised today; the goal is the default.
        QTRY_COMPARE(m_ui.textOf(QStringLiteral("goalText")), QStringLiteral("2 of 10 today"));
        // The share is 2 / 10. It is read after the wait for the text, when the day's count has
        // arrived.
        QCOMPARE(item(QStringLiteral("goalRing"))->property("share").toDouble(), 0.2);
        shot(QStringLiteral("schedule-list-") + mode);
    }

    // Ctrl+R, Look Over on the first item, the next item's mode choice with
    // the undo bar, Ctrl+Z, then "End review" and its summary.
    void shootReview(const QString &mode)
    {
        QTest::keyClick(window(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(m_ui.waitForTop<PracticeScreen>());
        // Remembered because the next item opens in a PracticeScreen too, so the type of the top
        // screen can't tell the two apart.
        auto *first = qobject_cast<PracticeScreen *>(NavService::g().navigator()->top());
        QVERIFY(first->inReview());
        QVERIFY(m_ui.textOf(QStringLiteral("reviewNextLine")).startsWith(QLatin1String("Next: ")));
        shot(QStringLiteral("schedule-review-choice-") + mode);

        QVERIFY(click(QStringLiteral("modeLookOver")));
        QVERIFY(m_ui.waitForTop<LookScreen>());
        // The grade is given by pressing this button, which may take a while to become enabled,
        // hence the 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("completedButton"))->isEnabled(), 30000);
        QVERIFY(click(QStringLiteral("completedButton")));
        // Passes when a PracticeScreen is on top again and it isn't the first one, which means the
        // review has moved on to its next item.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PracticeScreen *>(NavService::g().navigator()->top())
                                     && NavService::g().navigator()->top() != first,
                                 10000);
        QTRY_VERIFY(item(QStringLiteral("undoSnackbarText")));
        settle();
        QVERIFY(m_ui.textOf(QStringLiteral("undoSnackbarText")).endsWith(QLatin1String(" practised")));
        shot(QStringLiteral("schedule-review-next-undo-") + mode);

        // Checked before the key is pressed: without a pending grade, the wait for "not pending"
        // below would pass even if Ctrl+Z did nothing.
        QVERIFY(GradeUndo::g().pending());
        QTest::keyClick(window(), Qt::Key_Z, Qt::ControlModifier);
        // The undo matters beyond this check. If the grade stayed, the next pass would find three
        // items practised today and fewer left to review.
        QTRY_VERIFY(!GradeUndo::g().pending());
        QTRY_VERIFY(!item(QStringLiteral("undoSnackbarText")));

        // Ended with more due: the summary offers to go on.
        QVERIFY(click(QStringLiteral("endReviewButton")));
        // The summary is a ConfirmDialog on the navigator's own stack, so it is found as the top
        // screen. Its cancel button below ends the review and leads back to the root screen.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<ConfirmDialog *>(NavService::g().navigator()->top()), 10000);
        settle();
        QVERIFY(m_ui.textOf(QStringLiteral("confirmOk")).startsWith(QLatin1String("Continue (")));
        shot(QStringLiteral("schedule-review-summary-") + mode);
        QVERIFY(click(QStringLiteral("confirmCancel")));
        waitForRoute(QStringLiteral("/rootScreen"));
    }

    void shootStats(const QString &mode)
    {
        QVERIFY(click(QStringLiteral("tabStats")));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("yearHeatmap")), 15000);
        // The heatmap holds its screen in a property, which gives the test access to the loading
        // state that the window doesn't spell out.
        auto *stats = qobject_cast<StatsScreen *>(item(QStringLiteral("yearHeatmap"))->property("screen").value<QObject *>());
        QVERIFY(stats);
        // The history is compared after loading has ended, as its value before then says nothing
        // about the result.
        QTRY_VERIFY_WITH_TIMEOUT(!stats->loading(), 15000);
        QCOMPARE(stats->history(), QStringLiteral("complete"));
        // The keyboard on the heatmap: the day before today, with its count.
        item(QStringLiteral("yearHeatmap"))->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window(), Qt::Key_Up);
        settle();
        // Matches the singular and the plural, so the check doesn't depend on how many practices
        // fell on that day.
        QVERIFY(m_ui.textOf(QStringLiteral("heatmapDay")).contains(QLatin1String("practice")));
        const QSize original = window()->size();
        // Tries the starting size, a wide and a narrow one. Each needs settle() before measuring,
        // because the layout follows a resize with a delay.
        for (const QSize size : {original, QSize(1280, 800), QSize(700, 800)}) {
            window()->resize(size);
            settle();
            verifyHeatmapInView();
        }
        // Back to the starting size, so that the screenshot and the later steps don't inherit the
        // narrow window.
        window()->resize(original);
        settle();
        shot(QStringLiteral("schedule-stats-") + mode, true);

        // The end of the page: the last rows clear of the tab bar.
        auto *scroll = item(QStringLiteral("statsScroll"));
        // The content item of a ScrollView is its Flickable, the object that holds the scroll
        // position.
        auto *flickable = scroll->property("contentItem").value<QQuickItem *>();
        QVERIFY(flickable);
        // The furthest scroll position is the content's height less the visible height: content of
        // 2000 in a view of 700 ends at 1300.
        flickable->setProperty("contentY", flickable->property("contentHeight").toReal() - flickable->height());
        settle();
        // Both rectangles are mapped to the scene because the items have different parents. Scene
        // y grows downwards, so the stages are clear of the bar if their bottom is no greater than
        // its top.
        const QRectF stages = item(QStringLiteral("stages"))->mapRectToScene(item(QStringLiteral("stages"))->boundingRect());
        const QRectF tabBar = item(QStringLiteral("rootTabBar"))->mapRectToScene(item(QStringLiteral("rootTabBar"))->boundingRect());
        QVERIFY2(stages.bottom() <= tabBar.top(), qPrintable(QStringLiteral("stages end at %1, the tab bar starts at %2")
                                                                 .arg(stages.bottom()).arg(tabBar.top())));
        shot(QStringLiteral("schedule-stats-end-") + mode);
        // Returns to the top, where the next visit's screenshot is meant to start.
        flickable->setProperty("contentY", 0);
    }

    // Every cell drawn lies inside the heatmap, which lies inside the window,
    // and today's is drawn.
    void verifyHeatmapInView()
    {
        QQuickItem *heatmap = item(QStringLiteral("yearHeatmap"));
        const QRectF area = heatmap->mapRectToScene(heatmap->boundingRect());
        QVERIFY(area.left() >= 0 && area.right() <= window()->width());
        QQuickItem *today = item(QStringLiteral("heatmapToday"));
        QVERIFY(today && today->isVisible());
        int drawn = 0;
        // The children may include items that aren't cells. The class is matched by name because
        // QQuickRectangle is private to Qt Quick, and inherits() also accepts types built on it.
        for (QQuickItem *cell : heatmap->childItems()) {
            if (!cell->isVisible() || !cell->inherits("QQuickRectangle"))
                continue;
            ++drawn;
            const QRectF at = cell->mapRectToScene(cell->boundingRect());
            QVERIFY2(area.contains(at), qPrintable(QStringLiteral("a cell at %1,%2 outside the heatmap at %3 wide")
                                                       .arg(at.x()).arg(at.y()).arg(window()->width())));
        }
        // Guards against an empty loop: with no cells drawn, the check above would never run. The
        // limit is 210 cells.
        QVERIFY(drawn >= 7 * 30); // at least 30 weeks at any of these widths
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("kardia"));
        QVERIFY(m_server.start());
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        qputenv("KARDIA_API_URL", m_server.baseUrl().toString().toUtf8());
        seedTheServer();
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // Registers the platform's services before the core services start.
        registerPlatformServices();
        QCoro::waitFor(initCoreServices());
        m_engine = m_ui.openWindow();
        QVERIFY(m_engine);
        QVERIFY(m_ui.signIn(email, [this] { return m_server.latestCode(email); }));
    }

    void light()
    {
        shootList(QStringLiteral("light"));
        shootReview(QStringLiteral("light"));
        shootStats(QStringLiteral("light"));
    }

    void dark()
    {
        // Switches through the service and waits for the state to follow and for the tab bar to be
        // found, before the clicks in shootList().
        ThemeService::setIsDarkMode(true);
        QTRY_VERIFY(ThemeState::g().isDarkMode());
        QTRY_VERIFY(item(QStringLiteral("rootTabBar")));
        settle();
        shootList(QStringLiteral("dark"));
        shootReview(QStringLiteral("dark"));
        shootStats(QStringLiteral("dark"));
    }

    // Three more items practised with a goal of 5: the Practice tab in view
    // says so in its snack bar; shown again, it has nothing more to tell.
    void goalReachedIsToldOnce()
    {
        QVERIFY(click(QStringLiteral("tabPractice")));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("goalText")), 10000);
        // Holds after both passes because each undid its review grade.
        QTRY_COMPARE(m_ui.textOf(QStringLiteral("goalText")), QStringLiteral("2 of 10 today"));
        QCoro::waitFor(UserSettings::g().changeDailyGoal(5));
        QCOMPARE(m_ui.textOf(QStringLiteral("goalText")), QStringLiteral("2 of 5 today"));
        const ScheduleClock clock = ScheduleClock::system();
        int graded = 0;
        // Five of the seven items haven't been practised today, and the first three of them are
        // graded. Those already practised today are passed over, as grading them again would add
        // no new item to the count: 2 + 3 = 5 reaches the goal exactly.
        for (const auto &entry : QCoro::waitFor(PracticeService::g().getAll())) {
            // The stored time is UTC, while "today" is a local day, so the clock converts it
            // before the comparison.
            const QDateTime last = readUtcTimeStamp(entry.practice.schedule().lastChange);
            if (graded < 3 && clock.localDay(last) != clock.today()) {
                QCoro::waitFor(PracticeService::g().updatePractice(entry.itemWithTags.item.id(), 1));
                ++graded;
            }
        }
        QCOMPARE(graded, 3);
        QTRY_COMPARE_WITH_TIMEOUT(m_ui.textOf(QStringLiteral("goalText")), QStringLiteral("5 of 5 today"), 10000);
        // The item may exist while hidden, so both its presence and its visibility are awaited.
        QTRY_VERIFY(item(QStringLiteral("snackbarText")) && item(QStringLiteral("snackbarText"))->isVisible());
        const QString told = m_ui.textOf(QStringLiteral("snackbarText"));
        // Checks the two ends of the message and leaves the number of days in the streak open.
        QVERIFY2(told.startsWith(QStringLiteral("Goal reached — ")) && told.endsWith(QLatin1String("-day streak")),
                 qPrintable(told));
        QTRY_COMPARE(item(QStringLiteral("snackbarText"))->parentItem()->opacity(), 1.0); // faded in
        shot(QStringLiteral("schedule-goal-reached-dark"));

        QVERIFY(click(QStringLiteral("tabStats")));
        QVERIFY(click(QStringLiteral("tabPractice")));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("goalRing")), 10000);
        auto *progress = item(QStringLiteral("goalRing"))->property("progress").value<GoalProgress *>();
        QVERIFY(progress);
        // Waits for the count first: empty news would mean nothing if the progress hadn't loaded
        // yet.
        QTRY_COMPARE(progress->text(), QStringLiteral("5 of 5 today"));
        QCOMPARE(progress->news(), QString());
    }

    void cleanupTestCase()
    {
        // Closes the window's engine while the server and the driver still exist.
        m_engine.reset();
    }
};

QTEST_MAIN(ScheduleUiTest)
#include "schedule.ui.test.moc"
