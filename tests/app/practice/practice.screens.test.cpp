// The practice screens through their C++ classes: the list, its row actions,
// the mode choice, the word highlighting and reading time, look over (with
// its hidden words) and record (with a recorder double), and the copyright
// notice.
#include "blocking_wait.h"
#include "db.fixture.h"
#include "fake_audio_recorder.h"
#include "fake_url_opener.h"
#include "fault_server.h"
#include "log_capture.h"
#include "shell.fixture.h"

#include "db/database.h"
#include "db/practicechanges.db.h"
#include "db/practices.dao.h"
#include "db/recordings.dao.h"
#include "helpers/frame.scheduler.h"
#include "http/http.client.h"
#include "platform/paths.h"
#include "screens/practice/fading.cues.h"
#include "screens/practice/karaoke.text.h"
#include "screens/practice/look.screen.h"
#include "screens/practice/practice.items.screen.h"
#include "screens/practice/practice.screen.h"
#include "screens/practice/record.screen.h"
#include "scripture/scripture.copyright.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// Runs the practice screens against a real database, a local HTTP server and doubles for the
// recorder and the URL opener. The server, the HTTP client and the database are set up once, while
// each test gets fresh services and a stack holding just the root screen. Tests call the screens'
// own methods and then compare the screen's state with the database rows and the requests the
// server recorded. Much of that work finishes in the event loop, so results are either waited for
// with blockingWait or polled with the QTRY macros. The reading time starts only when a test
// reports a drawn frame, so it must be shortened before that.
const QString stamp = QStringLiteral("2024-05-01T09:30:12");
const QString rootRoute = QStringLiteral("/rootScreen");

// Builds the item in memory only; the title follows the id, so 41 gives "Item 41". The tag is
// there so that the removal test's check on item_tags concerns an item that had one.
ItemWithTags itemOf(qint64 id, const QString &content)
{
    return ItemWithTags{Item(id, QStringLiteral("Item %1").arg(id), content, stamp, 0),
                        {Tag(3, QStringLiteral("Comfort"), stamp, 0, 1)}, {}, {}};
}

// The result is a list with one string, ready to compare with none or {"1"}. The table name is
// joined into the SQL as it stands, so pass only literal names.
QStringList count(const QString &table)
{
    return column(QStringLiteral("SELECT COUNT(*) FROM ") + table);
}
// COUNT(*) gives a row for an empty table too, so "no rows" reads as one "0" and not as an empty
// list.
const QStringList none{QStringLiteral("0")};

// Blocks until the query has run on the database's connection. The query has no ORDER BY, so a
// caller must not rely on the order when there is more than one row.
QList<PracticeChange> journal()
{
    return blockingWait(db().run([](SqlConnection &connection) {
        return connection.select(QStringLiteral("SELECT * FROM practice_changes"), {}, PracticeChanges::read);
    }));
}

// Gives nullopt while the item has no stored recording, which is how a test tells that nothing has
// been written yet.
std::optional<Recording> recordingOf(qint64 itemId)
{
    return blockingWait(db().recordingsDao().getByItemId(itemId));
}

// Runs as "text" (plain) and "[text](link)" (a link).
QStringList shown(const QList<ScriptureCopyright::Run> &runs)
{
    QStringList list;
    for (const auto &run : runs)
        list.append(run.link.isEmpty() ? run.text : QStringLiteral("[%1](%2)").arg(run.text, run.link));
    return list;
}

} // namespace

// Qt Test calls the private slots: initTestCase and cleanupTestCase once, init and cleanup around
// each test and each row of its data. A slot ending in _data supplies the rows for the test of the
// same name.
class PracticeScreensTest : public QObject
{
    Q_OBJECT

    FaultServer m_server; // the practice list answers empty; writes are only recorded
    // The registry owns both doubles. These pointers are set anew by init and must not be used
    // after the registry drops the objects.
    FakeAudioRecorder *m_recorder = nullptr;
    FakeUrlOpener *m_opener = nullptr;

    NavService &nav() { return NavService::g(); }
    Navigator &stack() { return *nav().navigator(); }
    // Fetched on each call, because init registers a new PracticeService for each test and a kept
    // reference would point to the old one.
    PracticeService &practice() { return PracticeService::g(); }

    bool serverGot(const QByteArray &method, const QByteArray &path) const
    {
        // The log goes back to the last clearRequests in init, so a match may come from any
        // earlier step of the same test. Both fields must match exactly, and paths have no leading
        // slash, as in "practice/Delete/41".
        const auto &requests = m_server.requests();
        return std::any_of(requests.cbegin(), requests.cend(),
                           [&](const auto &r) { return r.method == method && r.path == path; });
    }

    // An item on the practice list, so it has a schedule to grade.
    ItemWithTags listed(qint64 id, const QString &content)
    {
        const ItemWithTags item = itemOf(id, content);
        // Waits for the add, so the practice row can be read and graded as soon as this returns.
        blockingWait(practice().add(item, false));
        return item;
    }

    // Opens a mode screen above the root screen, as the mode choice does.
    template<typename S>
    S *open(std::unique_ptr<S> screen)
    {
        // Taken before the move, which leaves the unique_ptr null. The stack owns the screen from
        // then on, so a test that closes it and looks at it afterwards holds a QPointer instead.
        S *raw = screen.get();
        nav().toScreen(std::move(screen));
        return raw;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters: the server has to listen before its base URL is used, and the client
        // has to exist before it is given that URL. If listening fails, Qt Test skips the tests.
        QVERIFY(m_server.listen());
        // An empty JSON array, so the server adds nothing to the list and its items come only from
        // listed().
        m_server.answer("practice/Get", FaultServer::response(200, "[]"));
        blockingWait(initHttpClient());
        httpClient().setBaseUrl(m_server.baseUrl());
        blockingWait(initDatabase());
    }

    // A new run: empty store, fresh services, the root screen shown.
    void init()
    {
        startShell();
        startRun();
        // Forgets the requests of earlier tests, so that serverGot answers for the current one
        // only.
        m_server.clearRequests();
        gi.registerSingleton(std::make_unique<PracticeService>());
        // The doubles go in before a test opens a screen that needs them. The downcast is right
        // because the registry returns the very object it was just given, typed as its interface.
        m_recorder = static_cast<FakeAudioRecorder *>(
            &gi.registerSingleton<AudioRecorder>(std::make_unique<FakeAudioRecorder>()));
        m_opener = static_cast<FakeUrlOpener *>(&gi.registerSingleton<UrlOpener>(std::make_unique<FakeUrlOpener>()));
        // The root screen makes depth 1 the resting state: one opened screen gives 2, and closing
        // it gives 1 again.
        stack().push(rootRoute, stack().build(rootRoute, {}));
    }

    // Screens close while the doubles they hold are still registered.
    void cleanup() { stack().closeAll(); }

    void cleanupTestCase()
    {
        // The services go first, while the database they use is still open.
        gi.reset();
        closeDatabase();
    }

    // Nothing on the list: a progress indicator while loading, then the empty text.
    void emptyList()
    {
        PracticeItemsScreen screen;
        // Checks the model at every signal it sends and reports an inconsistency as a test
        // failure. Declared after the screen, so it is destroyed before the model it watches.
        QAbstractItemModelTester tester(screen.items(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Must be asked before the event loop runs again, since the load can finish as soon as it
        // does.
        QVERIFY(screen.items()->loading());
        QTRY_VERIFY(!screen.items()->loading());
        QCOMPARE(screen.items()->count(), 0);
        QVERIFY(serverGot("GET", "practice/Get"));
    }

    // The item is added while the list is already open, so the list has to pick up both the add
    // and the removal by itself. Removal takes a row number, not an id: row 0 is item 41 here.
    void removingTheOnlyItemShowsTheEmptyListAgain()
    {
        PracticeItemsScreen screen;
        QAbstractItemModelTester tester(screen.items(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTRY_VERIFY(!screen.items()->loading());
        const ItemWithTags item = listed(41, QStringLiteral("Be still, and know."));
        QTRY_COMPARE(screen.items()->count(), 1);
        QTRY_VERIFY(!screen.items()->loading());
        QCOMPARE(screen.items()->items().first(), item);

        screen.removeFromPractice(0);

        // The removal finishes later, so the test waits for the service to let go of the item and
        // for the list to settle before it counts rows.
        QTRY_VERIFY(!practice().contains(item.item.id()));
        QTRY_VERIFY(!screen.items()->loading());
        QCOMPARE(screen.items()->count(), 0);
        QCOMPARE(count(QStringLiteral("items")), none);
        QCOMPARE(count(QStringLiteral("practices")), none);
        QCOMPARE(count(QStringLiteral("item_tags")), none);
        // Polled separately because the request to the server may arrive after the local rows are
        // gone.
        QTRY_VERIFY(serverGot("DELETE", "practice/Delete/41"));
    }

    // The editor route is asked for; whether it exists is the editor's business.
    void editOpensTheItemEditor()
    {
        PracticeItemsScreen screen;
        listed(42, QStringLiteral("Words"));
        QTRY_COMPARE(screen.items()->count(), 1);
        // Has to exist before the call, or the line it should catch would already be logged.
        LogCapture log;
        screen.editPracticeItem(0);
        // Either line proves that the route was asked for: the first when navigation starts, the
        // second when no screen is registered for it.
        QTRY_VERIFY(log.has(QStringLiteral("going to: /itemEdit"))
                    || log.has(QStringLiteral("no screen for route /itemEdit")));
        QVERIFY(practice().contains(42));
    }

    void modeChoiceListsTheSixModes()
    {
        PracticeScreen screen(itemOf(1, QStringLiteral("Words")));
        QStringList labels;
        QList<int> grades;
        // A set, so a size of 6 means no two modes share an icon. A mode with no icon would put an
        // empty string in it, which the last check rules out.
        QSet<QString> icons;
        for (const QVariant &mode : screen.modes()) {
            const QVariantMap map = mode.toMap();
            labels << map.value(QStringLiteral("label")).toString();
            grades << map.value(QStringLiteral("grade")).toInt();
            icons << map.value(QStringLiteral("icon")).toString();
        }
        QCOMPARE(labels, (QStringList{"Look Over", "Record", "Listen", "Rearrange", "Speak", "Type"}));
        QCOMPARE(grades, (QList<int>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(icons.size(), 6);
        QVERIFY(!icons.contains(QString()));
    }

    // The mode is the position in the list of modes, counted from 0, so it is one less than the
    // grade: Look Over is mode 0 with grade 1.
    void choosingAModeOpensItsScreen_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("screen");
        QTest::newRow("look over") << 0 << "LookScreen";
        QTest::newRow("record") << 1 << "RecordScreen";
    }
    void choosingAModeOpensItsScreen()
    {
        QFETCH(int, mode);
        QFETCH(QString, screen);
        const ItemWithTags item = itemOf(1, QStringLiteral("Words"));
        // Goes by route with the item in a QVariant, so the test also covers how the mode choice
        // unpacks its argument.
        nav().to(QStringLiteral("/practiceScreen"), QVariant::fromValue(item));
        auto *choice = qobject_cast<PracticeScreen *>(stack().top());
        QVERIFY(choice);
        choice->_onModeSelected(mode);
        auto *opened = qobject_cast<PracticeModeScreen *>(stack().top());
        QVERIFY(opened);
        // The name comes from the meta-object, so a screen class without Q_OBJECT would report its
        // base class here.
        QCOMPARE(QString::fromUtf8(opened->metaObject()->className()), screen);
        QCOMPARE(opened->itemWithTags(), item);
        QCOMPARE(int(opened->mode()), mode);
    }

    // The back arrow goes to the root screen when the screen before was a mode
    // choice too, else one screen back.
    void backArrow_data()
    {
        QTest::addColumn<QString>("below");
        QTest::addColumn<int>("depthAfter");
        QTest::newRow("after another mode choice") << "/practiceScreen" << 1;
        QTest::newRow("after another screen") << "/settingsScreen" << 2;
    }
    // The stack is root, below, mode choice, so depth 3. Going back to the root removes two
    // screens and leaves 1; going back one step leaves 2 with the screen below on top.
    void backArrow()
    {
        QFETCH(QString, below);
        QFETCH(int, depthAfter);
        const QVariant item = QVariant::fromValue(itemOf(1, QStringLiteral("Words")));
        nav().to(below, item);
        nav().to(QStringLiteral("/practiceScreen"), item);
        QCOMPARE(stack().depth(), 3);
        QCOMPARE(nav().previousRoute(), std::optional(below));

        qobject_cast<PracticeScreen *>(stack().top())->goBack();

        QCOMPARE(stack().depth(), depthAfter);
        QCOMPARE(stack().topRoute(), depthAfter == 1 ? rootRoute : below);
    }

    // Words are the pieces between single spaces that are not blank; p =
    // progress × speed, clamped; words 0…⌊p × n⌋ are lit. The reading time is
    // ⌈n / 4⌉ seconds.
    void wordsHighlightAndReadingTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("speed");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("lit");
        QTest::addColumn<int>("seconds");
        // The two spaces enclose an empty piece, which is dropped, so n is 3. With p = 0 only word
        // 0 is lit, and ⌈3 / 4⌉ gives 1 second.
        QTest::newRow("two spaces between words") << "a  b c" << 0.0 << 1.0 << 3 << 1 << 1;
        QTest::newRow("half at double speed") << "a  b c" << 0.5 << 2.0 << 3 << 3 << 1;
        QTest::newRow("empty") << "" << 0.5 << 1.0 << 0 << 0 << 0;
        QTest::newRow("blank") << "   \t " << 0.5 << 1.0 << 0 << 0 << 0;
        // ⌊2.5⌋ is 2, so words 0, 1 and 2 are lit, which makes 3. Five words need ⌈5 / 4⌉ = 2
        // seconds.
        QTest::newRow("p × n = 2.5") << "a b c d e" << 0.5 << 1.0 << 5 << 3 << 2;
        // Only a space separates words, so "a\nb" counts as one and n is 2.
        QTest::newRow("line break stays in a word") << "a\nb c" << 0.0 << 1.0 << 2 << 1 << 1;
        // p is clamped from 3 to 1. Words 0…2 would be three, but there are only two, so the count
        // stops at 2.
        QTest::newRow("beyond the end") << "a b" << 3.0 << 1.0 << 2 << 2 << 1;
        // p is clamped to 0, and word 0 is lit even then.
        QTest::newRow("before the start") << "a b" << -1.0 << 1.0 << 2 << 1 << 1;
        QTest::newRow("9 words") << "1 2 3 4 5 6 7 8 9" << 1.0 << 1.0 << 9 << 9 << 3;
        // 0.99 × 8 is 7.92, so words 0…7 are lit: the last word lights up before the end. Eight
        // words are exactly 2 seconds, while the ninth in the row above starts a third.
        QTest::newRow("8 words") << "1 2 3 4 5 6 7 8" << 0.99 << 1.0 << 8 << 8 << 2;
    }
    void wordsHighlightAndReadingTime()
    {
        QFETCH(QString, text);
        QFETCH(double, progress);
        QFETCH(double, speed);
        QFETCH(int, words);
        QFETCH(int, lit);
        QFETCH(int, seconds);

        const QStringList all = KaraokeText::words(text);
        QCOMPARE(all.size(), words);
        QCOMPARE(KaraokeText::highlightedCount(words, progress, speed), lit);
        QCOMPARE(ReadingModeScreen::readingTime(text), std::chrono::milliseconds(std::chrono::seconds(seconds)));

        KaraokeText karaoke;
        // Set by name, as QML does it. A name the class does not declare would only create a
        // dynamic property, and the comparisons below would fail.
        karaoke.setProperty("text", text);
        karaoke.setProperty("progress", progress);
        karaoke.setProperty("speed", speed);
        // Both parts are joined again with single spaces, so extra spaces are lost: "a  b c" with
        // one word lit gives "a" and "b c".
        QCOMPARE(karaoke.highlighted(), all.mid(0, lit).join(QLatin1Char(' ')));
        QCOMPARE(karaoke.rest(), all.mid(lit).join(QLatin1Char(' ')));
        QCOMPARE(karaoke.richText().isEmpty(), words == 0);
    }

    // The reading time starts after the first frame; only then "Completed".
    void lookCompletesOnlyAfterTheReadingTime()
    {
        LookScreen *screen = open(std::make_unique<LookScreen>(listed(7, QStringLiteral("a b c d e"))));
        // Five words at four a second take 1.25 seconds, rounded up to 2.
        QCOMPARE(screen->readingTime(), 2000ms);
        screen->setReadingTime(0ms);
        // Two turns of the event loop let a zero timer fire if one had been started too early;
        // without them the next check would prove nothing.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!screen->completed()); // no frame yet

        FrameScheduler::instance().frameDrawn();
        // Even a reading time of zero does not complete inside the frameDrawn call; it takes a
        // later turn of the event loop.
        QVERIFY(!screen->completed());
        QTRY_VERIFY(screen->completed());
        QCOMPARE(screen->progress(), 1.0);
    }

    // One real reading: four words take one second, lit as they go.
    void lookReadsAShortTextForReal()
    {
        LookScreen *screen = open(std::make_unique<LookScreen>(listed(8, QStringLiteral("one two three four"))));
        QCOMPARE(screen->readingTime(), 1000ms);
        QList<double> seen;
        connect(screen, &ReadingModeScreen::progressChanged, this, [&] { seen << screen->progress(); });

        FrameScheduler::instance().frameDrawn();
        QVERIFY(!screen->completed());
        // The reading itself takes one second; the long limit leaves room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(screen->completed(), 10000);
        QCOMPARE(screen->progress(), 1.0);
        // At least one value strictly between 0 and 1 shows that the progress moved in steps and
        // did not jump to the end. The sorted check allows equal neighbours but no step back.
        QVERIFY(std::any_of(seen.cbegin(), seen.cend(), [](double p) { return p > 0 && p < 1; }));
        QVERIFY(std::is_sorted(seen.cbegin(), seen.cend()));
    }

    // "Hide words" goes off, 1/4, 1/2, 3/4, all but first letters and no
    // further either way, hiding the words chosen for this item; it stays a
    // look over, read in the same time and done without a recall.
    void lookHidesWordsInSteps()
    {
        const QString text = QStringLiteral("In the beginning God created the heaven and the earth.");
        LookScreen *screen = open(std::make_unique<LookScreen>(listed(12, text)));
        const auto readingTime = screen->readingTime();
        QCOMPARE(screen->hideStep(), 0);
        QCOMPARE(screen->hideStepLabel(), QStringLiteral("Off"));
        QVERIFY(screen->hiddenWords().isEmpty());
        QVERIFY(!screen->canHideFewer());
        QSignalSpy changed(screen, &LookScreen::hideStepChanged);
        // At step 0 this does nothing, and it must not send the signal either.
        screen->hideFewer();
        QCOMPARE(changed.size(), 0);

        // Step 0 is "Off", so step n has the label at n - 1. A larger FadingCues::lastStep needs
        // more labels here, or at() goes past the end.
        const QStringList labels{"1/4", "1/2", "3/4", "All but first letters"};
        for (int step = 1; step <= FadingCues::lastStep; ++step) {
            QVERIFY(screen->canHideMore());
            screen->hideMore();
            QCOMPARE(screen->hideStep(), step);
            QCOMPARE(screen->hideStepLabel(), labels.at(step - 1));
            // The expected words are computed from the item id, the word list and the step alone,
            // so the same item hides the same words each time a step is reached.
            QCOMPARE(screen->hiddenWords(), FadingCues::hiddenWords(12, WordService::getBySpace(text), step));
            QVERIFY(screen->canHideFewer());
        }
        // The text has ten words, and the last step hides every one of them.
        QCOMPARE(screen->hiddenWords().size(), 10);
        QVERIFY(!screen->canHideMore());
        screen->hideMore();
        // One signal for each step up and none for the extra hideMore at the last step.
        QCOMPARE(changed.size(), FadingCues::lastStep);
        screen->hideFewer();
        QCOMPARE(screen->hideStep(), FadingCues::lastStep - 1);
        QCOMPARE(screen->readingTime(), readingTime);

        screen->setReadingTime(0ms);
        FrameScheduler::instance().frameDrawn();
        QTRY_VERIFY(screen->completed());
        QCOMPARE(screen->outcome(), QString());
    }

    // No frame is reported, so the reading never completes and _done only closes the screen. The
    // journal, the schedule and the server must all be as they were.
    void readLaterWritesNothing()
    {
        const ItemWithTags item = listed(9, QStringLiteral("a b c d e"));
        const Practice before = blockingWait(db().practicesDao().get(9));
        // Becomes null when the screen is deleted. The check below accepts a deleted screen or one
        // that is no longer mounted.
        QPointer<LookScreen> screen = open(std::make_unique<LookScreen>(item));
        QCOMPARE(stack().depth(), 2);

        screen->_done();

        QTRY_COMPARE(stack().depth(), 1);
        QVERIFY(!screen || !screen->mounted());
        QCOMPARE(count(QStringLiteral("practice_changes")), none);
        QCOMPARE(blockingWait(db().practicesDao().get(9)), before);
        QVERIFY(!serverGot("POST", "practice/Grade"));
    }

    // "Completed" runs the SuperMemo-2 step with the mode's grade, journals it,
    // hands the schedule to the server and leaves.
    void completedGradesAndLeaves_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("grade");
        QTest::addColumn<double>("ease");
        // SuperMemo-2 adds 0.1 - (5 - g) × (0.08 + (5 - g) × 0.02) to the ease. From 2.5, grade 1
        // takes off 0.54 and leaves 1.96; grade 2 takes off 0.32 and leaves 2.18.
        QTest::newRow("look over") << int(PracticeMode::lookOver) << 1 << 1.96;
        QTest::newRow("record") << int(PracticeMode::record) << 2 << 2.18;
    }
    void completedGradesAndLeaves()
    {
        QFETCH(int, mode);
        QFETCH(int, grade);
        QFETCH(double, ease);
        const ItemWithTags item = listed(10, QStringLiteral("a b"));
        // Held by the shared base class, so that one test body serves both modes.
        std::unique_ptr<ReadingModeScreen> made;
        if (PracticeMode(mode) == PracticeMode::lookOver)
            made = std::make_unique<LookScreen>(item);
        else
            made = std::make_unique<RecordScreen>(item);
        made->setReadingTime(0ms);
        QPointer<ReadingModeScreen> screen = open(std::move(made));
        FrameScheduler::instance().frameDrawn();
        QTRY_VERIFY(screen->completed());
        QCOMPARE(screen->outcome(), QString());

        screen->_done();

        QTRY_COMPARE(stack().depth(), 1);
        const QList<PracticeChange> rows = journal();
        QCOMPARE(rows.size(), 1);
        const PracticeChange &change = rows.first();
        // The time of the change is taken from the journal, since the test cannot know it
        // beforehand; the rest of the schedule is computed afresh. A grade below 3 starts over,
        // hence interval 1 and repetition 0.
        const Schedule expected = superMemo2(Schedule{}, grade, change.schedule().lastChange);
        QCOMPARE(expected.interval, 1);
        QCOMPARE(expected.repetition, 0);
        QVERIFY(qFuzzyCompare(expected.ease, ease));
        QCOMPARE(change.itemId(), 10);
        QCOMPARE(change.schedule(), expected);
        // The stored row and the service's own copy must both carry the journalled schedule.
        const Practice schedule = blockingWait(db().practicesDao().get(10));
        QCOMPARE(schedule, Practice(0, 10, expected));
        QCOMPARE(practice().getItem(10)->practice, schedule);
        QTRY_VERIFY(serverGot("POST", "practice/Grade"));
        // Study: no line on the screen, and no recall in the event.
        const auto sent = std::find_if(m_server.requests().cbegin(), m_server.requests().cend(),
                                       [](const auto &r) { return r.path == "practice/Grade"; });
        // The wait above has already found a matching request, so sent points to a real element
        // and not to the end.
        const QJsonObject event = QJsonDocument::fromJson(sent->body).object();
        QCOMPARE(event.value(QStringLiteral("grade")).toInt(), grade);
        QVERIFY(!event.contains(QStringLiteral("recall")));
        QVERIFY(!event.contains(QStringLiteral("detail")));
    }

    // The file lies in the data folder, named by the start time in milliseconds.
    void recordStartThenStop()
    {
        const ItemWithTags item = listed(11, QStringLiteral("Words"));
        RecordScreen *screen = open(std::make_unique<RecordScreen>(item));
        // The two clock readings enclose the start, so the number in the file name has to lie
        // between them.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        blockingWait(screen->_startRecording());
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        QVERIFY(screen->recording());
        const QString path = screen->path().value_or(QString());
        // The folder is escaped because a path may hold characters such as dots that mean
        // something in a pattern. The number may not start with 0.
        const auto match = QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(documentsDirectory())
                                              + QStringLiteral("/([1-9][0-9]*)\\.m4a$"))
                               .match(path);
        QVERIFY2(match.hasMatch(), qPrintable(path));
        QVERIFY(match.captured(1).toLongLong() >= before && match.captured(1).toLongLong() <= after);
        QCOMPARE(m_recorder->startedPaths, QStringList{path});
        QCOMPARE(recordingOf(11), std::nullopt); // stored on stop

        blockingWait(screen->_stopRecording());
        QVERIFY(!screen->recording());
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(recordingOf(11), std::optional(Recording(11, path)));
    }

    // Each recording gets its own file, but an item has one row in recordings, which the second
    // stop points to the newer file.
    void twoRecordingsKeepTheSecondPath()
    {
        RecordScreen *screen = open(std::make_unique<RecordScreen>(listed(12, QStringLiteral("Words"))));
        blockingWait(screen->_startRecording());
        blockingWait(screen->_stopRecording());
        const QString first = *screen->path();
        const qint64 firstMs = QFileInfo(first).baseName().toLongLong();
        // Names are made from milliseconds, so two starts within the same one would share a path.
        // Waiting until the clock has passed the first name keeps them apart.
        QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > firstMs); // a later start time
        blockingWait(screen->_startRecording());
        blockingWait(screen->_stopRecording());
        const QString second = *screen->path();

        QVERIFY(first != second);
        QCOMPARE(m_recorder->startedPaths, (QStringList{first, second}));
        QVERIFY(QFileInfo::exists(first) && QFileInfo::exists(second));
        QCOMPARE(recordingOf(12), std::optional(Recording(12, second)));
        QCOMPARE(count(QStringLiteral("recordings")), QStringList{QStringLiteral("1")});
    }

    // A start that does not happen changes nothing, and the button still works.
    void recordStartRefused_data()
    {
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QString>("startError");
        QTest::newRow("permission refused") << false << QString();
        QTest::newRow("no input device") << true << QStringLiteral("no input device");
    }
    void recordStartRefused()
    {
        QFETCH(bool, permitted);
        QFETCH(QString, startError);
        RecordScreen *screen = open(std::make_unique<RecordScreen>(listed(13, QStringLiteral("Words"))));
        QSignalSpy recordingChanged(screen, &RecordScreen::recordingChanged);
        m_recorder->permitted = permitted;
        m_recorder->startError = startError;

        // The toggle does not wait for the start to finish, so pending events are run before the
        // state is checked.
        screen->toggleRecording();
        QCoreApplication::processEvents();

        QVERIFY(!screen->recording());
        QCOMPARE(screen->path(), std::nullopt);
        // The signal must not fire at all; switching on and off again would leave the same state
        // but be counted here.
        QCOMPARE(recordingChanged.size(), 0);
        QVERIFY(m_recorder->startedPaths.isEmpty());
        QCOMPARE(count(QStringLiteral("recordings")), none);

        // With both obstacles gone, the same screen must start a recording, so the refused attempt
        // may not leave it blocked.
        m_recorder->permitted = true;
        m_recorder->startError.clear();
        screen->toggleRecording();
        QTRY_VERIFY(screen->recording());
    }

    void recorderFailureMidRecordingKeepsThePath()
    {
        RecordScreen *screen = open(std::make_unique<RecordScreen>(listed(14, QStringLiteral("Words"))));
        blockingWait(screen->_startRecording());
        const QString path = *screen->path();

        m_recorder->failWhileRecording();

        // Checked without waiting, as the screen must drop its recording state during the failure
        // itself. The path is written in the background and is polled for.
        QVERIFY(!screen->recording());
        QTRY_COMPARE(recordingOf(14), std::optional(Recording(14, path)));
        screen->toggleRecording(); // idle again: the button starts a new recording
        QTRY_VERIFY(screen->recording());
        blockingWait(screen->_stopRecording());
    }

    void closingWhileRecordingStoresThePath()
    {
        RecordScreen *screen = open(std::make_unique<RecordScreen>(listed(15, QStringLiteral("Words"))));
        blockingWait(screen->_startRecording());
        const QString path = *screen->path();

        // Leaves the screen without pressing stop, so closing it has to end the recording and
        // store the path.
        nav().back();

        QCOMPARE(stack().depth(), 1);
        QTRY_COMPARE(recordingOf(15), std::optional(Recording(15, path)));
        // Exactly one stop: closing must not stop the recorder a second time.
        QCOMPARE(m_recorder->stopCount, 1);
        QVERIFY(!m_recorder->isRecording());
    }

    // Only lower-case <a href="…">…</a> anchors become links; every other tag
    // is dropped; character references stay as written.
    void copyrightNotice_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("plain") << "Public Domain." << QStringList{"Public Domain."};
        // No text gives no runs at all, not one empty run.
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("one link")
            << "Text of the <a href=\"https://ebible.org/web/\">World English Bible</a>, used by permission."
            << QStringList{"Text of the ", "[World English Bible](https://ebible.org/web/)", ", used by permission."};
        QTest::newRow("other attributes")
            << "<a href=\"https://x.org/\" target=\"_blank\">x</a>" << QStringList{"[x](https://x.org/)"};
        QTest::newRow("two links")
            << "<a href=\"https://a.org/\">A</a> and <a href=\"https://b.org/\">B</a>"
            << QStringList{"[A](https://a.org/)", " and ", "[B](https://b.org/)"};
        // Text on both sides of a dropped tag joins into a single run, so the five tags leave one
        // string.
        QTest::newRow("tags removed") << "<p>Copyright &copy; <b>2001</b> by Crossway.<br/></p>"
                                      << QStringList{"Copyright &copy; 2001 by Crossway."};
        QTest::newRow("upper-case anchor") << "See <A HREF=\"https://x.org/\">the site</A>."
                                           << QStringList{"See the site."};
        // An anchor with another tag inside its text is not taken as a link. All its tags are
        // dropped, and "site" joins the text after it.
        QTest::newRow("tag inside the link text") << "<a href=\"https://x.org/\"><i>site</i></a> rest"
                                                  << QStringList{"site rest"};
        QTest::newRow("entity") << "Smith &amp; Sons &#169;" << QStringList{"Smith &amp; Sons &#169;"};
    }
    void copyrightNotice()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, runs);
        // Comparing the flattened strings checks the text, the link and the order of the runs in
        // one go.
        QCOMPARE(shown(ScriptureCopyright::parse(text)), runs);
    }

    void copyrightLinksGoToTheUrlOpener()
    {
        ScriptureCopyright notice;
        QVERIFY(notice.openLink(QStringLiteral("https://ebible.org/web/")));
        // A refused link returns false and never reaches the opener, so the list below holds just
        // the first address.
        QVERIFY(!notice.openLink(QStringLiteral("javascript:alert(1)")));
        QCOMPARE(m_opener->opened, QList<QUrl>{QUrl(QStringLiteral("https://ebible.org/web/"))});
    }
};

// Supplies main with an application object. The moc file follows because the Q_OBJECT class is
// defined in this source file and its generated code needs to see that definition.
QTEST_MAIN(PracticeScreensTest)
#include "practice.screens.test.moc"
