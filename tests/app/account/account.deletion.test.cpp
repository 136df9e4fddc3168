// "Delete my account…" against the real kardia-server: the question names
// what goes and offers an export first; once confirmed the server removes the
// account, shared items stay without their creator, and this computer forgets
// the user as a sign-out does. A deletion the server did not make changes
// nothing, here or there.
#include "blocking_wait.h"
#include "client_fixture.h"
#include "fault_server.h"
#include "server.practices.h"
#include "test_server.h"

#include "db/user.store.h"
#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "http/http.user.h"
#include "platform/paths.h"
#include "screens/account/account.screen.h"
#include "screens/dialogs/confirm.dialog.h"
#include "screens/account/export.screen.h"
#include "services/authenticated.service.h"
#include "services/kept.recordings.h"
#include "services/nav.service.h"
#include "services/outbox.service.h"
#include "services/practice.service.h"
#include "services/sign.out.service.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString leaver = QStringLiteral("leaver@example.org");
const QString mineAlone = QStringLiteral("Only on my list");
const QString shared = QStringLiteral("On the stayer's list too");

// Dereferences the service's pointer without a check, so a navigator must exist before the first
// call; the tests reach it after startClient.
Navigator &navigator()
{
    return *NavService::g().navigator();
}

// Polls with the event loop running, so navigation and replies can go on meanwhile. The type is
// what is waited for: another screen on top only prolongs the wait. After 15 seconds the result is
// null, which callers check with QVERIFY before they use the pointer.
template<typename T>
T *waitForTop()
{
    if (!QTest::qWaitFor([] { return qobject_cast<T *>(navigator().top()) != nullptr; }, 15000))
        return nullptr;
    return qobject_cast<T *>(navigator().top());
}

} // namespace

// Qt Test runs the slots in the order they are declared, and this order matters: the failure rows
// need the account that initTestCase makes, and the last test ends it. The client acts as the
// leaver, while m_server.request asks the real server directly with a cookie held here, so what
// the app shows and what the server holds are checked separately.
class AccountDeletionTest : public QObject
{
    Q_OBJECT

    TestServer m_server;
    FaultServer m_faults;
    // The leaver's session, copied out of the client's jar. It is still at hand after the deletion
    // has emptied the jar, so the test can show that the server itself refuses it.
    QNetworkCookie m_cookie;
    QNetworkCookie m_stayer;
    qint64 m_userId = 0;
    qint64 m_mineId = 0;
    qint64 m_sharedId = 0;
    QString m_recording;

    // Posts as the leaver straight to the server, past the app, so the app sees the item only
    // after a reload. A reply without an item id gives 0.
    qint64 create(const QString &title)
    {
        const QJsonObject body{{QStringLiteral("Item"), QJsonObject{{QStringLiteral("Title"), title},
                                                                    {QStringLiteral("Content"), QStringLiteral("Words to keep.")}}},
                               {QStringLiteral("Tags"), QJsonArray{}}};
        const auto reply = m_server.request("POST", QStringLiteral("item/Create"), QJsonDocument(body).toJson(), m_cookie);
        return QJsonDocument::fromJson(reply.body)[QStringLiteral("item")][QStringLiteral("id")].toInteger();
    }

    // Looks through the stayer's list as the server returns it, so the result does not depend on
    // anything the client holds. An item that is not on that list gives nullopt.
    std::optional<Item> stayersItem(qint64 id) const
    {
        for (const PracticeWithItemWithTags &entry : serverPracticeList(m_server, m_stayer)) {
            if (entry.itemWithTags.item.id() == id)
                return entry.itemWithTags.item;
        }
        return std::nullopt;
    }

    AccountScreen *openAccount()
    {
        NavService::g().to(QStringLiteral("/accountScreen"));
        return waitForTop<AccountScreen>();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QVERIFY(m_faults.listen());
        startClient(m_server.baseUrl());
        // The deletion test reads SignOutService::g() at its end, so an instance has to be
        // registered here.
        gi.registerSingleton(std::make_unique<SignOutService>(httpClient()));
        // The link has to be requested first: the sign-in on the next line uses the code that this
        // request made the server issue.
        blockingWait(HttpUser::emailAuthLink(leaver));
        QVERIFY(blockingWait(AuthenticatedService::g().signIn(leaver, m_server.latestCode(leaver))).data);
        navigator().setMounted(true); // for the screens here; the root screen's services are not started
        m_userId = AuthenticatedService::g().user()->id;
        m_cookie = cookieJar().sessionCookies(m_server.baseUrl()).first();

        m_mineId = create(mineAlone);
        m_sharedId = create(shared);
        m_stayer = m_server.signIn(QStringLiteral("stayer@example.org"));
        // The stayer puts the leaver's item on a second list. That makes it shared, while the
        // other item stays on the leaver's list alone; the two must fare differently when the
        // account goes.
        QCOMPARE(m_server.request("POST", QStringLiteral("practice/Create"), QByteArray::number(m_sharedId), m_stayer).status, 200);
        // The creator is the leaver at this point, so the 0 found after the deletion is a change
        // the deletion made.
        QCOMPARE(stayersItem(m_sharedId)->createdBy(), m_userId);

        // Both items were created past the app, so it has to fetch the list again before it can
        // show the two.
        blockingWait(PracticeService::g().reload());
        QCOMPARE(blockingWait(PracticeService::g().getAll()).size(), 2);
        m_recording = documentsDirectory() + QStringLiteral("/1700000000000.m4a");
        QFile file(m_recording);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("audio") == 5);
        file.close();
        // Ties the file to the leaver's own item. The failure rows look it up by that item's id,
        // and the deletion test checks that the file is gone.
        blockingWait(KeptRecordings::keep(m_mineId, m_recording));
    }

    void aFailedDeletionChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("answer"); // empty: nothing listens
        QTest::addColumn<QString>("error");
        const QString later = QStringLiteral("Your account was not deleted: the server could not do it now. "
                                             "Nothing was changed; try again later.");
        QTest::newRow("no answer") << QByteArray()
                                   << QStringLiteral("Your account was not deleted: the server cannot be reached. "
                                                     "Nothing was changed.");
        // Both answers of a server that fails lead to the same text: neither the JSON error nor
        // the proxy's HTML may show up on the screen.
        QTest::newRow("500") << FaultServer::response(500, R"({"error": "database is locked"})") << later;
        QTest::newRow("502 page of a proxy")
            << FaultServer::response(502, "<html>Bad Gateway</html>", {{"Content-Type", "text/html"}}) << later;
    }
    void aFailedDeletionChangesNothing()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        if (!answer.isEmpty())
            m_faults.answer("user/account", answer);
        // Nothing listens on the discard port; a port just let go of could be another test's server by now.
        httpClient().setBaseUrl(answer.isEmpty() ? QUrl(QStringLiteral("http://127.0.0.1:9/")) : m_faults.baseUrl());
        // Short limits let a request that gets no answer fail well within the 15 second waits
        // below.
        httpClient().setTimeouts(2s, 2s);
        // A change that waits: it is named in the question, and kept.
        blockingWait(PracticeService::g().updatePractice(m_mineId, 4));
        // The count is read rather than assumed, since the wording of the question and the later
        // comparison both depend on it.
        const int waiting = OutboxService::g().waiting();
        QVERIFY(waiting > 0);

        AccountScreen *screen = openAccount();
        QVERIFY(screen);
        screen->deleteAccount();
        ConfirmDialog *question = waitForTop<ConfirmDialog>();
        QVERIFY(question);
        // One waiting change gives "1 change not yet on the server is dropped."; three give "3
        // changes not yet on the server are dropped."
        const QString dropped = waiting == 1 ? QStringLiteral("1 change not yet on the server is dropped.")
                                             : QStringLiteral("%1 changes not yet on the server are dropped.").arg(waiting);
        QVERIFY2(question->message().endsWith(dropped), qPrintable(question->message()));
        question->answer(true);
        // Waiting for the error text as well keeps the check from passing merely because the
        // deletion has not begun.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->deleting() && !screen->error().isEmpty(), 15000);

        QCOMPARE(screen->error(), error);
        QCOMPARE(navigator().top(), screen);
        QVERIFY(AuthenticatedService::g().isAuthenticated());
        QCOMPARE(OutboxService::g().waiting(), waiting);
        QVERIFY(QFile::exists(UserStore::filePathFor(m_userId)));
        QCOMPARE(blockingWait(KeptRecordings::find(m_mineId)), std::optional(m_recording));
        QVERIFY(!cookieJar().sessionCookies(m_server.baseUrl()).isEmpty());
        // Goes to the real server and not to the failing address, so a 200 shows that the leaver's
        // session is still valid there.
        QCOMPARE(m_server.request("GET", QStringLiteral("tag/get"), {}, m_cookie).status, 200);
        screen->finish();

        httpClient().setBaseUrl(m_server.baseUrl());
        httpClient().setTimeouts(300s, 200s);
        // Sends the change now that the real server is back. Otherwise it would still wait in the
        // next row, and the check that something waits would pass on a leftover.
        blockingWait(OutboxService::g().sendNow());
        QCOMPARE(OutboxService::g().waiting(), 0);
    }

    // The question names what goes and what stays; "Export first…" opens the
    // export and asks again when it is left; "Delete my account" deletes.
    void deletionForgetsTheUserHereAndOnTheServer()
    {
        AccountScreen *screen = openAccount();
        QVERIFY(screen);
        // Set up before the deletion starts so that the message cannot be missed; it listens to
        // the navigator and not to the account screen, which is left on the way.
        QSignalSpy snackbars(&navigator(), &Navigator::snackbarRequested);
        screen->deleteAccount();
        ConfirmDialog *question = waitForTop<ConfirmDialog>();
        QVERIFY(question);
        QCOMPARE(question->title(), QStringLiteral("Delete your account?"));
        for (const char *named : {"your practice list", "your history of practices",
                                  "the items only you created that nobody else has on their list",
                                  "Items that others use stay in the library, without your address."})
            QVERIFY2(question->message().contains(QLatin1String(named)), named);
        QCOMPARE(question->confirmLabel(), QStringLiteral("Delete my account"));
        QCOMPARE(question->alternativeLabel(), QStringLiteral("Export first…"));
        QVERIFY(question->destructive());

        question->chooseAlternative();
        ExportScreen *exporting = waitForTop<ExportScreen>();
        QVERIFY(exporting);
        // Leaves the export without writing anything; the question has to come back all the same,
        // as a new dialog that replaces the pointer to the first.
        exporting->finish();
        question = waitForTop<ConfirmDialog>();
        QVERIFY(question);
        question->answer(true);

        // The login screen marks the end of the work, so the checks of what is left here come
        // after it.
        QTRY_COMPARE_WITH_TIMEOUT(navigator().topRoute(), QStringLiteral("/loginScreen"), 15000);
        QTRY_COMPARE(snackbars.size(), 1);
        QCOMPARE(snackbars.first().first().toString(), QStringLiteral("Your account was deleted."));
        // Nothing of the user stays here.
        QVERIFY(!AuthenticatedService::g().isAuthenticated());
        QVERIFY(!QFile::exists(UserStore::filePathFor(m_userId)));
        QVERIFY(!QFile::exists(m_recording));
        QVERIFY(cookieJar().sessionCookies(m_server.baseUrl()).isEmpty());
        QVERIFY(SignOutService::g().pending().isEmpty());

        // On the server: the session is over, a second call is refused, the
        // item only this user had is gone and the shared one has no creator.
        QCOMPARE(m_server.request("GET", QStringLiteral("tag/get"), {}, m_cookie).status, 401);
        QCOMPARE(m_server.request("DELETE", QStringLiteral("user/account"), {}, m_cookie).status, 401);
        const std::optional<Item> kept = stayersItem(m_sharedId);
        QVERIFY(kept);
        QCOMPARE(kept->title(), shared);
        QCOMPARE(kept->createdBy(), 0);
        // The stayer asks for the leaver's own item by its id. A 404 shows that the item itself is
        // gone, not merely taken off a list.
        QCOMPARE(m_server.request("POST", QStringLiteral("practice/Create"), QByteArray::number(m_mineId), m_stayer).status,
                 404);
        const QNetworkCookie again = m_server.signIn(leaver); // a new, empty account
        // The same address signs in again and gets an empty list, so nothing of the old account
        // comes back through the address.
        QVERIFY(serverPracticeList(m_server, again).isEmpty());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included at
// the end of the same file.
QTEST_MAIN(AccountDeletionTest)
#include "account.deletion.test.moc"
