// The speak screen through its C++ class with a recogniser double: following
// a transcript word by word, supplying words, restarts, stop, closing, what a
// run reports, grading; and the passage vocabulary the real recogniser
// builds its search from.
#include "fake_speech_recognizer.h"
#include "log_capture.h"
#include "mode.fixture.h"

#include "helpers/frame.scheduler.h"
#include "platform/passage.vocabulary.h"
#include "screens/practice/practice.screen.h"
#include "screens/practice/speak.screen.h"

#include <QSignalSpy>
#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// Blocks until the query has run, so a test can compare rows straight after the call. The SELECT
// has no ORDER BY, so row order is not fixed; the callers expect at most one row.
QList<PracticeChange> journal()
{
    return blockingWait(db().run([](SqlConnection &connection) {
        return connection.select(QStringLiteral("SELECT * FROM practice_changes"), {}, PracticeChanges::read);
    }));
}

// A small pronouncing dictionary.
std::optional<QString> lookup(const QString &word)
{
    // Keys are lower case and matched exactly, so a caller has to lower-case a word before asking.
    // "ess" is listed so that "shepherdess" can be put together from two known words, and "hat"
    // with "hate" or "can" with "cane" show which stem an ending picks.
    static const QHash<QString, QString> dictionary{
        {"the", "DH AH"},       {"lord", "L AO R D"},     {"shepherd", "SH EH P ER D"}, {"ess", "EH S"},
        {"twenty", "T W EH N T IY"}, {"three", "TH R IY"}, {"one", "W AH N"},         {"a", "AH"},
        {"hundred", "HH AH N D R AH D"}, {"thirty", "TH ER D IY"}, {"may", "M EY"}, {"love", "L AH V"},
        {"baptize", "B AE P T AY Z"}, {"sit", "S IH T"}, {"cry", "K R AY"}, {"can", "K AE N"}, {"cane", "K EY N"},
        {"hat", "HH AE T"}, {"hate", "HH EY T"}, {"be", "B IY"}};
    const auto found = dictionary.find(word);
    return found == dictionary.end() ? std::nullopt : std::optional(*found);
}

} // namespace

// One fixture serves the whole class, while init() and cleanup() run around each test function and
// each row of its table. Tests either drive the recogniser double through a started screen, or
// open the screen unstarted and call its slots directly, so that no run or timer gets in between.
class SpeakScreenTest : public QObject
{
    Q_OBJECT

    ModeFixture m_fixture;
    // Not owned: the singleton registry holds the double, and init() puts a new one there before
    // each test, so the pointer must not be kept from one test to the next.
    FakeSpeechRecognizer *m_speech = nullptr;

    NavService &nav() { return NavService::g(); }
    Navigator &stack() { return ModeFixture::stack(); }

    // Opened above the root screen with short waits; started unless told not to.
    SpeakScreen *open(const ItemWithTags &item, bool start = true, std::chrono::milliseconds wordInterval = 4s)
    {
        // The waits are set while the screen is still held here, before it goes on the stack, so
        // that nothing started on opening can use the long defaults. Ownership then moves to the
        // fixture and only a plain pointer comes back.
        auto screen = std::make_unique<SpeakScreen>(item);
        screen->setWordInterval(wordInterval);
        screen->setRestartDelay(10ms);
        SpeakScreen *raw = ModeFixture::open(std::move(screen));
        // No window draws in these tests, so the first frame is announced by hand. Without it the
        // screen does not even initialise the recogniser, which is what the tests passing false
        // rely on.
        if (start)
            FrameScheduler::instance().frameDrawn();
        return raw;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.start()); }

    void init()
    {
        // A fresh double gives each test counters that start from zero, as checks such as
        // listenCount being 1 need. It has to be registered before the test body opens a screen.
        m_fixture.newRun();
        m_speech = static_cast<FakeSpeechRecognizer *>(
            &gi.registerSingleton<SpeechRecognizer>(std::make_unique<FakeSpeechRecognizer>()));
    }

    void cleanup() { m_fixture.closeScreens(); }
    void cleanupTestCase() { m_fixture.end(); }

    // Results of one run in order ("final:" marks a final result, which ends
    // the utterance) and the matched count after each.
    void matchedWords_data()
    {
        // The two lists run in parallel: counts[i] is the total after results[i], so both need the
        // same length in each row.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<QList<int>>("counts");
        const QString genesis = QStringLiteral("In the beginning God created");
        QTest::newRow("a growing transcript") << genesis
            << QStringList{"in the", "in the beginning", "in the beginning god created"} << QList<int>{2, 3, 5};
        // "shepard" becomes "shepherd" with two edits, an added h and an e for the a, which is
        // just near enough. Capitals and the trailing comma do not count against a word.
        QTest::newRow("within distance 2") << QStringLiteral("The Lord is my shepherd,")
            << QStringList{"the lord is my shepard"} << QList<int>{5};
        // "a" is three edits away from "the", so it is passed over and "beginning" cannot count
        // while "the" is still due. Once "the" is heard after it, the total goes from 1 to 2.
        QTest::newRow("'a' is not 'the'") << genesis << QStringList{"in a", "in a beginning", "in a the"}
            << QList<int>{1, 1, 2};
        QTest::newRow("a false start first") << genesis << QStringList{"well now in the"} << QList<int>{2};
        // "um" turns into "in" by replacing both letters, which is two edits. By the same measure
        // two-letter words match one another whatever their letters.
        QTest::newRow("short words match") << genesis << QStringList{"um"} << QList<int>{1};
        QTest::newRow("empty transcripts") << genesis << QStringList{"", "   "} << QList<int>{0, 0};
        // "the" is still due, so neither "beginning" nor "god" is taken and the total stays at 1.
        // A later word never pulls the count past one that was not heard.
        QTest::newRow("no skipping a word") << genesis << QStringList{"in beginning god"} << QList<int>{1};
        // Each "holy" said once counts once, however often it is reported.
        QTest::newRow("one holy, reported again") << QStringLiteral("Holy, holy, holy")
            << QStringList{"holy", "holy", "holy"} << QList<int>{1, 1, 1};
        QTest::newRow("holy, holy, holy said") << QStringLiteral("Holy, holy, holy")
            << QStringList{"holy", "holy holy", "holy holy holy"} << QList<int>{1, 2, 3};
        // The final result closes the first utterance, so the second "holy" is a new word spoken
        // and not the first one reported again. Compare the row with three plain results, where
        // the total stays at 1.
        QTest::newRow("a new utterance hears anew") << QStringLiteral("Holy, holy, holy")
            << QStringList{"final:holy", "holy"} << QList<int>{1, 2};
        // A revised, shorter transcript goes on from its own end.
        QTest::newRow("revised shorter") << QStringLiteral("The Lord is my shepherd")
            << QStringList{"the lord is my", "the lord", "the lord is my shepherd"} << QList<int>{4, 4, 5};
        // "me" is one edit from "my" and is taken for it, giving 4. The next result keeps those
        // four words and adds only "shepherd", giving 5.
        QTest::newRow("revised words") << QStringLiteral("The Lord is my shepherd")
            << QStringList{"the lord is", "the lord is me", "the lord is me shepherd"} << QList<int>{3, 4, 5};
        // A revision that moves the words matched so far is matched anew
        // from where it differs.
        QTest::newRow("revised from the start") << genesis
            << QStringList{"and in the beginning", "in the beginning god created"} << QList<int>{3, 5};
        // The dash counts as one word of the text. A two-letter word such as "oh" lies within two
        // edits of it, while "hallelujah" is far too long, so the totals are 0 and then 1.
        QTest::newRow("punctuation only") << QStringLiteral("—") << QStringList{"hallelujah", "oh"} << QList<int>{0, 1};
    }
    void matchedWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, results);
        QFETCH(QList<int>, counts);
        // Left unstarted, so the results below go straight into the slot and no recogniser run
        // adds its own.
        SpeakScreen *screen = open(ModeFixture::itemOf(1, text), false);
        for (int i = 0; i < results.size(); ++i) {
            const bool final = results[i].startsWith(QStringLiteral("final:"));
            // Drops the six characters of "final:", leaving the transcript as the recogniser would
            // give it.
            const QString transcript = final ? results[i].mid(6) : results[i];
            // The calculation is asked first and the result applied after it, and both must give
            // the same total. That holds only if calculating leaves the matching state untouched;
            // otherwise the words would be counted twice.
            QCOMPARE(screen->_calculateMatchedWords(transcript), counts[i]);
            screen->_onResult(SpeechResult{{transcript}, final});
            QCOMPARE(screen->matchedWordCount(), counts[i]);
            QCOMPARE(screen->recognizedText(), transcript);
            QCOMPARE(screen->isInterim(), !final);
        }
        // The run is complete exactly when the last total reaches all the words: 5 of 5 completes
        // it, while the 1 of 5 from "um" does not.
        QCOMPARE(screen->completed(), counts.last() == screen->totalWords());
    }

    void opensListeningAfterTheFirstFrame()
    {
        // Capturing has to begin before the screen opens, or the messages of its start would be
        // missed.
        LogCapture log;
        SpeakScreen *screen = open(ModeFixture::itemOf(1, QStringLiteral("In the beginning")), false);
        QTest::qWait(50);
        QCOMPARE(m_speech->initializeCount, 0); // nothing before the first frame
        FrameScheduler::instance().frameDrawn();
        QVERIFY(log.has(QStringLiteral("initState: waiting 500ms before starting listening")));
        QTRY_COMPARE(m_speech->listenCount, 1);
        QVERIFY(screen->isListening());
        // The recogniser is handed the passage as written, capitals included, together with the
        // index of the word due next. That index is 0 here and moves on when a later run starts.
        QCOMPARE(m_speech->expectedWords, (QStringList{"In", "the", "beginning"}));
        QCOMPARE(m_speech->expectedNext, 0);
        QVERIFY(m_speech->lastOptions.partialResults);
        QCOMPARE(m_speech->lastOptions.pauseFor, 30s);
        QCOMPARE(m_speech->lastOptions.listenFor, 600s);
        QCOMPARE(screen->recognizedText(), QString());
        QVERIFY(!screen->isInterim()); // the line reads: Recognized: "" (final)
    }

    // Speech completes the text: listening stops, the timer stops, grade 5.
    void speechCompletesAndGradesFive()
    {
        const ItemWithTags item = ModeFixture::listed(7, QStringLiteral("The Lord is my shepherd"));
        // A guarded pointer, because the screen is released some time after _done() and a plain
        // one would then dangle.
        QPointer<SpeakScreen> screen = open(item);
        QTRY_VERIFY(screen->isListening());
        m_speech->result(QStringLiteral("the lord"));
        QCOMPARE(screen->matchedWordCount(), 2);
        // The screen shows the words of the text, with their capitals, and not the lower-case
        // transcript.
        QCOMPARE(screen->matchedText(), QStringLiteral("The Lord"));
        QCOMPARE(screen->remainingText(), QStringLiteral("is my shepherd"));
        m_speech->result(QStringLiteral("the lord is my shepherd"));
        QVERIFY(screen->completed());
        // Completing counts as a request to stop, so the end of this run does not start another.
        // The single stop call shows that the recogniser is not stopped again for the same run.
        QVERIFY(screen->stopRequested());
        QVERIFY(!screen->isListening());
        QCOMPARE(m_speech->stopCount, 1);
        QCOMPARE(screen->remainingText(), QString());

        screen->_done();
        // Leaving the stack takes a turn of the event loop, hence the retry. Depth 1 means that
        // only the root screen is left.
        QTRY_COMPARE(stack().depth(), 1);
        const QList<PracticeChange> rows = journal();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().schedule().grade, 5);
    }

    // With no recogniser, or one that hears nothing, the timer supplies the
    // words one by one and the practice completes.
    void silenceSuppliesEveryWord_data()
    {
        QTest::addColumn<bool>("available");
        QTest::newRow("recognition unavailable") << false;
        QTest::newRow("nothing heard") << true;
    }
    void silenceSuppliesEveryWord()
    {
        QFETCH(bool, available);
        // Has to be set before the screen opens, since the screen turns to the recogniser once the
        // first frame is drawn.
        m_speech->available = available;
        LogCapture log;
        const ItemWithTags item = ModeFixture::listed(8, QStringLiteral("Jesus wept."));
        SpeakScreen *screen = open(item, true, 100ms);
        QSignalSpy progress(screen, &SpeakScreen::progressChanged);
        QTRY_VERIFY_WITH_TIMEOUT(screen->completed(), 5000);
        // "Jesus wept." has two words, so the timer fires twice and progress is announced once for
        // each supplied word.
        QCOMPARE(progress.size(), 2);
        QCOMPARE(log.messages().count(QStringLiteral("answering for you")), 2);
        // A recogniser that is not available is never asked to listen. One that merely hears
        // nothing gets a single run, which the screen does not restart while it lasts.
        QCOMPARE(m_speech->listenCount, available ? 1 : 0);
        QVERIFY(!screen->isListening());
        screen->_done();
        QTRY_COMPARE(stack().depth(), 1);
        QCOMPARE(journal().size(), 1);
        // The grade stays 5 although no word was spoken. How much came from memory is reported
        // apart from the grade, as outcome() checks.
        QCOMPARE(journal().first().schedule().grade, 5);
    }

    // The real four seconds, once.
    void aWordIsSuppliedAfterFourSeconds()
    {
        // Opened with the default interval. The word must be missing 3.5 s after listening was
        // seen and present within the next 1.5 s, so it has to arrive between about 3.5 and 5 s.
        SpeakScreen *screen = open(ModeFixture::itemOf(1, QStringLiteral("a b")));
        QTRY_VERIFY(screen->isListening());
        QTest::qWait(3500);
        QCOMPARE(screen->matchedWordCount(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(screen->matchedWordCount(), 1, 1500);
    }

    // A final result restarts at once; "notListening" restarts after the
    // delay. Each run expects the reciter to go on where the text stands.
    void runsRestartUntilStopped()
    {
        LogCapture log;
        SpeakScreen *screen = open(ModeFixture::itemOf(1, QStringLiteral("In the beginning God created")));
        QTRY_COMPARE(m_speech->listenCount, 1);
        // Two words are matched and the result is final, so the next run is told to expect index
        // 2, "beginning". The index counts in the whole text and not in what is left of it.
        m_speech->result(QStringLiteral("in the"), true);
        QVERIFY(log.has(QStringLiteral("onResult: setting _isListening = false")));
        QTRY_COMPARE(m_speech->listenCount, 2);
        QCOMPARE(m_speech->expectedNext, 2);
        m_speech->status(QString::fromLatin1(SpeechRecognizer::notListening));
        QVERIFY(log.has(QStringLiteral("notListening detected")));
        // The message carries the words matched and the words in all, here 2 of 5.
        QVERIFY(log.has(QStringLiteral("2 5")));
        QTRY_COMPARE(m_speech->listenCount, 3);
        QVERIFY(log.has(QStringLiteral("restarting")));
        QVERIFY(screen->isListening());

        screen->_stopListening();
        QVERIFY(!screen->isListening());
        // Only the explicit stop reaches the recogniser; the two restarts before it made no stop
        // call, because those runs had ended by themselves.
        QCOMPARE(m_speech->stopCount, 1);
        // The double ends its run after the stop, which would otherwise bring a restart. Waiting
        // 100 ms leaves ten times the 10 ms restart delay for a wrong one to show.
        m_speech->endRun(QString());
        QTest::qWait(100);
        QCOMPARE(m_speech->listenCount, 3); // no restart after "Stop Speaking"
        QVERIFY(!screen->isListening());

        // "Start Speaking" listens again.
        screen->startSpeaking();
        QTRY_COMPARE(m_speech->listenCount, 4);
        QVERIFY(screen->isListening());
    }

    // A word lost in a false start holds up only itself: once it is
    // supplied, the words heard after it count, those said before a pause
    // (a final result, and a new run) too.
    void wordsAfterASuppliedOneCount_data()
    {
        QTest::addColumn<QStringList>("results");
        // "The" is missing, and no word heard is within two edits of it, so nothing counts at
        // first. When the timer supplies "The", the four kept words follow at once and the total
        // goes from 0 to 5.
        QTest::newRow("one utterance") << QStringList{"final:well now lord is my shepherd"};
        QTest::newRow("the rest after a pause") << QStringList{"final:well now lord is", "my shepherd"};
        QTest::newRow("two pauses") << QStringList{"final:well now lord", "final:is my", "shepherd"};
    }
    void wordsAfterASuppliedOneCount()
    {
        QFETCH(QStringList, results);
        LogCapture log;
        SpeakScreen *screen = open(ModeFixture::itemOf(1, QStringLiteral("The Lord is my shepherd")), true, 300ms);
        QTRY_VERIFY(screen->isListening());
        // The results go in without turning the event loop, so the 300 ms timer cannot fire
        // between them and the total is still 0 after the last one.
        for (const QString &result : results) {
            if (result.startsWith(QStringLiteral("final:")))
                m_speech->endRun(result.mid(6));
            else
                m_speech->result(result);
        }
        QCOMPARE(screen->matchedWordCount(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(screen->completed(), 3000);
        // One supplied word is enough. A second would mean that words heard before the first one
        // was supplied had been lost.
        QCOMPARE(log.messages().count(QStringLiteral("answering for you")), 1);
    }

    // Words already counted are not counted again after a supplied word.
    void aSuppliedWordCreditsNothingTwice()
    {
        LogCapture log;
        SpeakScreen *screen = open(ModeFixture::itemOf(1, QStringLiteral("The Lord is my shepherd I shall")), true, 400ms);
        QTRY_VERIFY(screen->isListening());
        // Four words are matched and the timer supplies the fifth, "shepherd". The word due is
        // then "I", and "my" is two edits from it, so going over the old transcript again from its
        // start would wrongly give 6.
        m_speech->endRun(QStringLiteral("the lord is my"));
        QCOMPARE(screen->matchedWordCount(), 4);
        QTRY_COMPARE_WITH_TIMEOUT(log.messages().count(QStringLiteral("answering for you")), 1, 3000);
        QCOMPARE(screen->matchedWordCount(), 5); // "my" is not taken for "I"
    }

    void stopKeepsTheTimerSupplying()
    {
        SpeakScreen *screen = open(ModeFixture::itemOf(1, QStringLiteral("one two three")), true, 100ms);
        QTRY_VERIFY(screen->isListening());
        screen->_stopListening();
        // The end of the stopped run must not bring a new one, while the word timer still supplies
        // all three words. The final listenCount of 1 covers both the stop and the time after
        // completion.
        m_speech->status(QString::fromLatin1(SpeechRecognizer::notListening));
        QTRY_VERIFY_WITH_TIMEOUT(screen->completed(), 5000);
        QCOMPARE(m_speech->listenCount, 1);
    }

    // Stop pressed during the restart delay: no new run.
    void stopDuringTheRestartDelay()
    {
        SpeakScreen *screen = open(ModeFixture::itemOf(1, QStringLiteral("one two three")));
        QTRY_COMPARE(m_speech->listenCount, 1);
        // Raised from 10 ms so that the stop surely falls inside the delay. The wait of 400 ms is
        // twice as long, enough for a pending restart to show itself.
        screen->setRestartDelay(200ms);
        m_speech->status(QString::fromLatin1(SpeechRecognizer::notListening));
        screen->_stopListening();
        QTest::qWait(400);
        QCOMPARE(m_speech->listenCount, 1);
    }

    // After closing, results, statuses and timers change nothing.
    void closingDuringARunChangesNothing()
    {
        // The 50 ms interval would supply several words during the 200 ms wait below if the timer
        // outlived the closing.
        QPointer<SpeakScreen> screen = open(ModeFixture::itemOf(1, QStringLiteral("one two three")), true, 50ms);
        QTRY_VERIFY(screen->isListening());
        screen->_done(); // "Speak Later"
        QTRY_COMPARE(stack().depth(), 1);
        QCOMPARE(m_speech->stopCount, 1); // the microphone is released
        // The double belongs to the registry and outlives the screen, so it can still report after
        // the closing, just as a real recogniser may be late.
        m_speech->result(QStringLiteral("one two"), true);
        m_speech->status(QString::fromLatin1(SpeechRecognizer::notListening));
        m_speech->error(QStringLiteral("gone"));
        QTest::qWait(200);
        if (screen) { // closed, maybe not yet released
            QCOMPARE(screen->matchedWordCount(), 0);
            QCOMPARE(screen->recognizedText(), QString());
        }
        QCOMPARE(m_speech->listenCount, 1);
        // A run left before its end is not graded, so no row is written.
        QCOMPARE(journal().size(), 0);
    }

    void textWithoutWordsCompletes()
    {
        SpeakScreen *screen = open(ModeFixture::itemOf(1, QStringLiteral("   ")), true, 50ms);
        QCOMPARE(screen->totalWords(), 0);
        // With no word to wait for, the practice still has to finish, or it could never be left as
        // completed. A late final result then finds nothing to match and the total stays 0.
        QTRY_VERIFY_WITH_TIMEOUT(screen->completed(), 3000);
        m_speech->result(QStringLiteral("anything"), true);
        QCOMPARE(screen->matchedWordCount(), 0);
    }

    // What a finished run reports, on the screen and in the grade event:
    // words the timer supplied, those followed while the hint showed and
    // the one that was next when it was shown are not from memory; a dash
    // is no word. Steps: a transcript heard, "timeout" or "hint" (toggled).
    void outcome_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("fromMemory");
        QTest::addColumn<QString>("line");

        const QString genesis = QStringLiteral("In the beginning God created");
        QTest::newRow("perfect run") << genesis << QStringList{"in the beginning god created"} << 5 << 5
                                     << "5 of 5 words from memory";
        // The timer supplies "In" and the other four words are heard, so 4 of 5 come from memory.
        QTest::newRow("a word from the timer") << genesis << QStringList{"timeout", "the beginning god created"} << 5
                                               << 4 << "4 of 5 words from memory";
        QTest::newRow("the hint throughout") << genesis << QStringList{"hint", "in the beginning god created"} << 5
                                             << 0 << "0 of 5 words from memory";
        // "beginning" is due when the hint appears, so it is lost even though the hint is hidden
        // again before it is said. The other four words count.
        QTest::newRow("the hint shown, then hidden")
            << genesis << QStringList{"in the", "hint", "hint", "in the beginning god created"} << 5 << 4
            << "4 of 5 words from memory";
        // "In" is due when the hint appears and the timer supplies it. "the" then becomes the next
        // word with the hint still showing, so it is lost too, and 3 of 5 remain.
        QTest::newRow("the timer under the hint")
            << genesis << QStringList{"hint", "timeout", "hint", "the beginning god created"} << 5 << 3
            << "3 of 5 words from memory";
        // After the first "amen" the dash is due and the timer supplies it. It is not among the
        // words, so this costs nothing and the result is 2 of 2.
        QTest::newRow("a dash is no word") << QStringLiteral("Amen \u2014 amen")
                                           << QStringList{"amen", "timeout", "amen amen"} << 2 << 2
                                           << "2 of 2 words from memory";
    }
    void outcome()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, steps);
        QFETCH(int, words);
        QFETCH(int, fromMemory);
        QFETCH(QString, line);
        // With an interval of one hour the screen's own timer stays out of the way, and a word is
        // supplied only where a step says "timeout".
        SpeakScreen *screen = open(ModeFixture::listed(12, text), false, 1h);
        for (const QString &step : steps) {
            // Checked before each step, so the line has to stay empty for as long as the run is
            // unfinished.
            QCOMPARE(screen->outcome(), QString());
            if (step == QStringLiteral("hint"))
                screen->toggleHint();
            else if (step == QStringLiteral("timeout"))
                screen->_onWordTimeout();
            else
                screen->_onResult(SpeechResult{{step}, false});
        }
        QVERIFY(screen->completed());
        QCOMPARE(screen->outcome(), line);

        screen->_done();
        QTRY_COMPARE(m_fixture.gradesSent().size(), 1);
        const QJsonObject event = m_fixture.gradesSent().first();
        QCOMPARE(event.value(QStringLiteral("grade")).toInt(), 5);
        // The recall is the share of words from memory, for example 4 of 5 gives 0.8, while the
        // grade is 5 in every row.
        QCOMPARE(event.value(QStringLiteral("recall")).toDouble(), double(fromMemory) / words);
        RecallDetail detail;
        detail.words = words;
        detail.fromMemory = fromMemory;
        QCOMPARE(RecallDetail::fromJson(event.value(QStringLiteral("detail"))), detail);
    }

    void hintToggles()
    {
        SpeakScreen *screen = open(ModeFixture::itemOf(1, QStringLiteral("a b")), false);
        QVERIFY(!screen->showHint());
        screen->toggleHint();
        QVERIFY(screen->showHint());
        screen->toggleHint();
        QVERIFY(!screen->showHint());
    }

    void choosingSpeakOpensTheSpeakScreen()
    {
        const ItemWithTags item = ModeFixture::itemOf(1, QStringLiteral("Words"));
        // Goes through the route and the mode choice as a user would. The top of the stack is read
        // straight after each move, so the navigation has to take effect at once.
        nav().to(QStringLiteral("/practiceScreen"), QVariant::fromValue(item));
        auto *choice = qobject_cast<PracticeScreen *>(stack().top());
        QVERIFY(choice);
        choice->_onModeSelected(int(PracticeMode::speak));
        auto *opened = qobject_cast<SpeakScreen *>(stack().top());
        QVERIFY(opened);
        QCOMPARE(opened->itemWithTags(), item);
    }

    void numbersInWords_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("words");
        // An empty result means that the text cannot be read as a number. "0" still gives a word,
        // while an empty group inside a larger number is left out: 1000001 has no thousands and
        // becomes "one million one".
        QTest::newRow("3") << "3" << "three";
        QTest::newRow("23") << "23" << "twenty three";
        QTest::newRow("0") << "0" << "zero";
        QTest::newRow("119") << "119" << "one hundred nineteen";
        QTest::newRow("40000") << "40000" << "forty thousand";
        QTest::newRow("1000001") << "1000001" << "one million one";
        QTest::newRow("not digits") << "3a" << "";
        QTest::newRow("too long") << "1234567890" << "";
    }
    void numbersInWords()
    {
        QFETCH(QString, digits);
        QFETCH(QString, words);
        QCOMPARE(passage::numberInWords(digits), words);
    }

    // Passage words become dictionary words spelt as written, numerals and
    // unknown words included; what cannot be said is left out.
    void passageEntries()
    {
        // An entry's index is its place in the passage as given. The dash at 4 and the unknown
        // "xyzzy" at 5 make no entry, so the indexes jump from 3 to 6, and the repeated "the"
        // keeps an entry of its own.
        const QList<passage::Entry> entries = passage::entries(
            {"The", "LORD", "23,", "shepherdess", "—", "xyzzy", "the", "mayest"}, lookup);
        QStringList words, phones;
        QList<int> indexes;
        for (const passage::Entry &entry : entries) {
            words << entry.word;
            phones << entry.phones;
            indexes << entry.index;
        }
        QCOMPARE(words, (QStringList{"the", "lord", "23", "shepherdess", "the", "mayest"}));
        QCOMPARE(indexes, (QList<int>{0, 1, 2, 3, 6, 7}));
        // The numeral keeps its written form "23" as the word but takes its sounds from "twenty
        // three". "shepherdess" joins the sounds of "shepherd" and "ess", and "mayest" is "may"
        // with an ending.
        QCOMPARE(phones[2], QStringLiteral("T W EH N T IY TH R IY"));
        QCOMPARE(phones[3], QStringLiteral("SH EH P ER D EH S"));
        QCOMPARE(phones[5], QStringLiteral("M EY AH S T"));
    }

    // Old verb endings and "-ing" on a dictionary word; empty: none found.
    void inflectedWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("phones");
        QTest::newRow("-est") << "mayest" << "M EY AH S T";
        QTest::newRow("-eth for a silent e") << "loveth" << "L AH V IH TH";
        QTest::newRow("-ing for a silent e") << "baptizing" << "B AE P T AY Z IH NG";
        // Taking off "-eth" leaves "hat", which is a word itself, yet "hate" is tried first and
        // gives EY instead of AE.
        QTest::newRow("silent e before the stem as written") << "hateth" << "HH EY T IH TH";
        QTest::newRow("a doubled consonant") << "sitteth" << "S IH T IH TH";
        QTest::newRow("y as i") << "crieth" << "K R AY IH TH";
        // The opposite of "hateth": "cane" is in the dictionary too, but this ending has no e to
        // share with a stem, so "can" is used as it stands.
        QTest::newRow("-st takes no silent e") << "canst" << "K AE N S T";
        // "be" is in the dictionary and would fit as a silent-e stem, but what remains before
        // "-eth" is the single letter b, which is too short to be taken for a stem.
        QTest::newRow("a one-letter stem") << "beth" << "";
        QTest::newRow("no stem") << "xyzzying" << "";
        QTest::newRow("no ending") << "shepherdess" << "";
    }
    void inflectedWords()
    {
        QFETCH(QString, word);
        QFETCH(QString, phones);
        // No result and an empty string are folded together here, so that the table can write ""
        // for a word without a known stem.
        QCOMPARE(passage::inflectedPhones(word, lookup).value_or(QString()), phones);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here as well, after the class.
QTEST_MAIN(SpeakScreenTest)
#include "speak.screen.test.moc"
