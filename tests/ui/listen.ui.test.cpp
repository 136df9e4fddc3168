// Listening in the real window against the real server: "Listen (N)" on the
// Practice tab and Ctrl+L, the player strip at the foot of every page, its
// keys (Space, N, P) that leave a text field alone, light and dark, saved as
// PNGs. Speech and playback are doubles, so the strip holds still.
#include "app.startup.h"
#include "fake_audio_player.h"
#include "fake_text_to_speech.h"
#include "platform/platform.factory.h"
#include "services/authenticated.service.h"
#include "services/due.listening.h"
#include "services/nav.service.h"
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

// Starts a test server, seeds one account with four practice items, signs the application's window
// in as that account and drives the due-item player through it. The slots run in declared order on
// one server and one window: initTestCase() prepares both, then light() and dark() each run
// listenAround(). That method checks the window's texts against the DueListening singleton, so
// display and state are compared at each step. It must end with the player stopped, because the
// next pass starts by checking that no strip is shown.
Q_IMPORT_QML_PLUGIN(KardiaPlugin)

namespace {

// The seeding and the window's sign-in share this address, which is how the window comes to show
// the seeded list.
const QString email = QStringLiteral("listen@example.org");

} // namespace

class ListenUiTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    // Reset in cleanupTestCase(), since m_ui is declared later and would otherwise be destroyed
    // before the engine it opened.
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    UiDriver m_ui{qEnvironmentVariable("KARDIA_SCREENSHOTS", QDir::currentPath() + QStringLiteral("/screenshots"))};

    QQuickWindow *window() const { return m_ui.window(); }
    QQuickItem *item(const QString &name) const { return m_ui.item(name); }
    bool click(const QString &name) { return m_ui.click(name); }
    // QVERIFY expands to a plain return on failure, so a wrapper around it has to return void.
    void settle() { QVERIFY(m_ui.settle()); }
    void shot(const QString &name) { QVERIFY(m_ui.shot(name, true)); }
    DueListening &listening() { return DueListening::g(); }

    // Four listed items: overdue 4 days, overdue 1 day, due today and new.
    void seedTheServer()
    {
        const QNetworkCookie cookie = m_server.signIn(email);
        QVERIFY(!cookie.name().isEmpty());
        const QList<qint64> ids = libraryItemIds(m_server, cookie, 4);
        QCOMPARE(ids.size(), 4);
        for (qint64 id : ids)
            QCOMPARE(m_server.request("POST", QStringLiteral("practice/Create"), QByteArray::number(id), cookie).status, 200);
        // The age of the last practice less the third argument gives the days overdue: 6 - 2 = 4,
        // 2 - 1 = 1 and 1 - 1 = 0, which is due today. The row with two zeros is the new item. All
        // four count for "Listen (4)".
        const QList<QByteArray> schedules{scheduleRow(ids[0], 3, 2, daysAgo(6)), scheduleRow(ids[1], 5, 1, daysAgo(2)),
                                          scheduleRow(ids[2], 2, 1, daysAgo(1)), scheduleRow(ids[3], 0, 0, daysAgo(3))};
        for (const QByteArray &schedule : schedules)
            QCOMPARE(m_server.request("POST", QStringLiteral("practice/Update"), schedule, cookie).status, 200);
    }

    void listenAround(const QString &mode)
    {
        QVERIFY(click(QStringLiteral("tabPractice")));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("dueChip0")), 10000);
        QVERIFY(!item(QStringLiteral("listeningStrip")));
        QCOMPARE(m_ui.textOf(QStringLiteral("listenButton")), QStringLiteral("Listen (4)"));
        QVERIFY(m_ui.isEnabled(QStringLiteral("listenButton")));
        settle();
        shot(QStringLiteral("listen-list-") + mode);

        // Ctrl+L on the list; the strip shows the first due item.
        QTest::keyClick(window(), Qt::Key_L, Qt::ControlModifier);
        QTRY_VERIFY(item(QStringLiteral("listeningStrip")));
        QCOMPARE(listening().count(), 4);
        // Kept for the P key below, which has to bring back this very title after N has moved on.
        const QString first = listening().title();
        QCOMPARE(m_ui.textOf(QStringLiteral("listeningTitle")), first);
        QCOMPARE(m_ui.textOf(QStringLiteral("listeningPosition")), QStringLiteral("1 of 4"));
        settle();
        shot(QStringLiteral("listen-strip-") + mode);

        // Space, N and P with the focus on the list.
        QTest::keyClick(window(), Qt::Key_Space);
        QCOMPARE(listening().state(), DueListening::State::paused);
        QCOMPARE(item(QStringLiteral("listeningPlayPause"))->property("label").toString(), QStringLiteral("Play (Space)"));
        settle();
        shot(QStringLiteral("listen-paused-") + mode);
        QTest::keyClick(window(), Qt::Key_Space);
        QCOMPARE(listening().state(), DueListening::State::playing);
        QTest::keyClick(window(), Qt::Key_N);
        QCOMPARE(m_ui.textOf(QStringLiteral("listeningPosition")), QStringLiteral("2 of 4"));
        QTest::keyClick(window(), Qt::Key_P);
        QCOMPARE(m_ui.textOf(QStringLiteral("listeningTitle")), first);

        // On another tab the strip stays, and a text field keeps its keys.
        QVERIFY(click(QStringLiteral("tabBrowse")));
        QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("tagInput")), 10000);
        QVERIFY(item(QStringLiteral("listeningStrip")));
        // The typed text holds all three player keys. Had they reached the player, N and P would
        // cancel out at index 0, so the index alone proves little; the field's text and the
        // playing state show that the keys, Space above all, went to the field.
        QVERIFY(m_ui.typeInto(QStringLiteral("tagInput"), QStringLiteral("n p")));
        QCOMPARE(item(QStringLiteral("tagInput"))->property("text").toString(), QStringLiteral("n p"));
        QCOMPARE(listening().state(), DueListening::State::playing);
        QCOMPARE(listening().index(), 0);
        settle();
        shot(QStringLiteral("listen-browse-") + mode);

        // A control reached by the keyboard keeps Space: it presses it.
        item(QStringLiteral("listeningNext"))->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window(), Qt::Key_Space);
        QCOMPARE(listening().index(), 1);
        QCOMPARE(listening().state(), DueListening::State::playing);
        QVERIFY(click(QStringLiteral("listeningPrevious")));
        QCOMPARE(listening().index(), 0);

        // The strip's own buttons.
        QVERIFY(click(QStringLiteral("listeningNext")));
        QCOMPARE(listening().index(), 1);
        QVERIFY(click(QStringLiteral("listeningPlayPause")));
        QCOMPARE(listening().state(), DueListening::State::paused);
        // The player stops at once, while the strip may take a moment to leave the window, hence
        // the wait for it alone.
        QVERIFY(click(QStringLiteral("listeningStop")));
        QVERIFY(!listening().active());
        QTRY_VERIFY(!item(QStringLiteral("listeningStrip")));
        QVERIFY(click(QStringLiteral("tabPractice")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the data folder is looked up, because AppDataLocation contains the
        // application name. The folder is then deleted, so that no session or cache of an earlier
        // run is carried over.
        QCoreApplication::setApplicationName(QStringLiteral("kardia"));
        QVERIFY(m_server.start());
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        qputenv("KARDIA_API_URL", m_server.baseUrl().toString().toUtf8());
        seedTheServer();
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // The factories go in before initCoreServices(), in place of the platform's own. Each call
        // of a factory makes a new double.
        gi.registerSingleton(std::make_unique<PlatformFactory<TextToSpeech>>([] {
            return std::make_unique<FakeTextToSpeech>();
        }));
        gi.registerSingleton(std::make_unique<PlatformFactory<AudioPlayer>>([] {
            return std::make_unique<FakeAudioPlayer>();
        }));
        QCoro::waitFor(initCoreServices());
        m_engine = m_ui.openWindow();
        QVERIFY(m_engine);
        // The code is passed as a function, so it can be read once the sign-in has asked the
        // server for one.
        QVERIFY(m_ui.signIn(email, [this] { return m_server.latestCode(email); }));
    }

    void light() { listenAround(QStringLiteral("light")); }

    void dark()
    {
        // The theme stays dark for the rest of the run, which is why light() is declared first.
        ThemeService::setIsDarkMode(true);
        QTRY_VERIFY(ThemeState::g().isDarkMode());
        QTRY_VERIFY(item(QStringLiteral("rootTabBar")));
        settle();
        listenAround(QStringLiteral("dark"));
    }

    void cleanupTestCase() { m_engine.reset(); }
};

QTEST_MAIN(ListenUiTest)
#include "listen.ui.test.moc"
