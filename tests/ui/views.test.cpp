/*
 * Starts the app shell in one process with a real QML window, a local HTTP server for its data and
 * a fake speech engine, then walks the navigators through routes, tabs, pickers and dialogs.
 * Engine, window, server and navigation stack are built once in initTestCase() and shared by the
 * test slots, which run in declaration order. Each step navigates, then calls settle() so that the
 * views really load and finish animating. Besides the explicit checks, a message handler gathers
 * what Qt and QML log, and cleanup() turns anything gathered during a slot into a failure.
 */
#include "db/database.h"
#include "helpers/frame.scheduler.h"
#include "http/http.client.h"
#include "platform/platform.factory.h"
#include "platform/platform.h"
#include "screens/browse/browse.navigator.h"
#include "screens/dialogs/dialogs.h"
#include "screens/item/item.edit.screen.h"
#include "screens/practice/practice.mode.screen.h"
#include "screens/practice/practice.screen.h"
#include "screens/practice/rearrange.instructions.h"
#include "screens/root.screen.h"
#include "screens/screens.h"
#include "services/browse.service.h"
#include "services/nav.service.h"
#include "services/tag.service.h"

#include "blocking_wait.h"
#include "fake_text_to_speech.h"
#include "fault_server.h"
#include "shell.fixture.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML plugin has to be referenced from code; otherwise the linker may drop it
// and "import Kardia" below would not resolve.
Q_IMPORT_QML_PLUGIN(KardiaPlugin)

namespace {
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

// Collects warnings and anything more severe. Every message, collected or not, is still forwarded,
// so the normal test log stays complete.
void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << message;
    previousHandler(type, context, message);
}
} // namespace

// Every view of both navigators, loaded through the real NavigatorView with a
// real screen object: any QML warning (a wrong view path, a required property
// of the wrong type, a binding loop, a null read) fails the test.
class ViewsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    FaultServer m_server; // the library's tags and one tag's items; 404 for the rest

    Navigator &stack() { return *NavService::g().navigator(); }
    // Valid only once the engine has loaded its root object, because first() needs a non-empty
    // list.
    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_engine->rootObjects().first()); }

    // Waits until no StackView is animating, then lets a frame pass.
    void settle()
    {
        QTRY_VERIFY(!anyBusy(window()->contentItem()));
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QTest::qWait(0);
    }

    // Searches depth first through the visual children, so a StackView nested inside a screen of
    // another one is found too. The type check keeps out other controls that have a "busy"
    // property of their own; items without one read as false.
    static bool anyBusy(QQuickItem *item)
    {
        if (item->property("busy").toBool() && item->inherits("QQuickStackView"))
            return true;
        for (QQuickItem *child : item->childItems()) {
            if (anyBusy(child))
                return true;
        }
        return false;
    }

    // Gives each route the argument its screen is opened with; routes not listed get an invalid
    // QVariant. A new screen that needs an argument needs a case here, since appRoutes() takes its
    // routes from the screen table.
    static QVariant arguments(const QString &route)
    {
        if (route == QStringLiteral("/loginCodeScreen"))
            return QStringLiteral("a@b.c");
        if (route == QStringLiteral("/practiceScreen") || route == QStringLiteral("/itemScreen")) {
            const Tag bible(1, QStringLiteral("Bible"), QStringLiteral("2024-01-01T00:00:00"), 1, 4);
            ItemWithTags item{Item(3, QStringLiteral("John 3:16"), QStringLiteral("KJV"), QStringLiteral("2024"), 0),
                              {bible}, {}, QStringLiteral("Public domain. <a href=\"https://example.org\">About</a>")};
            return QVariant::fromValue(item);
        }
        if (route == QStringLiteral("/itemEdit"))
            return QVariantMap{{QStringLiteral("id"), 0}};
        return {};
    }

    // The route is compared straight after to(), before any event runs, so the stack must change
    // synchronously; only the animation is waited for.
    void open(const QString &route, const QVariant &arguments = {})
    {
        NavService::g().to(route, arguments);
        QCOMPARE(stack().topRoute(), route);
        settle();
    }

private Q_SLOTS:
    // The order matters: the server listens before its URL is read, the URL is in the environment
    // before the HTTP client starts, and services are registered before the QML that may use them
    // loads.
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        const Tag grace(2, QStringLiteral("Grace"), QStringLiteral("2024-01-01T00:00:00"), 1, 4);
        m_server.answer("tag/get", FaultServer::response(200, "[" + grace.toJson().toUtf8() + "]"));
        const QByteArray item = R"({"item": {"id": 9, "title": "Be still", "content": "Be still, and know.",
            "lastChange": "2024-01-01T00:00:00", "changedBy": 1}, "tags": [)" + grace.toJson().toUtf8() + "]}";
        // The 2 in the path is the id of the Grace tag above, and rootTabsAndBrowseRoutes() builds
        // a tag with the same id to get this one item.
        m_server.answer("item/getByTag/2", FaultServer::response(200, "[" + item + "]"));
        QVERIFY(qputenv("KARDIA_API_URL", m_server.baseUrl().toString().toUtf8()));
        // The style has to be chosen before any QML importing Qt Quick Controls is loaded.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        startShell().setMounted(false); // the view mounts it
        registerPlatformServices();
        // There is no sound system here, and this test is about views.
        PlatformFactory<TextToSpeech>::g().make = [] { return std::make_unique<FakeTextToSpeech>(); };
        blockingWait(initDatabase());
        blockingWait(initHttpClient());
        gi.registerSingleton(std::make_unique<TagService>());
        gi.registerSingleton(std::make_unique<BrowseService>());
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import Kardia
            ApplicationWindow {
                width: 1024; height: 768; visible: true
                NavigatorView { anchors.fill: parent; navigator: NavService.navigator }
            })");
        // A QML load error leaves this list empty, so it is checked before window() is used.
        QVERIFY(!m_engine->rootObjects().isEmpty());
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        // Installed last, so messages logged during start-up are not collected.
        previousHandler = qInstallMessageHandler(collectWarnings);
    }

    void init() { warnings.clear(); }
    void cleanup() { QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n')))); }

    void appRoutes()
    {
        QVERIFY(stack().mounted());
        for (const QString &route : Screens::screens().keys()) {
            if (route == QStringLiteral("/rootScreen"))
                continue; // below, with each of its tabs
            open(route, arguments(route));
            NavService::g().back();
            settle();
        }
    }

    // Each mode screen, opened from the mode choice.
    void modeScreens()
    {
        open(QStringLiteral("/practiceScreen"), arguments(QStringLiteral("/practiceScreen")));
        // Reused on every pass, so the practice screen must stay on the stack beneath each mode
        // screen until the final back().
        auto *choice = qobject_cast<PracticeScreen *>(stack().top());
        for (const PracticeMode mode : {PracticeMode::lookOver, PracticeMode::record, PracticeMode::listen,
                                         PracticeMode::rearrange, PracticeMode::speak, PracticeMode::type}) {
            choice->_onModeSelected(int(mode));
            settle();
            auto *screen = qobject_cast<PracticeModeScreen *>(stack().top());
            QVERIFY(screen);
            if (mode == PracticeMode::rearrange) {
                // Its instructions come after the first frame.
                FrameScheduler::instance().frameDrawn();
                settle();
                QVERIFY(qobject_cast<RearrangeInstructions *>(stack().top()));
                QTest::keyClick(window(), Qt::Key_Escape); // dismissed, not confirmed
                // The same screen object must be on top again before finish() is called on it.
                QTRY_COMPARE(stack().top(), screen);
                settle();
            }
            screen->finish();
            settle();
        }
        NavService::g().back();
        settle();
    }

    // The editor with the pickers: a new item with the Bible tag chosen.
    void itemEditorWithPickers()
    {
        const Tag bible(1, QStringLiteral("Bible"), QStringLiteral("2024-01-01T00:00:00"), 1, 4);
        open(QStringLiteral("/itemEdit"), QVariantMap{{QStringLiteral("id"), 0}, {QStringLiteral("tag"), QVariant::fromValue(bible)}});
        FrameScheduler::instance().frameDrawn();
        auto *editor = qobject_cast<ItemEditScreen *>(stack().top());
        QVERIFY(editor);
        // The title arrives asynchronously and is polled for; the content is compared once, so it
        // must be set no later than the title.
        QTRY_COMPARE(editor->title(), QStringLiteral("Genesis 1:1"));
        QCOMPARE(editor->content(), QStringLiteral("KJV"));
        settle();
        NavService::g().back();
        settle();
    }

    void rootTabsAndBrowseRoutes()
    {
        open(QStringLiteral("/rootScreen"));
        auto *root = qobject_cast<RootScreen *>(stack().top());
        for (int index = 0; index < ScreensRoot::rootScreens().size(); ++index) {
            root->_changePage(index);
            settle();
        }
        root->_changePage(RootScreen::browseTab);
        settle();
        Navigator *browse = root->browseNavigator();
        QVERIFY(browse->mounted());
        const Tag grace(2, QStringLiteral("Grace"), QStringLiteral("2024-01-01T00:00:00"), 1, 4);
        browse->to(BrowseNavigator::tagRoute, QVariant::fromValue(grace));
        auto *tag = qobject_cast<TagScreen *>(browse->top());
        // Polled because the items come from the server: tag 2 is answered with a list of one.
        QTRY_COMPARE(tag->items()->count(), 1); // a card with its chips
        settle();
        browse->to(QStringLiteral("/nowhere")); // falls back to the browse screen
        settle();
        // The starting screen, the tag screen and the fallback make 3: an unknown route is pushed,
        // not ignored.
        QCOMPARE(browse->depth(), 3);
        root->_changePage(RootScreen::practiceTab);
        settle();
    }

    void dialogs()
    {
        auto shown = alert(QStringLiteral("Internet Connection"), QStringLiteral("Unable to connect to the server."));
        settle();
        QVERIFY(qobject_cast<AlertDialog *>(stack().top()));
        // The alert holds the keyboard: Return presses "OK".
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(shown.isReady());
        settle();
        // The job ends at once, so the spinner has almost no time to show. Its result is not
        // inspected; the case rests on settle() and the warning check in cleanup().
        auto work = spinner([]() -> QCoro::Task<> { co_return; });
        settle();
    }

    void cleanupTestCase()
    {
        // Restored first, so teardown messages are not collected. The engine then goes before the
        // registered services, leaving no QML objects that could still read them.
        qInstallMessageHandler(previousHandler);
        m_engine.reset();
        gi.reset();
        closeDatabase();
    }
};

QTEST_MAIN(ViewsTest)
#include "views.test.moc"
