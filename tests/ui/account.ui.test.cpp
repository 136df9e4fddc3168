// Taking everything out and leaving for good, in the application's window
// against the real server: "Export…" from the user menu, its save dialog
// opening on today's file name, the result line; "Delete my account…" with
// its question, and the sign-in screen once the account is gone.
// Screenshots, light and dark, land in the build folder.
#include "app.startup.h"
#include "blocking_wait.h"
#include "db/user.store.h"
#include "http/http.user.h"
#include "my.app.h"
#include "platform/platform.h"
#include "screens/account/export.screen.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "test_server.h"
#include "theme/theme.state.h"
#include "ui_driver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

// Links the statically built QML module into the test, so that the engine finds the application's
// types.
Q_IMPORT_QML_PLUGIN(KardiaPlugin)

namespace {
const QString leaver = QStringLiteral("leaving@example.org");
} // namespace

// The slots run in the order they are declared and share one server, one signed-in user and one
// window. light() and dark() each end on the root screen, where the next step finds the user menu.
// deletedForGood() has to stay last, because it removes the account the others use.
class AccountUiTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    QTemporaryDir m_out;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Without KARDIA_SCREENSHOTS the pictures go to "screenshots" under the current folder.
    UiDriver m_ui{qEnvironmentVariable("KARDIA_SCREENSHOTS", QDir::currentPath() + QStringLiteral("/screenshots"))};

    void settle() { QVERIFY(m_ui.settle()); }

    void chooseFromUserMenu(const QString &entry, const QString &route)
    {
        QVERIFY(m_ui.click(QStringLiteral("userMenuButton")));
        // click() only finds visible items, so the opened menu has to be drawn before its entry is
        // looked up.
        settle();
        QVERIFY(m_ui.click(entry));
        QVERIFY(m_ui.waitForRoute(route));
    }

    void backToTheRoot()
    {
        // Every helper that opens a screen starts from the user menu, so the root has to be on top
        // again before the next one.
        NavService::g().backUntil();
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/rootScreen")));
    }

    // The export screen, its save dialog, and the line an export leaves.
    void shootExport(const QString &mode)
    {
        chooseFromUserMenu(QStringLiteral("menuExport"), QStringLiteral("/exportScreen"));
        auto *screen = qobject_cast<ExportScreen *>(NavService::g().navigator()->top());
        QVERIFY(screen);
        QVERIFY(m_ui.shot(QStringLiteral("export-") + mode, true));

        // Chosen before anything is exported, since the file name below ends in .json.
        QVERIFY(m_ui.click(QStringLiteral("formatJson")));
        QCOMPARE(screen->format(), QStringLiteral("json"));
        QVERIFY(m_ui.click(QStringLiteral("exportButton")));
        settle();
        QVERIFY(m_ui.shot(QStringLiteral("export-dialog-") + mode));
        // Escape leaves the dialog without choosing a file, and busy() must show that no export
        // began. The real export then gets its path directly, so the file lands in the temporary
        // folder.
        QTest::keyClick(m_ui.window(), Qt::Key_Escape);
        settle();
        QCOMPARE(screen->busy(), false);

        // The mode is part of the name, e.g. kardia-export-light.json, so the file check in dark()
        // cannot be met by the file light() left.
        const QString path = m_out.filePath(QStringLiteral("kardia-export-%1.json").arg(mode));
        screen->exportTo(QUrl::fromLocalFile(path));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->busy(), 15000);
        // The two items are those initTestCase() put on the list. Nothing in light() changes the
        // list, so dark() expects the same count.
        QCOMPARE(m_ui.textOf(QStringLiteral("exportResult")), QStringLiteral("Exported 2 items to ") + path);
        QVERIFY(QFile::exists(path));
        settle();
        QVERIFY(m_ui.shot(QStringLiteral("export-done-") + mode));
        backToTheRoot();
    }

    // Leaves the question open: the caller either cancels it, as shootDeletionQuestion() does, or
    // confirms it, as deletedForGood() does.
    void openDeletionQuestion()
    {
        chooseFromUserMenu(QStringLiteral("menuProfile"), QStringLiteral("/accountScreen"));
        QVERIFY(m_ui.click(QStringLiteral("deleteAccountButton")));
        QVERIFY(m_ui.waitForItem(QStringLiteral("confirmOk")));
        settle();
        const QString message = m_ui.textOf(QStringLiteral("confirmMessage"));
        QVERIFY2(message.contains(QStringLiteral("• your practice list")), qPrintable(message));
        QVERIFY(message.contains(QLatin1String("Items that others use stay in the library, without your address.")));
        QCOMPARE(m_ui.item(QStringLiteral("confirmOk"))->property("label").toString(), QStringLiteral("Delete my account"));
        QCOMPARE(m_ui.item(QStringLiteral("confirmAlternative"))->property("label").toString(), QStringLiteral("Export first…"));
    }

    void shootDeletionQuestion(const QString &mode)
    {
        openDeletionQuestion();
        QVERIFY(m_ui.shot(QStringLiteral("delete-account-") + mode, true));
        QVERIFY(m_ui.click(QStringLiteral("confirmCancel")));
        // item() skips invisible items, so a null result means the question has left the window.
        QTRY_VERIFY(!m_ui.item(QStringLiteral("confirmOk")));
        backToTheRoot();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_out.isValid());
        // AppDataLocation depends on the application name, so the name is set before that folder
        // is emptied below.
        QCoreApplication::setApplicationName(QStringLiteral("kardia"));
        QVERIFY(m_server.start());
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
        // The port is known only once the server listens, and the address has to be in place
        // before the services start.
        qputenv("KARDIA_API_URL", m_server.baseUrl().toString().toUtf8());

        // Two of the library's items on the list.
        const QNetworkCookie cookie = m_server.signIn(leaver);
        // This session belongs to the test's own HTTP calls; the application signs in separately
        // below.
        const QJsonArray tags = QJsonDocument::fromJson(m_server.request("GET", QStringLiteral("tag/get"), {}, cookie).body).array();
        const qint64 firstTag = tags.first()[QStringLiteral("id")].toInteger();
        const QJsonArray items = QJsonDocument::fromJson(
            m_server.request("GET", QStringLiteral("item/getByTag/%1").arg(firstTag), {}, cookie).body).array();
        QVERIFY(items.size() >= 2);
        for (int i = 0; i < 2; ++i) {
            // The request body is the bare number, which is valid JSON by itself.
            const QByteArray id = QByteArray::number(items[i][QStringLiteral("item")][QStringLiteral("id")].toInteger());
            QCOMPARE(m_server.request("POST", QStringLiteral("practice/Create"), id, cookie).status, 200);
        }

        QQuickStyle::setStyle(QStringLiteral("Material"));
        registerPlatformServices();
        QCoro::waitFor(initCoreServices());
        blockingWait(HttpUser::emailAuthLink(leaver));
        // The code from the earlier HTTP sign-in is in the outbox too; latestCode() takes the
        // newer one, just asked for. Being signed in before the window opens is what lets it come
        // up on the root screen rather than the sign-in views.
        QVERIFY(blockingWait(AuthenticatedService::g().signIn(leaver, m_server.latestCode(leaver))).data);
        m_engine = m_ui.openWindow();
        QVERIFY(m_engine);
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/rootScreen")));
    }

    void light()
    {
        shootExport(QStringLiteral("light"));
        shootDeletionQuestion(QStringLiteral("light"));
    }

    void dark()
    {
        ThemeState::g().setIsDarkMode(true);
        // The pictures would otherwise catch colours halfway between the two themes.
        QTest::qWait(MyApp::themeAnimationMs); // the theme fades in
        settle();
        shootExport(QStringLiteral("dark"));
        shootDeletionQuestion(QStringLiteral("dark"));
    }

    // Confirmed: the server deletes the account, and the window is on the
    // sign-in screen saying so, with nothing of the user left here.
    void deletedForGood()
    {
        // Kept now, because the signed-in user is gone by the time the file path is needed again.
        // Checking first that the file exists gives the last check its meaning.
        const qint64 userId = AuthenticatedService::g().user()->id;
        QVERIFY(QFile::exists(UserStore::filePathFor(userId)));
        openDeletionQuestion();
        QVERIFY(m_ui.click(QStringLiteral("confirmOk")));
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/loginScreen")));
        // The message may show up a little after the screen does, so it is waited for and not read
        // once.
        QTRY_COMPARE_WITH_TIMEOUT(m_ui.textOf(QStringLiteral("snackbarText")), QStringLiteral("Your account was deleted."),
                                  10000);
        settle();
        QVERIFY(m_ui.shot(QStringLiteral("account-deleted-dark")));
        QVERIFY(!AuthenticatedService::g().isAuthenticated());
        QVERIFY(!QFile::exists(UserStore::filePathFor(userId)));
    }

    void cleanupTestCase()
    {
        // m_ui still holds a plain pointer to this engine, so it must not be used from here on.
        m_engine.reset();
        gi.reset();
    }
};

QTEST_MAIN(AccountUiTest)
#include "account.ui.test.moc"
