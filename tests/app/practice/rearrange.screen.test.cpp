// The rearrange mode through its screen class: the shuffle, placing by tap
// and by drop, corrections, duplicate words, the hint, the instruction
// dialog across openings, what a run reports, grading, and texts without
// words.
#include "mode.fixture.h"

#include "helpers/frame.scheduler.h"
#include "screens/practice/practice.screen.h"
#include "screens/practice/rearrange.instructions.h"
#include "screens/practice/rearrange.screen.h"
#include "storage/storage.service.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// Works on a copy and compares with case, so "The" and "the" stay different words. Used where two
// lists must hold the same words, repeats included, in whatever order.
QStringList sorted(QStringList words)
{
    words.sort();
    return words;
}

// The first tile showing `word`, or -1.
int rowOf(RearrangeScreen &screen, const QString &word)
{
    // Matches the whole word with its case and punctuation: "earth" does not find a tile reading
    // "earth.". With repeated words the lowest row is returned.
    return int(screen.shuffledWords().indexOf(word));
}

// The state every move must keep.
void checkInvariants(RearrangeScreen &screen)
{
    // The index of the next word is also the number of words placed. The arranged words must be
    // exactly that many from the start of the text, and the tiles must hold the rest: for "a b a"
    // with one placed, the tiles are "a" and "b" in some order.
    const int placed = screen.currentWordIndex();
    QCOMPARE(screen.arrangedWords(), screen.words().mid(0, placed));
    QCOMPARE(sorted(screen.shuffledWords()), sorted(screen.words().mid(placed)));
    // A text without words is never completed: nothing can be placed.
    QCOMPARE(screen.completed(), placed == screen.words().size() && placed > 0);
    QCOMPARE(screen.arrangedText(), screen.arrangedWords().join(QLatin1Char(' ')));
    RearrangeTilesModel &tiles = *screen.tiles();
    QCOMPARE(tiles.rowCount(), screen.shuffledWords().size());
    for (int row = 0; row < tiles.rowCount(); ++row) {
        // Correctness goes by the word's text, not by its original position, so each copy of a
        // repeated word counts. value() gives an empty string past the end instead of failing once
        // all words are placed.
        const bool correct = screen.words().value(placed) == tiles.wordAt(row);
        QCOMPARE(tiles.data(tiles.index(row), RearrangeTilesModel::CorrectRole).toBool(), correct);
        // The hint never decides what is correct; it only makes the correct tiles visible.
        QCOMPARE(tiles.data(tiles.index(row), RearrangeTilesModel::HighlightedRole).toBool(),
                 correct && screen.showHint());
    }
}

} // namespace

class RearrangeScreenTest : public QObject
{
    Q_OBJECT

    ModeFixture m_fixture;

    Navigator &stack() { return ModeFixture::stack(); }
    // The screen is handed over with its unique_ptr, so the returned pointer does not own it and
    // must not be used once the screen has left the stack.
    RearrangeScreen *open(qint64 id, const QString &text)
    {
        return ModeFixture::open(std::make_unique<RearrangeScreen>(ModeFixture::listed(id, text)));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void init()
    {
        // The instruction flag is kept in storage, so it is removed for each case. Otherwise the
        // case that presses "OK" would decide whether later ones see the dialog.
        m_fixture.newRun();
        StorageService::box().remove(RearrangeInstructions::seenKey);
    }
    void cleanup() { m_fixture.closeScreens(); }
    void cleanupTestCase() { m_fixture.end(); }

    void theModeChoiceOpensIt()
    {
        // Goes the way of a user: the practice screen is opened by its route, then the mode is
        // chosen on it. The mode is passed as an int, and the new screen must end up on top of the
        // stack.
        NavService::g().to(QStringLiteral("/practiceScreen"), QVariant::fromValue(ModeFixture::listed(1, "a b")));
        qobject_cast<PracticeScreen *>(stack().top())->_onModeSelected(int(PracticeMode::rearrange));
        auto *screen = qobject_cast<RearrangeScreen *>(stack().top());
        QVERIFY(screen);
        QCOMPARE(screen->words(), (QStringList{"a", "b"}));
        QCOMPARE(screen->mode(), PracticeMode::rearrange);
    }

    // Every opening shuffles the words afresh: a permutation, in another order.
    void opensWithTheWordsShuffled()
    {
        const QString text = QStringLiteral("In the beginning God created the heaven and the earth.");
        const QStringList words = text.split(QLatin1Char(' '));
        // The set keeps distinct orders. These ten words, with "the" three times, have 10!/3! =
        // 604800 of them, so twenty equal shuffles in a row are practically impossible, while
        // asking for twenty different ones could fail by chance.
        QSet<QStringList> orders;
        for (int opening = 0; opening < 20; ++opening) {
            // Built directly, without the navigator, and destroyed at the end of each pass, so
            // every round really is a new opening.
            RearrangeScreen screen(ModeFixture::itemOf(2, text));
            QCOMPARE(screen.words(), words);
            QCOMPARE(sorted(screen.shuffledWords()), sorted(words));
            QVERIFY(screen.arrangedWords().isEmpty());
            QCOMPARE(screen.currentWordIndex(), 0);
            orders.insert(screen.shuffledWords());
        }
        QVERIFY2(orders.size() > 1, "the same order on every opening");
    }

    // Steps "tap:WORD" and "drop:WORD" act on the first tile with that word.
    // Before the last step the hint is showing: a placement hides it and
    // starts the timer again; a wrong move leaves both as they are, and
    // counts as a correction.
    void placing_data()
    {
        // The steps run in turn on one screen; "arranged" and "corrections" are what must hold
        // after the last of them.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("arranged");
        QTest::addColumn<int>("corrections");

        const QString genesis = QStringLiteral("In the beginning");
        QTest::newRow("tap the next word") << genesis << QStringList{"tap:In"} << QStringList{"In"} << 0;
        QTest::newRow("tap another word") << genesis << QStringList{"tap:beginning"} << QStringList{} << 1;
        QTest::newRow("drop the next word") << genesis << QStringList{"drop:In"} << QStringList{"In"} << 0;
        QTest::newRow("drop another word") << genesis << QStringList{"drop:the"} << QStringList{} << 1;
        QTest::newRow("taps and drops to the end")
            << genesis << QStringList{"drop:In", "tap:the", "drop:beginning"} << QStringList{"In", "the", "beginning"} << 0;
        // The first word is "The", so the tile "the" is wrong although it differs only in case.
        QTest::newRow("case counts") << "The cat and the dog" << QStringList{"tap:the"} << QStringList{} << 1;
        // Three words are placed, then "dog" is dropped where the lower-case "the" is due. It is
        // refused and counted, which leaves three arranged words and one correction.
        QTest::newRow("the other case") << "The cat and the dog" << QStringList{"tap:The", "drop:cat", "tap:and", "drop:dog"}
                                        << QStringList{"The", "cat", "and"} << 1;
        // The text begins with "earth.", and the tile without the full stop is a different word.
        QTest::newRow("punctuation counts") << "earth. and earth" << QStringList{"drop:earth"} << QStringList{} << 1;
        QTest::newRow("with its punctuation") << "earth. and earth" << QStringList{"tap:earth."} << QStringList{"earth."}
                                              << 0;
        QTest::newRow("duplicates") << "holy holy holy" << QStringList{"tap:holy", "drop:holy", "tap:holy"}
                                    << QStringList{"holy", "holy", "holy"} << 0;
        // Both wrong moves are counted, and neither stops the right one from being accepted
        // afterwards: one word arranged, two corrections.
        QTest::newRow("wrong twice, then right") << genesis << QStringList{"drop:the", "tap:beginning", "tap:In"}
                                                 << QStringList{"In"} << 2;
    }
    void placing()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, arranged);
        QFETCH(int, corrections);
        RearrangeScreen *screen = open(3, text);
        // Watches the model while tiles are removed, and reports rows or signals that do not agree
        // as failures of this case.
        QAbstractItemModelTester tester(screen->tiles(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        for (int i = 0; i < steps.size(); ++i) {
            const bool last = i == steps.size() - 1;
            if (last) {
                // One millisecond brings the hint up at once. The hour set afterwards keeps the
                // timer that a placement restarts from firing before the checks below have looked
                // at it.
                screen->setHintDelay(1ms);
                QTRY_VERIFY(screen->showHint());
                screen->setHintDelay(1h);
            }
            const int placedBefore = screen->currentWordIndex();
            const QString action = steps.at(i).section(QLatin1Char(':'), 0, 0);
            const int row = rowOf(*screen, steps.at(i).section(QLatin1Char(':'), 1));
            // A row of -1 would be ignored by the screen, so a step naming a word with no tile
            // left is caught here as a mistake in the table.
            QVERIFY2(row >= 0, qPrintable(steps.at(i)));
            if (action == QStringLiteral("tap"))
                screen->tapTile(row);
            else
                screen->dropTile(row);
            checkInvariants(*screen);
            if (last) {
                // Whether the move was a placement is read from the index and not from the table.
                // After a placement the hint is off and the timer runs, unless that was the last
                // word; after a wrong move the hint stays and no timer is needed, as it has
                // already fired.
                const bool placed = screen->currentWordIndex() > placedBefore;
                QCOMPARE(screen->showHint(), !placed);
                QCOMPARE(screen->hintTimerActive(), placed && !screen->completed());
            }
        }
        QCOMPARE(screen->arrangedWords(), arranged);
        QCOMPARE(screen->completed(), arranged.size() == screen->words().size());
        QCOMPARE(screen->corrections(), corrections);
        // No tile there: nothing offered, nothing to correct.
        screen->tapTile(-1);
        // The size is one past the last row, so together with -1 above both edges are covered. The
        // count of corrections must not move.
        screen->dropTile(int(screen->shuffledWords().size()));
        QCOMPARE(screen->corrections(), corrections);
    }

    // What a finished run reports, on the screen and in the grade event:
    // recall = max(0, 1 − corrections / words).
    void outcome_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("corrections");
        QTest::addColumn<double>("recall");
        QTest::addColumn<QString>("line");

        const QString genesis = QStringLiteral("In the beginning God");
        // Four words and no wrong move: recall is 1 − 0 / 4 = 1.
        QTest::newRow("without corrections") << genesis << QStringList{"tap:In", "drop:the", "tap:beginning", "tap:God"}
                                             << 0 << 1.0 << "Placed without corrections";
        // "God" is tapped once too early, so recall is 1 − 1 / 4 = 0.75. The line uses the
        // singular for one correction.
        QTest::newRow("one correction") << genesis << QStringList{"tap:In", "tap:God", "tap:the", "tap:beginning", "drop:God"}
                                        << 1 << 0.75 << "Placed with 1 correction";
        // "God" and "the" come before "In", and "God" again before "beginning": three wrong moves,
        // so recall is 1 − 3 / 4 = 0.25.
        QTest::newRow("three corrections")
            << genesis << QStringList{"drop:God", "tap:the", "tap:In", "tap:the", "drop:God", "drop:beginning", "tap:God"}
            << 3 << 0.25 << "Placed with 3 corrections";
        // Three wrong moves on two words would give 1 − 3 / 2 = −0.5, which is cut off at 0. The
        // corrections themselves are still reported in full.
        QTest::newRow("more corrections than words") << QStringLiteral("a b")
                                                     << QStringList{"tap:b", "drop:b", "tap:b", "tap:a", "tap:b"}
                                                     << 3 << 0.0 << "Placed with 3 corrections";
    }
    void outcome()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, steps);
        QFETCH(int, corrections);
        QFETCH(double, recall);
        QFETCH(QString, line);
        RearrangeScreen *screen = open(12, text);
        for (const QString &step : steps) {
            // Checked before each step: there is no line to show as long as a word is still to be
            // placed.
            QCOMPARE(screen->outcome(), QString());
            const int row = rowOf(*screen, step.section(QLatin1Char(':'), 1));
            if (step.startsWith(QStringLiteral("tap:")))
                screen->tapTile(row);
            else
                screen->dropTile(row);
        }
        QVERIFY(screen->completed());
        QCOMPARE(screen->outcome(), line);
        RecallDetail detail;
        // Read before _done(), since the screen may be gone once it has been left. The corrections
        // are filled in later from the table, not from the screen, so the event is checked against
        // an independent number.
        detail.words = screen->words().size();

        screen->_done();
        // The event goes out after _done() has returned, so it is polled for, and there must be
        // exactly one.
        QTRY_COMPARE(m_fixture.gradesSent().size(), 1);
        const QJsonObject event = m_fixture.gradesSent().first();
        // The grade is 4 in every row, however many corrections there were; those show only in the
        // recall and the detail.
        QCOMPARE(event.value(QStringLiteral("grade")).toInt(), 4);
        QCOMPARE(event.value(QStringLiteral("recall")).toDouble(), recall);
        detail.corrections = corrections;
        QCOMPARE(RecallDetail::fromJson(event.value(QStringLiteral("detail"))), detail);
    }

    // Every tile with the next word's text is correct and lit by the hint;
    // placing one leaves the others.
    void duplicateWordsAreAllCorrect()
    {
        RearrangeScreen *screen = open(4, QStringLiteral("holy holy holy"));
        screen->setHintDelay(10ms);
        RearrangeTilesModel &tiles = *screen->tiles();
        QAbstractItemModelTester tester(&tiles, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // With three equal words every tile is the next word, so the hint must light all of them
        // and not just the first.
        QTRY_VERIFY(screen->showHint());
        for (int row = 0; row < 3; ++row)
            QVERIFY(tiles.isHighlighted(row));

        // Takes the last row on purpose: any copy of the word will do, whichever place it had in
        // the text.
        screen->tapTile(2);

        QCOMPARE(tiles.count(), 2);
        QVERIFY(!screen->showHint());
        // The two tiles left are correct at once, but are lit again only after the hint's delay
        // has passed anew.
        QVERIFY(tiles.isCorrect(0) && tiles.isCorrect(1));
        QTRY_VERIFY(tiles.isHighlighted(0) && tiles.isHighlighted(1));
        checkInvariants(*screen);
    }

    // Once with the real three seconds: only the next word's tile lights up.
    void hintAfterThreeSeconds()
    {
        QElapsedTimer clock;
        // Started before the screen is opened, so the measured time cannot be shorter than the
        // screen's own wait.
        clock.start();
        RearrangeScreen *screen = open(5, QStringLiteral("one two three"));
        QVERIFY(!screen->showHint());
        // The usual five seconds of QTRY_VERIFY leave little room above a three-second delay on a
        // busy machine, hence the longer limit.
        QTRY_VERIFY_WITH_TIMEOUT(screen->showHint(), 8000);
        QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
        // The words are shuffled, so the row of "one" has to be looked up before the tiles can be
        // checked.
        const int one = rowOf(*screen, QStringLiteral("one"));
        for (int row = 0; row < 3; ++row)
            QCOMPARE(screen->tiles()->isHighlighted(row), row == one);
    }

    // After each placement the hint waits again; after the last, it is gone
    // with no timer left running.
    void hintAfterEachPlacementUntilTheEnd()
    {
        RearrangeScreen *screen = open(6, QStringLiteral("a b"));
        screen->setHintDelay(10ms);
        QTRY_VERIFY(screen->showHint());
        screen->tapTile(rowOf(*screen, QStringLiteral("a")));
        QVERIFY(!screen->showHint());
        QVERIFY(screen->hintTimerActive());
        QTRY_VERIFY(screen->showHint());
        screen->dropTile(rowOf(*screen, QStringLiteral("b")));
        QVERIFY(screen->completed());
        QVERIFY(!screen->showHint());
        QVERIFY(!screen->hintTimerActive());
        QCOMPARE(screen->tiles()->count(), 0);
        // Three times the hint's delay: a timer still running after the last word would have fired
        // by now.
        QTest::qWait(30);
        QVERIFY(!screen->showHint());
    }

    // The dialog comes after the first frame, until it is once closed with
    // "OK"; closing it another way leaves the flag unwritten.
    void instructionsUntilOk()
    {
        const ItemWithTags item = ModeFixture::listed(7, QStringLiteral("a b"));
        RearrangeScreen *first = ModeFixture::open(std::make_unique<RearrangeScreen>(item));
        QCOMPARE(stack().top(), first); // not before the first frame
        // Plays the part of the first drawn frame, which is what the dialog waits for. Until this
        // call the screen itself stays on top.
        FrameScheduler::instance().frameDrawn();
        auto *dialog = qobject_cast<RearrangeInstructions *>(stack().top());
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("How to Play"));
        QCOMPARE(dialog->message(), QStringLiteral("Tap or drag the correct word to place it in order."));
        // The hint's timer runs on behind the dialog; opening the instructions does not pause it.
        QVERIFY(first->hintTimerActive());
        dialog->dismiss();
        QCOMPARE(stack().top(), first);
        QVERIFY(!StorageService::box().hasData(RearrangeInstructions::seenKey));
        // The first screen is left before the second opens, so that the stack is back at its
        // single base entry and the comparisons with top() are clear.
        first->_done();
        QTRY_COMPARE(stack().depth(), 1);

        RearrangeScreen *second = ModeFixture::open(std::make_unique<RearrangeScreen>(item));
        // Taken after the screen has opened but before the dialog does, so a step added by the
        // dialog would be the only difference.
        const QStringList history = NavService::g().history();
        FrameScheduler::instance().frameDrawn();
        dialog = qobject_cast<RearrangeInstructions *>(stack().top());
        QVERIFY(dialog);
        dialog->ok();
        QCOMPARE(stack().top(), second);
        QCOMPARE(NavService::g().history(), history); // a dialog is no step in the history
        QCOMPARE(StorageService::box().read(RearrangeInstructions::seenKey), QJsonValue(true));
        second->_done();
        QTRY_COMPARE(stack().depth(), 1);

        // Read back from the disk, as the next run would.
        StorageContainer::flush();
        // Closing the containers after the flush drops what they hold in memory, so the third
        // opening has to load the flag from the file.
        StorageContainer::closeAll();
        ModeFixture::open(std::make_unique<RearrangeScreen>(item));
        FrameScheduler::instance().frameDrawn();
        // With the flag set, the drawn frame brings no dialog and the screen is still on top.
        QVERIFY(qobject_cast<RearrangeScreen *>(stack().top()));
    }

    // Random taps, right and wrong, on texts with repeated words.
    void invariantsAfterRandomTaps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("one word thrice") << "holy holy holy";
        // With repeats, a tile from a later place in the text may be used early, so comparing
        // words is tested here against any comparison by position.
        QTest::newRow("repeats") << "a b a b c a";
        QTest::newRow("case and punctuation") << "The the THE the. the";
        QTest::newRow("a verse") << "For God so loved the world, that he gave his only begotten Son, that whosoever "
                                    "believeth in him should not perish, but have everlasting life.";
    }
    void invariantsAfterRandomTaps()
    {
        QFETCH(QString, text);
        // A fixed seed gives the same sequence of random numbers on every execution; the shuffle
        // is the screen's own.
        QRandomGenerator random(42);
        for (int run = 0; run < 5; ++run) {
            RearrangeScreen screen(ModeFixture::itemOf(8, text));
            // The limit ends the loop if a screen can never be completed. It is generous: the
            // verse has 25 words, and with n tiles a try picks one of n + 2 rows, so about 375
            // tries are enough on average.
            for (int tap = 0; tap < 5000 && !screen.completed(); ++tap) {
                // The upper bound is exclusive, so three tiles give rows from -1 to 3. Both edges
                // without a tile are thus tried along with the real rows.
                const int row = int(random.bounded(-1, int(screen.shuffledWords().size()) + 1));
                if (random.bounded(2))
                    screen.tapTile(row);
                else
                    screen.dropTile(row);
                checkInvariants(screen);
            }
            QVERIFY(screen.completed());
        }
    }

    void leaving_data()
    {
        // "grades" lists what must have been given after leaving: nothing for an unfinished text,
        // a single 4 for a finished one.
        QTest::addColumn<bool>("finish");
        QTest::addColumn<QList<int>>("grades");
        QTest::newRow("Play Later") << false << QList<int>{};
        QTest::newRow("Completed") << true << QList<int>{4};
    }
    void leaving()
    {
        QFETCH(bool, finish);
        QFETCH(QList<int>, grades);
        // One word means one tile, so row 0 is right whatever the shuffle did and a single tap
        // finishes the text.
        RearrangeScreen *screen = open(9, QStringLiteral("a"));
        if (finish)
            screen->tapTile(0);
        QCOMPARE(screen->completed(), finish);
        screen->_done();
        // Leaving is complete when only the base entry of the stack remains; the grades are read
        // after that.
        QTRY_COMPARE(stack().depth(), 1);
        QCOMPARE(ModeFixture::gradesGiven(), grades);
    }

    // Nothing to arrange: no tiles, and "Play Later" still leads away. A
    // lone dash is a word like any other.
    void textsWithoutWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tiles");
        QTest::newRow("empty") << "" << 0;
        // Spaces, line breaks and tabs separate words without being words, so this text counts as
        // empty.
        QTest::newRow("blank") << " \n\t " << 0;
        QTest::newRow("a dash") << "—" << 1;
    }
    void textsWithoutWords()
    {
        QFETCH(QString, text);
        QFETCH(int, tiles);
        RearrangeScreen *screen = open(10, text);
        QAbstractItemModelTester tester(screen->tiles(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(screen->tiles()->count(), tiles);
        QVERIFY(!screen->completed());
        // With the dash, this tap places the only word. Without tiles it must do nothing, and row
        // 5 has no tile in any of the texts.
        screen->tapTile(0);
        screen->dropTile(5);
        // An empty text has all of its zero words placed from the start, yet it must not count as
        // completed; otherwise leaving it would give a grade.
        QCOMPARE(screen->completed(), tiles == 1);
        checkInvariants(*screen);
        screen->_done();
        QTRY_COMPARE(stack().depth(), 1);
        QCOMPARE(ModeFixture::gradesGiven(), tiles == 1 ? QList<int>{4} : QList<int>{});
    }
};

// As the test class has Q_OBJECT and is defined in a source file, its moc code is included below
// it.
QTEST_MAIN(RearrangeScreenTest)
#include "rearrange.screen.test.moc"
