/*
 * Walks the sign-in from a typed address to a stored session and a simulated restart. The slots
 * run in declaration order and share one server, one set of global services and the navigator's
 * stack, so a test begins on the screen the one before it left open. Codes are read from the test
 * server by address and typed in through the screens' own methods. Results are then read from the
 * stack, the snackbar signal, the log and AuthenticatedService.
 */
#include "app.startup.h"
#include "blocking_wait.h"
#include "db/database.h"
#include "http/http.client.h"
#include "http/http.tag.h"
#include "log_capture.h"
#include "my.app.h"
#include "screens/dialogs/dialogs.h"
#include "screens/login/login.code.screen.h"
#include "screens/login/login.screen.h"
#include "screens/screens.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "services/socket.service.h"
#include "storage/storage.container.h"
#include "test_server.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString email = QStringLiteral("ann@example.org");
}

// The two sign-in screens through their C++ classes, against the real server.
class LoginTest : public QObject
{
    Q_OBJECT

    TestServer m_server;

    Navigator &stack() { return *NavService::g().navigator(); }

    // Needs the login screen on top and leaves the code screen above it. Returns null when
    // submit() opened no code screen. The result of the wait is dropped on purpose: if the same
    // code is drawn twice, the five seconds run out and the code is still the right one.
    LoginCodeScreen *openCodeScreen()
    {
        auto *login = qobject_cast<LoginScreen *>(stack().top());
        // Read before submit(): afterwards the new code might already be there, and the wait would
        // have nothing older to compare with.
        const QString before = m_server.latestCode(email);
        // The added blanks let codeRules() see that the code screen gets the trimmed address.
        login->setEmail(QStringLiteral("  ") + email + QStringLiteral(" "));
        login->submit();
        auto *code = qobject_cast<LoginCodeScreen *>(stack().top());
        // The new mail replaces the old code (rarely it draws the same one).
        if (code)
            (void)QTest::qWaitFor([&] { return m_server.latestCode(email) != before; }, 5000);
        return code;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        // The address is known only once the server runs, and it is in the environment before the
        // services start.
        qputenv("KARDIA_API_URL", m_server.baseUrl().toString().toUtf8());
        blockingWait(initCoreServices());
        // No window mounts the navigator here. Navigation through NavService does nothing while it
        // is unmounted, so submit() would open no code screen.
        stack().setMounted(true);
        stack().push(QStringLiteral("/loginScreen"), Screens::build(QStringLiteral("/loginScreen"), {}));
    }

    // "Continue" and Enter share one rule: an empty field sends nothing; blanks
    // pass it and send the empty address.
    void continueNeedsAnAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("sent");
        QTest::newRow("empty") << QString() << QStringLiteral("Email cannot be empty") << false;
        QTest::newRow("blanks only") << QStringLiteral("   ") << QString() << true;
    }
    void continueNeedsAnAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(bool, sent);
        auto *login = qobject_cast<LoginScreen *>(stack().top());
        login->setEmail(typed);
        QCOMPARE(login->valid(), sent);
        QCOMPARE(login->emailError(), error);
        // Capturing starts before submit(), as the logged request is the proof that something was
        // sent.
        LogCapture log;
        login->submit();
        QCOMPARE(log.has(QStringLiteral("anonymous: user/emailAuthLink")), sent);
        // Depth 1 is the login screen alone. The row with blanks has the code screen above it as
        // soon as submit() returns, which makes 2.
        QCOMPARE(stack().depth(), sent ? 2 : 1);
        if (sent) {
            auto *code = qobject_cast<LoginCodeScreen *>(stack().top());
            QCOMPARE(code->email(), QString());
            // Leaves the login screen on top for the next row and for openCodeScreen().
            code->back();
        }
        QCOMPARE(stack().top(), login);
    }

    // Leaves the code screen open with no check running, which wrongCodeClearsTheField() relies
    // on.
    void codeRules()
    {
        LoginCodeScreen *screen = openCodeScreen();
        QVERIFY(screen);
        QCOMPARE(screen->email(), email); // trimmed
        QCOMPARE(NavService::g().history().last(), QStringLiteral("/loginCodeScreen"));

        screen->_onCodeChanged(QStringLiteral("123"));
        QVERIFY(!screen->valid());
        QVERIFY(!screen->busy());
        QCOMPARE(screen->codeError(), QString()); // nothing shown before a submit

        // Four characters, but one is a letter, so the length alone does not start a sign-in.
        screen->_onCodeChanged(QStringLiteral("12a4"));
        QVERIFY(!screen->valid());
        QVERIFY(!screen->busy());
    }

    void wrongCodeClearsTheField()
    {
        auto *screen = qobject_cast<LoginCodeScreen *>(stack().top());
        QSignalSpy bars(&stack(), &Navigator::snackbarRequested);
        // Always a code that differs from the mailed one: if that is 0000, 0001 is typed,
        // otherwise 0000.
        const QString wrong = m_server.latestCode(email) == QStringLiteral("0000") ? QStringLiteral("0001")
                                                                                 : QStringLiteral("0000");
        // With 0000 the pasted text is 000099. It is cut to 0000, which is complete and starts the
        // check without a submit.
        screen->_onCodeChanged(wrong + QStringLiteral("99")); // a paste: the field keeps four
        QCOMPARE(screen->code(), wrong);
        QVERIFY(screen->busy());
        screen->_onCodeChanged(wrong.left(3)); // edits while busy start nothing
        QVERIFY(bars.wait(10000));
        // The message names all four digits, so the three-digit edit made while busy did not
        // replace the code being checked.
        QCOMPARE(bars.first().first().toString(), wrong + QStringLiteral(" is not correct. Please check it again."));
        QCOMPARE(screen->code(), QString());
        QVERIFY(!screen->busy());
        // The failed check counts as a submit, which is why the emptied field now shows its error.
        QVERIFY(screen->submitted());
        QCOMPARE(screen->codeError(), QStringLiteral("Enter a valid code"));
        QVERIFY(!AuthenticatedService::g().isAuthenticated());
    }

    void backToTheEmail()
    {
        auto *screen = qobject_cast<LoginCodeScreen *>(stack().top());
        screen->back();
        auto *login = qobject_cast<LoginScreen *>(stack().top());
        QVERIFY(login);
        // Only containment is asked for, because openCodeScreen() typed the address with blanks
        // around it.
        QVERIFY(login->email().contains(email));
    }

    void fourthDigitSignsIn()
    {
        LoginCodeScreen *screen = openCodeScreen();
        const QString code = m_server.latestCode(email);
        screen->_onCodeChanged(code.left(3));
        QVERIFY(!screen->busy());
        screen->_onCodeChanged(code);
        QVERIFY(screen->busy());
        QTRY_VERIFY_WITH_TIMEOUT(AuthenticatedService::g().isAuthenticated(), 10000);
        QTRY_COMPARE(stack().topRoute(), QStringLiteral("/rootScreen"));
        // The root screen has replaced both sign-in screens, so there is no way back to them.
        QCOMPARE(stack().depth(), 1);
        QVERIFY(gi.isRegistered<SocketService>());
        QCOMPARE(AuthenticatedService::g().user()->email, email);
    }

    // A new run finds the session: services for the signed-in user, first screen the root.
    void restartKeepsTheSession()
    {
        // The services go first, then the storage and the database are closed. What
        // initCoreServices() finds afterwards can only come from what was saved.
        gi.reset();
        StorageContainer::closeAll();
        closeDatabase();
        blockingWait(initCoreServices());
        QVERIFY(AuthenticatedService::g().isAuthenticated());
        QCOMPARE(AuthenticatedService::g().user()->email, email);
        QVERIFY(gi.isRegistered<SocketService>());
        QCOMPARE(MyApp().initialRoute(), QStringLiteral("/rootScreen"));

        // The restored cookie still opens the server's endpoints.
        const auto tags = blockingWait(HttpTag::get());
        QVERIFY(!tags.isEmpty());
    }

    // No server: the alert, the message, and a code screen that still works.
    void unreachableServer()
    {
        // Kept to be put back at the end, as the client is shared.
        const QUrl server = httpClient().baseUrl();
        httpClient().setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        // The restart dropped the earlier services, so the navigator has to be mounted again.
        stack().setMounted(true);
        stack().push(QStringLiteral("/loginCodeScreen"), Screens::build(QStringLiteral("/loginCodeScreen"), email));
        auto *screen = qobject_cast<LoginCodeScreen *>(stack().top());
        QSignalSpy bars(&stack(), &Navigator::snackbarRequested);

        screen->_onCodeChanged(QStringLiteral("1234"));
        QVERIFY(bars.wait(10000));
        // A failed connection gives the same message as a wrong code; the alert is what tells the
        // two apart.
        QCOMPARE(bars.first().first().toString(), QStringLiteral("1234 is not correct. Please check it again."));
        QVERIFY(!screen->busy());
        QCOMPARE(stack().dialogs().size(), 1);
        auto *alert = qobject_cast<AlertDialog *>(stack().dialogs().first());
        QCOMPARE(alert->title(), QStringLiteral("Internet Connection"));
        alert->ok();
        QVERIFY(stack().dialogs().isEmpty());
        QCOMPARE(stack().top(), screen);
        httpClient().setBaseUrl(server);
    }

    // Drops the services while the application object and the server still exist.
    void cleanupTestCase() { gi.reset(); }
};

QTEST_MAIN(LoginTest)
#include "login.test.moc"
