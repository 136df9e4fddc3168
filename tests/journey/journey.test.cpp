// Sign in with the code from the outbox, find an item in the library, put it
// on the practice list, practise it in every mode, and find the list and its
// schedule again after the application restarts against the same server.
#include "audio_rig.h"
#include "blocking_wait.h"
#include "server.practices.h"
#include "test_server.h"
#include "ui_driver.h"

#include "app.startup.h"
#include "db/database.h"
#include "db/practices.dao.h"
#include "db/sql.connection.h"
#include "db/tags.db.h"
#include "http/http.client.h"
#include "platform/platform.h"
#include "screens/browse/browse.navigator.h"
#include "screens/item/item.screen.h"
#include "screens/practice/listen.screen.h"
#include "screens/practice/look.screen.h"
#include "screens/practice/practice.screen.h"
#include "screens/practice/rearrange.screen.h"
#include "screens/practice/record.screen.h"
#include "screens/practice/speak.screen.h"
#include "screens/practice/type.screen.h"
#include "screens/root.screen.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "services/practice.service.h"
#include "storage/storage.container.h"
#include "theme/theme.service.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickStyle>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QtQml/QQmlExtensionPlugin>
#include <chrono>

Q_IMPORT_QML_PLUGIN(KardiaPlugin)

using namespace std::chrono_literals;

namespace {
const QString email = QStringLiteral("journey@example.org");
} // namespace

class JourneyTest : public QObject
{
    Q_OBJECT

    AudioRig m_rig;
    TestServer m_server;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    UiDriver m_ui{qEnvironmentVariable("KARDIA_SCREENSHOTS")};
    qint64 m_itemId = 0;
    qint64 m_passageId = 0;
    QString m_lastCode; // the code of the first sign-in
    Practice m_lastSchedule;

    // As main() does, without a new process: services, then the root view.
    void startApp()
    {
        registerPlatformServices();
        QCoro::waitFor(initCoreServices());
        m_engine = m_ui.openWindow();
        QVERIFY(m_engine);
    }

    void stopApp()
    {
        m_engine.reset();
        gi.reset();
        StorageContainer::flush();
        closeDatabase();
    }

    // Light, then dark, then light again.
    void shoot(const QString &name)
    {
        QVERIFY(m_ui.settle());
        QVERIFY(m_ui.shot(name + QStringLiteral("-light")));
        ThemeService::setIsDarkMode(true);
        QVERIFY(m_ui.settle());
        QVERIFY(m_ui.shot(name + QStringLiteral("-dark")));
        ThemeService::setIsDarkMode(false);
        QVERIFY(m_ui.settle());
    }

    // The mode choice is on top; the mode's card opens its screen.
    template<typename S>
    S *openMode(const QString &card)
    {
        if (!m_ui.waitForRoute(QStringLiteral("/practiceScreen")) || !m_ui.click(card))
            return nullptr;
        return m_ui.waitForTop<S>();
    }

    // "Completed" once it is enabled; back on the mode choice afterwards.
    void complete(int timeoutMs = 15000)
    {
        QVERIFY(QTest::qWaitFor([this] { return m_ui.isEnabled(QStringLiteral("completedButton")); }, timeoutMs));
        QVERIFY(m_ui.click(QStringLiteral("completedButton")));
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/practiceScreen")));
    }

    // The row of the practice list's card with this title, once it shows; -1
    // when none does.
    int practiceRowOf(const QString &title)
    {
        int row = -1;
        QTest::qWaitFor([&] {
            for (int i = 0; i < 4 && row < 0; ++i) {
                QQuickItem *card = m_ui.item(QStringLiteral("practiceCard%1").arg(i));
                if (card && card->property("title").toString() == title)
                    row = i;
            }
            return row >= 0;
        }, 10000);
        return row;
    }

    struct JournalRow
    {
        qint64 itemId, grade, interval, repetition;
        double ease;
    };
    static QList<JournalRow> journal()
    {
        return blockingWait(db().run([](SqlConnection &connection) {
            QList<JournalRow> rows;
            QSqlQuery &query = connection.exec(
                QStringLiteral("SELECT item_id, grade, interval, repetition, ease FROM practice_changes ORDER BY id"));
            while (query.next())
                rows.append({query.value(0).toLongLong(), query.value(1).toLongLong(), query.value(2).toLongLong(),
                             query.value(3).toLongLong(), query.value(4).toDouble()});
            query.finish();
            return rows;
        }));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("kardia"));
        QVERIFY(m_rig.start());
        QVERIFY(m_server.start());
        QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively(); // a first run
        qputenv("KARDIA_API_URL", m_server.baseUrl().toString().toUtf8());
        QQuickStyle::setStyle(QStringLiteral("Material"));
        startApp();
    }

    void cleanupTestCase() { stopApp(); }

    void signInWithTheMailedCode()
    {
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/loginScreen")));
        shoot(QStringLiteral("01-sign-in"));
        QVERIFY(m_ui.typeInto(QStringLiteral("emailField"), email));
        QTest::keyClick(m_ui.window(), Qt::Key_Return);
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/loginCodeScreen")));
        QVERIFY(QTest::qWaitFor([this] { return !m_server.latestCode(email).isEmpty(); }, 10000));
        shoot(QStringLiteral("02-code"));
        // A wrong code first: said so, and the field is empty for another try.
        const QString right = m_server.latestCode(email);
        const QString wrong = right == QStringLiteral("1111") ? QStringLiteral("2222") : QStringLiteral("1111");
        QVERIFY(m_ui.typeInto(QStringLiteral("codeField"), wrong));
        QTRY_COMPARE_WITH_TIMEOUT(m_ui.textOf(QStringLiteral("snackbarText")),
                                  wrong + QStringLiteral(" is not correct. Please check it again."), 10000);
        QTRY_COMPARE(m_ui.textOf(QStringLiteral("codeField")), QString());
        QVERIFY(m_ui.typeInto(QStringLiteral("codeField"), right));
        m_lastCode = right;
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/rootScreen")));
        QVERIFY(AuthenticatedService::g().isAuthenticated());
        QVERIFY(m_ui.waitForItem(QStringLiteral("practiceEmpty")));
        shoot(QStringLiteral("03-empty-practice-list"));
    }

    void addAnItemFromTheLibrary()
    {
        QVERIFY(m_ui.click(QStringLiteral("tabBrowse")));
        QVERIFY(m_ui.waitForItem(QStringLiteral("tagChipFaith")));
        shoot(QStringLiteral("04-browse"));
        QVERIFY(m_ui.click(QStringLiteral("tagChipFaith")));
        QVERIFY(m_ui.waitForItem(QStringLiteral("tagCard0")));
        shoot(QStringLiteral("05-tag"));
        QVERIFY(m_ui.click(QStringLiteral("tagCard0")));
        auto *itemScreen = m_ui.waitForTop<ItemScreen>();
        QVERIFY(itemScreen);
        m_itemId = itemScreen->itemWithTags().item.id();
        QVERIFY(!m_ui.textOf(QStringLiteral("itemText")).isEmpty());
        shoot(QStringLiteral("06-item"));
        QVERIFY(m_ui.click(QStringLiteral("addToPractice")));
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/practiceScreen")));
        QVERIFY(PracticeService::g().contains(m_itemId));
        QVERIFY(m_ui.focusIsOnTopScreen());
        shoot(QStringLiteral("07-mode-choice"));
    }

    // Each mode in turn, each graded with its own grade; the first reading
    // time runs for real, the rest are shortened.
    void practiseEveryMode()
    {
        auto *look = openMode<LookScreen>(QStringLiteral("modeLookOver"));
        QVERIFY(look);
        QVERIFY(!m_ui.isEnabled(QStringLiteral("completedButton")));
        shoot(QStringLiteral("08-look"));
        complete(30000);

        auto *record = openMode<RecordScreen>(QStringLiteral("modeRecord"));
        QVERIFY(record);
        record->setReadingTime(100ms);
        QVERIFY(m_ui.click(QStringLiteral("micButton")));
        QTRY_VERIFY(record->recording());
        shoot(QStringLiteral("09-record"));
        QVERIFY(m_rig.speak(QStringLiteral("For God so loved the world")));
        QVERIFY(m_ui.click(QStringLiteral("micButton")));
        QTRY_VERIFY(!record->recording());
        complete();

        // The recording just made is what plays.
        auto *listen = openMode<ListenScreen>(QStringLiteral("modeListen"));
        QVERIFY(listen);
        shoot(QStringLiteral("10-listen"));
        complete(60000);

        // "How to Play" comes first, over the tiles.
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/practiceScreen")));
        QVERIFY(m_ui.click(QStringLiteral("modeRearrange")));
        QVERIFY(m_ui.waitForItem(QStringLiteral("instructionsOk")));
        QVERIFY(m_ui.settle());
        shoot(QStringLiteral("11-rearrange-how-to-play"));
        QVERIFY(m_ui.click(QStringLiteral("instructionsOk")));
        auto *rearrange = m_ui.waitForTop<RearrangeScreen>();
        QVERIFY(rearrange);
        const QStringList words = rearrange->words();
        for (int placed = 0; placed < words.size(); ++placed) {
            if (placed == 4)
                shoot(QStringLiteral("11-rearrange"));
            bool tapped = false;
            for (int row = 0; !tapped && m_ui.item(QStringLiteral("tile%1").arg(row)); ++row) {
                const QString name = QStringLiteral("tile%1").arg(row);
                if (m_ui.item(name)->property("word").toString() == words[placed])
                    tapped = m_ui.click(name);
            }
            QVERIFY2(tapped, qPrintable(words[placed]));
            QTRY_COMPARE(rearrange->arrangedWords().size(), placed + 1);
        }
        complete();

        // Recited by flite into the rig's microphone and followed by the
        // recogniser; listening starts 500 ms after the first frame.
        auto *speak = openMode<SpeakScreen>(QStringLiteral("modeSpeak"));
        QVERIFY(speak);
        QVERIFY(QTest::qWaitFor([speak] { return speak->isListening(); }, 20000));
        QVERIFY(m_ui.click(QStringLiteral("hintButton")));
        QVERIFY(m_ui.waitForItem(QStringLiteral("remainingWords")));
        QVERIFY(m_rig.speak(speak->_remainingWords().join(QLatin1Char(' '))));
        QVERIFY(m_rig.silence(1)); // the end of the utterance
        QVERIFY(QTest::qWaitFor([speak] { return speak->completed(); }, 90000));
        shoot(QStringLiteral("12-speak"));
        complete();

        auto *type = openMode<TypeScreen>(QStringLiteral("modeType"));
        QVERIFY(type);
        QVERIFY(m_ui.focusIsOnTopScreen());
        const QStringList typed = type->originalWords();
        for (int i = 0; i < typed.size(); ++i) {
            if (i == 4)
                shoot(QStringLiteral("13-type"));
            m_ui.typeText(typed[i] + QLatin1Char(' '));
        }
        complete();
    }

    // One journal row per finished mode, grades in order, each the SM-2 step
    // from the one before, starting from a new schedule (ease 2.5).
    void journalHoldsEachGrade()
    {
        const QList<JournalRow> expected{
            {m_itemId, 1, 1, 0, 1.96}, {m_itemId, 2, 1, 0, 1.64}, {m_itemId, 3, 1, 1, 1.50},
            {m_itemId, 4, 6, 2, 1.50}, {m_itemId, 5, 9, 3, 1.60}, {m_itemId, 6, 14, 4, 1.76}};
        const QList<JournalRow> rows = journal();
        QCOMPARE(rows.size(), expected.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows[i].itemId, expected[i].itemId);
            QCOMPARE(rows[i].grade, expected[i].grade);
            QCOMPARE(rows[i].interval, expected[i].interval);
            QCOMPARE(rows[i].repetition, expected[i].repetition);
            QVERIFY2(qAbs(rows[i].ease - expected[i].ease) < 1e-9, qPrintable(QString::number(rows[i].ease)));
        }
        m_lastSchedule = blockingWait(db().practicesDao().get(m_itemId));
        QCOMPARE(m_lastSchedule.schedule().grade, rows.last().grade);
        QCOMPARE(m_lastSchedule.schedule().ease, rows.last().ease);
    }

    void theListAndScheduleComeBackAfterARestart()
    {
        stopApp();
        startApp();
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/rootScreen")));
        QVERIFY(m_ui.waitForItem(QStringLiteral("practiceCard0")));
        QVERIFY(PracticeService::g().contains(m_itemId));
        const Practice schedule = blockingWait(db().practicesDao().get(m_itemId));
        QCOMPARE(schedule.schedule().grade, m_lastSchedule.schedule().grade);
        QCOMPARE(schedule.schedule().interval, m_lastSchedule.schedule().interval);
        QCOMPARE(schedule.schedule().repetition, m_lastSchedule.schedule().repetition);
        QCOMPARE(schedule.schedule().ease, m_lastSchedule.schedule().ease);
        shoot(QStringLiteral("14-practice-list-after-restart"));
    }

    // A passage chosen with the pickers, practised once, then given another
    // tag: its reference, version and text stay as they were.
    void createPractiseAndRetagABiblePassage()
    {
        QVERIFY(m_ui.click(QStringLiteral("tabBrowse")));
        QVERIFY(m_ui.waitForItem(QStringLiteral("addItemButton")));
        QVERIFY(m_ui.click(QStringLiteral("addItemButton")));
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/itemEdit")));
        QVERIFY(m_ui.focusIsOnTopScreen());
        QVERIFY(m_ui.typeInto(QStringLiteral("tagInput"), QStringLiteral("Bible")));
        QTest::keyClick(m_ui.window(), Qt::Key_Return);
        QVERIFY(m_ui.waitForItem(QStringLiteral("referencePicker")));

        // From the keyboard: "p" jumps to Psalms, Down walks to chapter 23.
        QQuickItem *book = m_ui.item(QStringLiteral("bookPicker"));
        book->forceActiveFocus();
        QTest::keyClick(m_ui.window(), Qt::Key_P);
        QTRY_COMPARE(book->property("displayText").toString(), QStringLiteral("Psalms"));
        QQuickItem *chapter = m_ui.item(QStringLiteral("startChapterPicker"));
        chapter->forceActiveFocus();
        for (int i = 1; i < 23; ++i)
            QTest::keyClick(m_ui.window(), Qt::Key_Down);
        QTRY_COMPARE(chapter->property("displayText").toString(), QStringLiteral("23"));
        QTRY_VERIFY_WITH_TIMEOUT(m_ui.textOf(QStringLiteral("passagePreview")).contains(QLatin1String("my shepherd")), 10000);
        shoot(QStringLiteral("15-editor-bible"));

        QVERIFY(m_ui.click(QStringLiteral("saveButton")));
        auto *choice = m_ui.waitForTop<PracticeScreen>();
        QVERIFY(choice);
        const ItemWithTags created = choice->itemWithTags();
        QCOMPARE(created.item.title(), QStringLiteral("Psalms 23:1"));
        QCOMPARE(created.item.content(), QStringLiteral("KJV"));
        const QString passage = created.content();
        QVERIFY2(passage.startsWith(QLatin1String("The LORD is my shepherd")), qPrintable(passage));

        auto *look = openMode<LookScreen>(QStringLiteral("modeLookOver"));
        QVERIFY(look);
        look->setReadingTime(100ms);
        complete();
        QVERIFY(m_ui.click(QStringLiteral("backButton")));
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/rootScreen")));
        QVERIFY(m_ui.click(QStringLiteral("tabPractice")));

        // Its card's menu opens the editor at the stored passage.
        const int row = practiceRowOf(created.item.title());
        QVERIFY(row >= 0);
        QVERIFY(m_ui.click(QStringLiteral("practiceMenu%1").arg(row)));
        QVERIFY(m_ui.waitForItem(QStringLiteral("editPracticeItem")));
        QVERIFY(m_ui.click(QStringLiteral("editPracticeItem")));
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/itemEdit")));
        QVERIFY(m_ui.waitForItem(QStringLiteral("referencePicker")));
        QTRY_COMPARE(m_ui.item(QStringLiteral("bookPicker"))->property("displayText").toString(), QStringLiteral("Psalms"));
        QVERIFY(m_ui.typeInto(QStringLiteral("tagInput"), QStringLiteral("Comfort")));
        QTest::keyClick(m_ui.window(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(m_ui.isEnabled(QStringLiteral("saveButton")), 10000);
        shoot(QStringLiteral("16-editor-retag"));
        QVERIFY(m_ui.click(QStringLiteral("saveButton")));
        QVERIFY(m_ui.waitForTop<PracticeScreen>());

        const auto entry = PracticeService::g().getItem(created.item.id());
        QVERIFY(entry);
        QCOMPARE(entry->itemWithTags.item.title(), created.item.title());
        QCOMPARE(entry->itemWithTags.item.content(), created.item.content());
        QCOMPARE(entry->itemWithTags.content(), passage);
        QStringList tags;
        for (const Tag &tag : entry->itemWithTags.tags)
            tags.append(tag.title());
        QVERIFY2(tags.contains(QStringLiteral("Comfort")) && tags.contains(QStringLiteral("Bible")), qPrintable(tags.join(u',')));
        m_passageId = created.item.id();
    }

    // The server stops under the user: Browse says it needs a connection, a
    // grade waits beside the user menu, the app quits and opens offline on its
    // snapshot, and once the server is back the next start sends the grade
    // before anything else.
    void offlineGradeReachesTheServer()
    {
        QVERIFY(m_ui.click(QStringLiteral("backButton")));
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/rootScreen")));
        QVERIFY(m_ui.click(QStringLiteral("tabBrowse")));
        QVERIFY(m_ui.waitForItem(QStringLiteral("tagChipHope")));
        m_server.stop();
        QVERIFY(m_ui.click(QStringLiteral("tagChipHope")));
        QVERIFY(m_ui.waitForItem(QStringLiteral("tagLoadProblem")));
        QTRY_COMPARE(m_ui.textOf(QStringLiteral("tagLoadProblem")), QStringLiteral("Needs a connection"));
        QVERIFY(NavService::g().navigator()->dialogs().isEmpty()); // no alert while signed in
        shoot(QStringLiteral("17-needs-a-connection"));
        QVERIFY(m_ui.click(QStringLiteral("backButton")));

        // A Look Over while the server is away: kept, and shown as waiting.
        QVERIFY(m_ui.click(QStringLiteral("tabPractice")));
        const int row = practiceRowOf(PracticeService::g().getItem(m_itemId)->itemWithTags.item.title());
        QVERIFY(row >= 0);
        QVERIFY(m_ui.click(QStringLiteral("practiceCard%1").arg(row)));
        auto *look = openMode<LookScreen>(QStringLiteral("modeLookOver"));
        QVERIFY(look);
        look->setReadingTime(100ms);
        complete();
        const Practice graded = PracticeService::g().getItem(m_itemId)->practice;
        QCOMPARE(graded.schedule().grade, 1); // Look Over's grade
        QVERIFY(graded.schedule().grade != m_lastSchedule.schedule().grade);
        QVERIFY(m_ui.click(QStringLiteral("backButton")));
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/rootScreen")));
        QTRY_COMPARE(m_ui.textOf(QStringLiteral("syncStatus")), QStringLiteral("1 change waiting"));
        shoot(QStringLiteral("18-change-waiting"));

        // Quit, and start while the server is still away: the list from the
        // snapshot, marked offline, with the grade in it.
        stopApp();
        startApp();
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/rootScreen")));
        QVERIFY(m_ui.waitForItem(QStringLiteral("practiceLoadProblem")));
        const QString offline = QStringLiteral("Offline — your list as of ");
        QTRY_COMPARE(m_ui.textOf(QStringLiteral("practiceLoadProblemText")).left(offline.size()), offline);
        QVERIFY(m_ui.waitForItem(QStringLiteral("practiceCard%1").arg(row)));
        QCOMPARE(PracticeService::g().getItem(m_itemId)->practice.schedule().repetition, graded.schedule().repetition);
        QVERIFY(NavService::g().navigator()->dialogs().isEmpty());
        shoot(QStringLiteral("19-offline-start"));

        // Quit, the server back, start: the grade is on the server.
        stopApp();
        QVERIFY(m_server.restart());
        // On a new port; the HTTP client is the process's, kept across starts.
        httpClient().setBaseUrl(m_server.baseUrl());
        startApp();
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/rootScreen")));
        QVERIFY(m_ui.waitForItem(QStringLiteral("practiceCard%1").arg(row)));
        QTRY_COMPARE(m_ui.textOf(QStringLiteral("syncStatus")), QString());
        const QNetworkCookie cookie = m_server.signIn(email);
        m_lastCode = m_server.latestCode(email); // used: the next sign-in waits for a newer one
        const std::optional<Practice> onServer = serverPracticeOf(m_server, cookie, m_itemId);
        QVERIFY(onServer);
        QCOMPARE(onServer->schedule().grade, graded.schedule().grade);
        QCOMPARE(onServer->schedule().repetition, graded.schedule().repetition);
        QCOMPARE(onServer->schedule().interval, graded.schedule().interval);
        QCOMPARE(onServer->schedule().ease, graded.schedule().ease);
        m_lastSchedule = graded;
        QVERIFY(m_ui.click(QStringLiteral("tabBrowse")));
    }

    // The server forgets the session: the next request leads to the sign-in
    // screen, and signing in again brings back everything the user made.
    void expiredSessionSignsInAgain()
    {
        {
            QSqlDatabase serverDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("server"));
            serverDb.setDatabaseName(QDir(m_server.dataDir()).filePath(QStringLiteral("server.sqlite")));
            QVERIFY(serverDb.open());
            QSqlQuery expire(serverDb);
            QVERIFY(expire.exec(QStringLiteral("DELETE FROM sessions")));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("server"));
        // The server refuses a session closed behind its back within a second.
        QTest::qWait(1100);

        QVERIFY(m_ui.waitForItem(QStringLiteral("tagChipWisdom")));
        QVERIFY(m_ui.click(QStringLiteral("tagChipWisdom")));
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/loginScreen")));
        QVERIFY(!AuthenticatedService::g().isAuthenticated());

        QVERIFY(m_ui.typeInto(QStringLiteral("emailField"), email));
        QTest::keyClick(m_ui.window(), Qt::Key_Return);
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/loginCodeScreen")));
        QVERIFY(QTest::qWaitFor([this] { return m_server.latestCode(email) != m_lastCode; }, 10000));
        QVERIFY(m_ui.typeInto(QStringLiteral("codeField"), m_server.latestCode(email)));
        QVERIFY(m_ui.waitForRoute(QStringLiteral("/rootScreen")));
        QVERIFY(m_ui.click(QStringLiteral("tabPractice")));
        QVERIFY(m_ui.waitForItem(QStringLiteral("practiceCard1")));
        QVERIFY(PracticeService::g().contains(m_itemId));
        QVERIFY(PracticeService::g().contains(m_passageId));
        QCOMPARE(PracticeService::g().getItem(m_itemId)->practice.schedule().repetition, m_lastSchedule.schedule().repetition);
    }

    // A passage typed into Browse's search goes on the list in one step: the
    // library's own item when it has the passage ("mic 6:8" is Micah 6:8 in
    // KJV), a new one when it has not; the suggestion is reached by keyboard.
    void quickAddATypedPassage()
    {
        QVERIFY(m_ui.click(QStringLiteral("tabPractice"))); // the Browse tab starts afresh
        QVERIFY(m_ui.click(QStringLiteral("tabBrowse")));
        const auto quickAdd = [this](const QString &typed, const QString &name,
                                     const QString &shotName = {}) -> std::optional<ItemWithTags> {
            if (!m_ui.typeInto(QStringLiteral("tagInput"), typed)
                || !QTest::qWaitFor([&] { return m_ui.textOf(QStringLiteral("tagSuggestion0")).startsWith(u"Add "); }))
                return std::nullopt;
            if (m_ui.textOf(QStringLiteral("tagSuggestion0")) != QStringLiteral("Add %1 to practice").arg(name))
                return std::nullopt;
            if (!shotName.isEmpty()) {
                shoot(shotName);
                // The theme's round trip builds the views anew, with an empty search.
                if (m_ui.textOf(QStringLiteral("tagInput")) != QString() || !m_ui.typeInto(QStringLiteral("tagInput"), typed)
                    || !QTest::qWaitFor([&] { return m_ui.textOf(QStringLiteral("tagSuggestion0")).startsWith(u"Add "); }))
                    return std::nullopt;
            }
            QTest::keyClick(m_ui.window(), Qt::Key_Down);
            QTest::keyClick(m_ui.window(), Qt::Key_Return);
            if (!QTest::qWaitFor([&] { return m_ui.textOf(QStringLiteral("snackbarText")) == name + QStringLiteral(" added to practice"); }, 10000))
                return std::nullopt;
            for (const PracticeWithItemWithTags &entry : blockingWait(PracticeService::g().getAll()))
                if (entry.itemWithTags.item.title() + QStringLiteral(" (") + entry.itemWithTags.item.content() + u')' == name)
                    return entry.itemWithTags;
            return std::nullopt;
        };

        const std::optional<ItemWithTags> fromLibrary = quickAdd(QStringLiteral("mic 6:8"), QStringLiteral("Micah 6:8 (KJV)"),
                                                                QStringLiteral("20-browse-quick-add"));
        QVERIFY(fromLibrary);
        QCOMPARE(fromLibrary->item.createdBy(), 0); // the library's item, not a copy
        QCOMPARE(m_ui.textOf(QStringLiteral("tagInput")), QString()); // the search is emptied

        const std::optional<ItemWithTags> created = quickAdd(QStringLiteral("Ps 117"), QStringLiteral("Psalms 117 (KJV)"));
        QVERIFY(created);
        QVERIFY(created->item.createdBy() != 0);
        QVERIFY(isBibleTag(created->tags.value(0)));
        const QNetworkCookie cookie = m_server.signIn(email);
        QVERIFY(serverPracticeOf(m_server, cookie, fromLibrary->item.id()));
        QVERIFY(serverPracticeOf(m_server, cookie, created->item.id()));
        QVERIFY(m_ui.click(QStringLiteral("tabPractice")));
    }
};

KARDIA_AUDIO_TEST_MAIN(JourneyTest)
#include "journey.test.moc"
