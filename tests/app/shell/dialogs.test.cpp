/*
 * Drives alerts, the spinner and the account screen through the Navigator and checks what each
 * leaves on its stack. init() pushes one screen before every row, so a depth of 1 is the resting
 * state. alert() and the spinner hand back tasks that stay unfinished while their entries are up,
 * so the tests inspect the stack first, then finish the entry or the work and wait for the task.
 * Failures and confirmations are observed as snackbar requests from the same Navigator.
 */
#include "helpers/validation.helper.h"
#include "screens/account/account.screen.h"
#include "screens/dialogs/dialogs.h"
#include "services/app.state.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "theme/theme.state.h"

#include "blocking_wait.h"
#include "shell.fixture.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class DialogsTest : public QObject
{
    Q_OBJECT

    Navigator &stack() { return *NavService::g().navigator(); }

private Q_SLOTS:
    void init()
    {
        startShell();
        stack().push(QStringLiteral("/settingsScreen"), std::make_unique<Screen>(QStringLiteral("x.qml")));
    }

    // An empty string is an error, but a missing value is not, so both sides of the comparison are
    // optionals. Blanks count as content: the value is not trimmed.
    void notEmpty_data()
    {
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::newRow("empty") << std::optional(QString()) << std::optional(QStringLiteral("Email cannot be empty"));
        QTest::newRow("text") << std::optional(QStringLiteral("a")) << std::optional<QString>();
        QTest::newRow("blanks") << std::optional(QStringLiteral("  ")) << std::optional<QString>();
        QTest::newRow("no value") << std::optional<QString>() << std::optional<QString>();
    }

    void notEmpty()
    {
        QFETCH(std::optional<QString>, value);
        QFETCH(std::optional<QString>, error);
        QCOMPARE(Validator::notEmpty(QStringLiteral("Email"), value), error);
    }

    void alertWaitsForOk()
    {
        // The dialog is already up when the call returns, before any event loop runs. The task is
        // kept because it finishes only after ok().
        auto task = alert(QStringLiteral("Internet Connection"), QStringLiteral("No answer"));
        QCOMPARE(stack().dialogs().size(), 1);
        auto *dialog = qobject_cast<AlertDialog *>(stack().dialogs().first());
        QCOMPARE(dialog->title(), QStringLiteral("Internet Connection"));
        QVERIFY(!task.isReady());
        dialog->ok();
        QCoro::waitFor(task);
        QVERIFY(stack().dialogs().isEmpty());
    }

    void spinner_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("succeeds") << false << QStringList();
        // The text of the exception reaches the user behind the prefix "Error: ".
        QTest::newRow("fails") << true << QStringList{QStringLiteral("Error: disk on fire")};
    }

    void spinner()
    {
        QFETCH(bool, fails);
        QFETCH(QStringList, messages);
        // Must exist before the spinner runs, or the request raised by a failure would be missed.
        QSignalSpy bars(&stack(), &Navigator::snackbarRequested);
        bool sawDialog = false;
        // The leading :: is needed because this slot has the same name and hides the free
        // function. An exception from the work must end as a snackbar and not come out of
        // waitFor().
        QCoro::waitFor(::spinner([&]() -> QCoro::Task<> {
            sawDialog = stack().dialogs().size() == 1;
            // The wait makes the work suspend, so the spinner has to stay up across turns of the
            // event loop.
            QTimer timer;
            timer.start(10);
            co_await timer;
            if (fails)
                throw std::runtime_error("disk on fire");
        }));
        QVERIFY(sawDialog);
        QVERIFY(stack().dialogs().isEmpty());
        QCOMPARE(stack().depth(), 1);
        QStringList shown;
        for (const auto &args : bars)
            shown << args.first().toString();
        QCOMPARE(shown, messages);
    }

    // The spinner closes its own entry: an alert raised by the work stays up,
    // and a screen the work opens and waits for lies above the spinner.
    void spinnerWithEntriesAbove_data()
    {
        QTest::addColumn<bool>("opensScreen");
        QTest::newRow("work raises an alert") << false;
        QTest::newRow("work opens a screen and waits for it") << true;
    }

    void spinnerWithEntriesAbove()
    {
        QFETCH(bool, opensScreen);
        // Remembered now, since the top of the stack changes once the spinner and the entry above
        // it are pushed.
        Screen *below = stack().top();
        Screen *opened = nullptr;
        auto task = ::spinner([&]() -> QCoro::Task<> {
            if (opensScreen) {
                auto screen = std::make_unique<Screen>(QStringLiteral("y.qml"));
                opened = screen.get();
                // Resumes only when the new screen is finished, which keeps the work, and with it
                // the spinner, going until then.
                co_await NavService::g().toScreen(std::move(screen));
            } else {
                // A request that fails and reports it, then returns a little later.
                alert(QStringLiteral("Internet Connection"), QStringLiteral("No answer"));
                QTimer timer;
                timer.start(10);
                co_await timer;
            }
        });
        // The screen from init(), the spinner, and either the alert or the new screen make 3.
        QCOMPARE(stack().depth(), 3);
        if (opensScreen) {
            // The spinner is drawn on the page below the new screen.
            QCOMPARE(below->dialogs().size(), 1);
            QCOMPARE(stack().top(), opened);
            QVERIFY(!task.isReady());
            // Ends the wait inside the work; without it the task below would not finish.
            opened->finish();
        }
        blockingWait(std::move(task));
        if (opensScreen) {
            QCOMPARE(stack().depth(), 1);
        } else {
            // The spinner has gone from between the other two entries: the first screen and the
            // alert remain. Closing whatever is on top would have removed the alert instead.
            QCOMPARE(stack().depth(), 2);
            auto *dialog = qobject_cast<AlertDialog *>(stack().top());
            QVERIFY(dialog);
            QCOMPARE(below->dialogs(), QList<QObject *>{dialog});
            dialog->ok();
        }
        QVERIFY(stack().dialogs().isEmpty());
    }

    void accountScreenValidatesAndConfirms()
    {
        QSignalSpy bars(&stack(), &Navigator::snackbarRequested);
        AccountScreen screen;
        QCOMPARE(screen.name(), QString()); // nobody signed in
        screen.setEmail(QStringLiteral("a@b.c"));
        // The name is still empty, so saving stops at validation: only the name gets an error, and
        // no snackbar is requested.
        screen.save();
        QCOMPARE(screen.nameError(), QStringLiteral("Enter your name"));
        QCOMPARE(screen.emailError(), QString());
        QCOMPARE(bars.size(), 0);

        screen.setName(QStringLiteral("Ann"));
        screen.save();
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first().first().toString(), QStringLiteral("Account updated (not persisted)"));
        QVERIFY(!screen.saving());
        QCOMPARE(screen.error(), QString());
    }

    void accountScreenShowsTheSignedInUser()
    {
        // The user is set before the screen is constructed, so that the screen can take the name
        // and email from it.
        AuthenticatedService::g().setUser(QStringLiteral(R"({"id":4,"name":"Ruth","email":"ruth@example.org"})"));
        AccountScreen screen;
        QCOMPARE(screen.name(), QStringLiteral("Ruth"));
        QCOMPARE(screen.email(), QStringLiteral("ruth@example.org"));
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs.test.moc"
