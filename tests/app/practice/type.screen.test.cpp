// The type mode through its screen class (tables of keystroke sequences in
// full words and by first letters, the word timer, the hint, what a run
// reports, grading, texts without words, the switch kept per user) and once
// through the real text field offscreen.
#include "bit_flags.h"
#include "mode.fixture.h"

#include "screens/practice/practice.screen.h"
#include "screens/practice/type.screen.h"
#include "services/authenticated.service.h"
#include "services/user.preferences.h"
#include "storage/storage.service.h"

#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include "bit_flags.h"

#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <chrono>

// The QML module is linked in as a static plugin and has to be imported by the executable. Without
// this line the "import Kardia" in the real-field test would not find its types.
Q_IMPORT_QML_PLUGIN(KardiaPlugin)

using namespace std::chrono_literals;

namespace {

// Long enough that the word timer runs during a test but does not fire by itself. Supplied words
// then come only from steps that say so, and the time remaining can be compared.
const auto longDelay = 1h;

// A step as the field reports it: "TEXT" with the cursor at its end,
// "TEXT|N" with the cursor at N; "timeout" lets the running word timer fire.
void runStep(TypeScreen &screen, const QString &step)
{
    // The slot is called only while the timer runs, as it would be in use. On a failure the macro
    // returns from this helper alone: the failure is recorded but the calling test goes on.
    if (step == QStringLiteral("timeout")) {
        QVERIFY2(screen.wordTimerActive(), "no word timer running");
        screen._onWordTimeout();
        return;
    }
    // "Go|1" splits into the text "Go" and the cursor 1. Without a bar the search gives -1 and the
    // whole step is the text; a bar in first place is taken as text too.
    const qsizetype bar = step.lastIndexOf(QLatin1Char('|'));
    if (bar > 0)
        screen.input()->setValue(step.left(bar), step.mid(bar + 1).toInt());
    else
        screen.input()->setValue(step, int(step.size()));
}

// The item with that objectName in the visual tree, or null.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    // Searches depth first, beginning with the root itself. It follows visual children and not
    // QObject children, because items made by a view need not be owned by the item they appear in.
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

// Most tests set the field's value through the screen's text controller, with no window at all,
// and read the state back at once. Only the last test loads QML and sends keys. Saved state
// outlives a screen here, so init() clears it before each test function and each table row.
class TypeScreenTest : public QObject
{
    Q_OBJECT

    ModeFixture m_fixture;

    Navigator &stack() { return ModeFixture::stack(); }
    TypeScreen *open(qint64 id, const QString &text)
    {
        // Always opens a listed item, so a test can go on to finish and grade it without further
        // setup.
        return ModeFixture::open(std::make_unique<TypeScreen>(ModeFixture::listed(id, text)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The style has to be chosen before any Qt Quick Controls are loaded, so it is set once
        // here, although only the last test loads QML.
        QQuickStyle::setStyle(QStringLiteral("Material"));
        QVERIFY(m_fixture.start());
    }
    void init()
    {
        m_fixture.newRun();
        // Both the "has typed" mark and the preferences are kept in storage. Left in place, a
        // letter typed in one row would make hasTyped() true in the next, and the first-letters
        // switch would stay on.
        StorageService::box().remove(TypeScreen::hasTypedKey);
        StorageContainer::open(QLatin1String(UserPreferences::containerName))->erase();
    }
    void cleanup() { m_fixture.closeScreens(); }
    void cleanupTestCase() { m_fixture.end(); }

    void theModeChoiceOpensIt()
    {
        NavService::g().to(QStringLiteral("/practiceScreen"), QVariant::fromValue(ModeFixture::listed(1, "a b")));
        qobject_cast<PracticeScreen *>(stack().top())->_onModeSelected(int(PracticeMode::type));
        auto *screen = qobject_cast<TypeScreen *>(stack().top());
        QVERIFY(screen);
        QCOMPARE(screen->originalWords(), (QStringList{"a", "b"}));
        QCOMPARE(screen->timerGivenWords(), (QList<bool>{false, false}));
        // The time for the first word runs before any key is pressed, so a user who types nothing
        // is still helped along.
        QVERIFY(screen->wordTimerActive()); // from the opening on
    }

    // After the steps: the field, the words taken, the state of the current
    // word, whether the last step (re)started the word timer, the supplied
    // words, and whether a letter or digit was typed.
    void keystrokes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("lastValid");
        QTest::addColumn<bool>("timerRestarted");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("hasTyped");

        // A word is complete once its letters are there, so "beginning" takes "beginning,". The
        // field empties, the word appears with its comma and the timer starts again for "God".
        QTest::newRow("taken without its comma")
            << "beginning, God" << QStringList{"b", "be", "beg", "begin", "beginnin", "beginning"}
            << "" << 0 << "beginning," << "" << true << "00" << true;
        QTest::newRow("accepted prefix") << "God" << QStringList{"g"} << "g" << 1 << "" << "g" << true << "0" << true;
        // The field goes back to the last accepted text, "g". A wrong key does not restart the
        // timer, so mistakes cannot hold off the supplied word.
        QTest::newRow("a wrong key undone") << "God" << QStringList{"g", "gx"} << "g" << 1 << "" << "g" << false << "0" << true;
        QTest::newRow("capitals accepted") << "God" << QStringList{"G", "GO"} << "GO" << 2 << "" << "go" << true << "0" << true;
        // What is remembered is the lower-case form, so undoing "Bex" gives "be" and not the "Be"
        // that stood there before. An accepted text is left as typed, as "GO" shows.
        QTest::newRow("undone to the normalised form")
            << "Behold" << QStringList{"B", "Be", "Bex"} << "be" << 2 << "" << "be" << false << "0" << true;
        QTest::newRow("a wrong first key clears") << "God" << QStringList{"x"} << "" << 0 << "" << "" << false << "0" << true;
        // An apostrophe alone comes down to nothing to compare, so it is neither accepted nor
        // undone. It also does not count as having typed.
        QTest::newRow("an apostrophe stays") << "God" << QStringList{"'"} << "'" << 1 << "" << "" << false << "0" << false;
        QTest::newRow("punctuation inside a word")
            << "don't go" << QStringList{"d", "don", "don'", "dont"} << "" << 0 << "don't" << "" << true << "00" << true;
        // Spaces are ignored for the comparison only. The field keeps " g " with its cursor at 3,
        // while the accepted text is "g".
        QTest::newRow("surrounding spaces trimmed") << "God" << QStringList{" g "} << " g " << 3 << "" << "g" << true << "0" << true;
        // The text is the same and only the cursor differs, yet it is checked like any input. It
        // is accepted again, and so the timer restarts.
        QTest::newRow("a cursor move checks again")
            << "God" << QStringList{"Go", "Go|1"} << "Go" << 1 << "" << "go" << true << "0" << true;
        // The dash is taken before anything is typed, so "a" is already checked against "amen".
        // Its flag stays 0, because only the timer's words are marked as supplied.
        QTest::newRow("a dash is typed for the user")
            << "— amen" << QStringList{"a"} << "a" << 1 << "—" << "a" << true << "00" << true;
        QTest::newRow("a dash after a word comes with it")
            << "Amen — amen" << QStringList{"amen"} << "" << 0 << "Amen —" << "" << true << "000" << true;
        // One timeout brings both "Amen" and the dash after it, but the flags read 100: the dash
        // comes along by itself and is not counted as supplied.
        QTest::newRow("a dash after a supplied word")
            << "Amen — amen" << QStringList{"timeout"} << "" << 0 << "Amen —" << "" << true << "100" << false;
        // After the last word there is nothing left to wait for, so the third timeout does not
        // start the timer again.
        QTest::newRow("the timer supplies every word")
            << "a b c" << QStringList{"timeout", "timeout", "timeout"} << "" << 0 << "a b c" << "" << false << "111" << false;
        QTest::newRow("typed, supplied, typed")
            << "In the beginning" << QStringList{"in", "timeout", "b"} << "b" << 1 << "In the" << "b" << true << "010" << true;
        // Once the text is complete the field is no longer checked, so even a wrong "x" stays
        // where it is.
        QTest::newRow("input after the end is ignored")
            << "Amen." << QStringList{"amen", "x"} << "x" << 1 << "Amen." << "" << false << "0" << true;
    }
    void keystrokes()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, steps);
        QFETCH(QString, field);
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(QString, lastValid);
        QFETCH(bool, timerRestarted);
        QFETCH(QString, given);
        QFETCH(bool, hasTyped);

        TypeScreen *screen = open(2, text);
        screen->setWordDelay(longDelay);
        // All steps but the last set the scene. The last one is run on its own below, so that its
        // effect on the timer can be measured; a row therefore needs at least one step.
        for (int i = 0; i < steps.size() - 1; ++i)
            runStep(*screen, steps.at(i));
        // After the wait some 40 ms of the hour are used up. A restart gives them back, which puts
        // the time remaining well over 20 ms above the earlier reading, while a timer left alone
        // can only show less.
        QTest::qWait(40); // a restarted timer has more time left than this one
        const int before = screen->wordTimerRemaining();
        runStep(*screen, steps.last());

        QCOMPARE(screen->input()->text(), field);
        QCOMPARE(screen->input()->cursorPosition(), cursor);
        QCOMPARE(screen->typedText(), typed);
        // The index counts dashes as words, so "Amen —" means 2. The empty text needs its own
        // case, since splitting it would still give one part.
        QCOMPARE(screen->currentWordIndex(), typed.isEmpty() ? 0 : int(typed.split(QLatin1Char(' ')).size()));
        QCOMPARE(screen->lastValidText(), lastValid);
        QCOMPARE(screen->wordTimerActive() && screen->wordTimerRemaining() > before + 20, timerRestarted);
        QCOMPARE(screen->timerGivenWords(), flags(given));
        QCOMPARE(screen->hasTyped(), hasTyped);
        // Until a letter or digit is typed the key is absent from storage, and not stored as
        // false.
        QCOMPARE(StorageService::box().read(TypeScreen::hasTypedKey), hasTyped ? QJsonValue(true) : QJsonValue(QJsonValue::Undefined));
        QCOMPARE(screen->completed(), screen->currentWordIndex() == screen->originalWords().size());
        // The timer runs exactly as long as words are left, whichever step came last.
        QCOMPARE(screen->wordTimerActive(), !screen->completed());
    }

    // Supplied words in the given colour; the words as written, escaped.
    void progressText()
    {
        TypeScreen *screen = open(3, QStringLiteral("<In> the beginning"));
        screen->setWordDelay(longDelay);
        // Before the first word is taken there is nothing to show, whatever the colour.
        QCOMPARE(screen->_buildProgressText(Qt::red), QString());
        screen->input()->setValue(QStringLiteral("in"), 2);
        screen->_onWordTimeout();
        // "<In>" was typed and appears plain, with its brackets escaped so that rich text does not
        // take them for a tag. "the" came from the timer and is coloured, and "beginning" is not
        // shown yet. The three different colour parts would reveal a swapped order.
        QCOMPARE(screen->_buildProgressText(QColor(0x12, 0x34, 0x56)),
                 QStringLiteral("&lt;In&gt; <span style=\"color:#123456;font-weight:500\">the</span>"));
    }

    // Once with the real four seconds: the first word comes by itself.
    void theWordTimerForReal()
    {
        // Started before the screen opens, so the measured time is never shorter than the wait
        // itself and the check for at least 4000 ms cannot fail just because opening was slow.
        QElapsedTimer clock;
        clock.start();
        TypeScreen *screen = open(4, QStringLiteral("Amen"));
        QTRY_COMPARE_WITH_TIMEOUT(screen->typedText(), QStringLiteral("Amen"), 10000);
        QVERIFY2(clock.elapsed() >= 4000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(screen->timerGivenWords(), QList<bool>{true});
        QVERIFY(screen->completed());
        QVERIFY(!screen->wordTimerActive());
    }

    // "Type here..." until a letter or digit is typed, then never again.
    void theHintGoesForGood()
    {
        const ItemWithTags item = ModeFixture::listed(5, QStringLiteral("Be still"));
        TypeScreen *first = ModeFixture::open(std::make_unique<TypeScreen>(item));
        QVERIFY(!first->hasTyped());
        // Punctuation alone leaves the hint in place, whereas the wrong letter "q" below removes
        // it although the field undoes it.
        first->input()->setValue(QStringLiteral("!"), 1);
        QVERIFY(!first->hasTyped());
        first->input()->setValue(QStringLiteral("q"), 1); // wrong, still typed
        QVERIFY(first->hasTyped());
        first->_done();
        QTRY_COMPARE(stack().depth(), 1);

        // Flushing first puts the mark on disk. Closing the containers then drops what they hold
        // in memory, so the second screen has to read the file.
        StorageContainer::flush();
        StorageContainer::closeAll(); // read back from the disk
        TypeScreen *second = ModeFixture::open(std::make_unique<TypeScreen>(item));
        QVERIFY(second->hasTyped());
    }

    void leaving_data()
    {
        QTest::addColumn<bool>("finish");
        QTest::addColumn<QList<int>>("grades");
        QTest::newRow("Type Later") << false << QList<int>{};
        QTest::newRow("Completed") << true << QList<int>{6};
    }
    void leaving()
    {
        QFETCH(bool, finish);
        QFETCH(QList<int>, grades);
        TypeScreen *screen = open(6, QStringLiteral("Jesus wept."));
        screen->setWordDelay(longDelay);
        // Takes the first of the two words. One more has to come from the timer for the text to be
        // complete, and without it leaving gives no grade.
        screen->input()->setValue(QStringLiteral("jesus"), 5);
        if (finish)
            screen->_onWordTimeout(); // a supplied word still counts
        QCOMPARE(screen->completed(), finish);
        screen->_done();
        QTRY_COMPARE(stack().depth(), 1);
        QCOMPARE(ModeFixture::gradesGiven(), grades);
    }

    // Nothing to type, or only punctuation: completed from the start, with
    // the punctuation typed for the user, no timer, the input ignored, and
    // the grade given as for study, with no recall.
    void textsWithoutLetters_data()
    {
        // The blank row has no words at all, while the dashes and dots are words without a letter
        // or digit. Both kinds leave nothing for the user to type.
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "  \n ";
        QTest::newRow("a dash") << "—";
        QTest::newRow("dashes and dots") << "— … —";
    }
    void textsWithoutLetters()
    {
        QFETCH(QString, text);
        TypeScreen *screen = open(7, text);
        QVERIFY(screen->completed());
        QVERIFY(!screen->wordTimerActive());
        // The words taken are all the words of the text, joined by single spaces; for the empty
        // and blank rows both sides are empty.
        QCOMPARE(screen->typedText(), screen->originalWords().join(QLatin1Char(' ')));
        screen->input()->setValue(QStringLiteral("a"), 1);
        QCOMPARE(screen->input()->text(), QStringLiteral("a"));
        // There is no word that could be remembered, so there is no share to report: it would be 0
        // of 0.
        QCOMPARE(screen->outcome(), QString());
        screen->_done();
        QTRY_COMPARE(stack().depth(), 1);
        QCOMPARE(ModeFixture::gradesGiven(), QList<int>{6});
        QTRY_COMPARE(m_fixture.gradesSent().size(), 1);
        // The keys are left out altogether. A recall of 0 would read as a run in which everything
        // was forgotten.
        QVERIFY(!m_fixture.gradesSent().first().contains(QStringLiteral("recall")));
        QVERIFY(!m_fixture.gradesSent().first().contains(QStringLiteral("detail")));
    }

    // First letters only: each letter or digit typed must be the next word's
    // first, in either case; the word then appears whole. A wrong one is
    // undone as in full words; punctuation typed is neither taken nor
    // undone, and punctuation in the text is typed for the user.
    void firstLetters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("given");

        QTest::newRow("a word from its first letter") << "God is" << QStringList{"g"} << "" << "God" << "00";
        QTest::newRow("a capital") << "God is" << QStringList{"G", "I"} << "" << "God is" << "00";
        QTest::newRow("a wrong letter undone") << "God is" << QStringList{"x"} << "" << "" << "00";
        // "g" takes "God", and "o" is then checked against "is" and undone. Someone typing whole
        // words out of habit loses only the extra letters.
        QTest::newRow("the whole word is no first letter") << "God is" << QStringList{"go"} << "" << "God" << "00";
        QTest::newRow("an apostrophe stays") << "'Tis so" << QStringList{"'"} << "'" << "" << "00";
        // The apostrophe waits in the field and is passed over when "t" follows, since the first
        // letter or digit of "'Tis" is the t. The field then empties along with the apostrophe.
        QTest::newRow("apostrophe before the word") << "'Tis so" << QStringList{"'", "'t"} << "" << "'Tis" << "00";
        QTest::newRow("quotes before the word") << "“Behold,” he said" << QStringList{"b", "h"} << ""
                                                << "“Behold,” he" << "000";
        // A number is one word whatever its punctuation, so "3" brings all of "3:16" and "1" all
        // of "144,000".
        QTest::newRow("numbers by their first digit") << "John 3:16 and 144,000" << QStringList{"j", "3", "a", "1"}
                                                      << "" << "John 3:16 and 144,000" << "0000";
        QTest::newRow("not the second digit") << "John 3:16" << QStringList{"j", "1"} << "" << "John" << "00";
        QTest::newRow("hyphenated, one word") << "well-being abides" << QStringList{"w", "a"} << ""
                                              << "well-being abides" << "00";
        QTest::newRow("one-letter words") << "I am a man" << QStringList{"i", "a", "a", "m"} << ""
                                          << "I am a man" << "0000";
        // The dash after "Amen" comes without a key, so one letter takes two of the five words and
        // "so" is next.
        QTest::newRow("punctuation in the text typed for the user")
            << "Amen — so be it" << QStringList{"a"} << "" << "Amen —" << "00000";
        // "e" is accepted for "É": the accent is left out of the comparison, while the word
        // appears as written.
        QTest::newRow("an accent is no other letter") << "Élie came" << QStringList{"e"} << "" << "Élie" << "00";
        // Each character is checked against the word due at that moment, so one change of the
        // field can take several words. In the next row the first is taken and only the wrong
        // second one is undone.
        QTest::newRow("several at once") << "God is love" << QStringList{"gil"} << "" << "God is love" << "000";
        QTest::newRow("wrong after right") << "God is love" << QStringList{"gx"} << "" << "God" << "000";
        QTest::newRow("the timer still supplies") << "God is love" << QStringList{"g", "timeout", "l"} << ""
                                                  << "God is love" << "010";
    }
    void firstLetters()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, steps);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, given);

        TypeScreen *screen = open(9, text);
        screen->setWordDelay(longDelay);
        // Switched on before any step, while the field is still empty.
        screen->setFirstLetters(true);
        for (const QString &step : steps)
            runStep(*screen, step);
        QCOMPARE(screen->input()->text(), field);
        QCOMPARE(screen->typedText(), typed);
        QCOMPARE(screen->timerGivenWords(), flags(given));
        QCOMPARE(screen->completed(), screen->currentWordIndex() == screen->originalWords().size());
        QCOMPARE(screen->wordTimerActive(), !screen->completed());
    }

    // What a finished run reports, on the screen and in the grade event:
    // the words with a letter or digit, and of them those the timer did not
    // supply.
    void outcome_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("firstLetters");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("fromMemory");
        QTest::addColumn<QString>("line");

        QTest::newRow("perfect run") << "In the beginning" << false << QStringList{"in", "the", "beginning"} << 3 << 3
                                     << "3 of 3 words from memory";
        QTest::newRow("a word from the timer") << "In the beginning" << false << QStringList{"in", "timeout", "beginning"}
                                               << 3 << 2 << "2 of 3 words from memory";
        QTest::newRow("every word from the timer") << "In the beginning" << false
                                                   << QStringList{"timeout", "timeout", "timeout"} << 3 << 0
                                                   << "0 of 3 words from memory";
        // The text has three parts, but the dash holds no letter or digit, so the report speaks of
        // two words.
        QTest::newRow("a dash is no word") << "Amen — amen" << false << QStringList{"amen", "amen"} << 2 << 2
                                           << "2 of 2 words from memory";
        // Six parts, of which the dash does not count. Five keys take the five words, with "'Tis"
        // by its t and "well-being" by its w.
        QTest::newRow("first letters, perfect") << "'Tis 3:16, well-being — I a" << true
                                                << QStringList{"t", "3", "w", "i", "a"} << 5 << 5
                                                << "5 of 5 words from memory";
        // The wrong "x" is undone and costs nothing. Only "is", supplied by the timer, is missing
        // from the count, which gives 2 of 3.
        QTest::newRow("first letters, a mistake and the timer") << "God is love" << true
                                                                << QStringList{"g", "x", "timeout", "l"} << 3 << 2
                                                                << "2 of 3 words from memory";
        // "first letters" is not input but flips the switch in the middle of a run, after "god"
        // was typed in full. The words taken before it still count.
        QTest::newRow("first letters from the second word") << "God is love" << false
                                                            << QStringList{"god", "first letters", "i", "l"} << 3 << 3
                                                            << "3 of 3 words from memory";
    }
    void outcome()
    {
        QFETCH(QString, text);
        QFETCH(bool, firstLetters);
        QFETCH(QStringList, steps);
        QFETCH(int, words);
        QFETCH(int, fromMemory);
        QFETCH(QString, line);

        TypeScreen *screen = open(10, text);
        screen->setWordDelay(longDelay);
        screen->setFirstLetters(firstLetters);
        for (const QString &step : steps) {
            QCOMPARE(screen->outcome(), QString()); // nothing to say before the end
            if (step == QStringLiteral("first letters"))
                screen->setFirstLetters(true);
            else
                runStep(*screen, step);
        }
        QVERIFY(screen->completed());
        QCOMPARE(screen->outcome(), line);

        screen->_done();
        QTRY_COMPARE(m_fixture.gradesSent().size(), 1);
        const QJsonObject event = m_fixture.gradesSent().first();
        // The grade is 6 in every row, even with all words supplied. The difference shows only in
        // the recall, for example 2 of 3.
        QCOMPARE(event.value(QStringLiteral("grade")).toInt(), 6);
        QCOMPARE(event.value(QStringLiteral("recall")).toDouble(), double(fromMemory) / words);
        RecallDetail detail;
        detail.words = words;
        detail.fromMemory = fromMemory;
        // The event carries the mark also when the switch was turned on during the run, and not
        // only when it was on from the start.
        detail.firstLetters = firstLetters || steps.contains(QStringLiteral("first letters"));
        QCOMPARE(RecallDetail::fromJson(event.value(QStringLiteral("detail"))), detail);
    }

    // The switch is each user's own and kept on disk; switching it starts
    // the word under way afresh.
    void firstLettersKeptPerUser()
    {
        // Opens the item, reads the switch and leaves again, so each call shows what a newly
        // opened screen loads for the present user.
        const auto reopened = [this](const ItemWithTags &item) {
            TypeScreen *screen = ModeFixture::open(std::make_unique<TypeScreen>(item));
            const bool on = screen->firstLetters();
            screen->_done(); // not completed: leaves without a grade
            // On failure the macro returns without a value, which a lambda returning bool does not
            // allow. The inner lambda returns nothing and so gives it a place to do that.
            [&] { QTRY_COMPARE(stack().depth(), 1); }();
            return on;
        };
        AuthenticatedService &auth = AuthenticatedService::g();
        auth.setUser(QStringLiteral(R"({"id":7,"email":"ann@example.org","name":"Ann"})"));
        const ItemWithTags item = ModeFixture::listed(11, QStringLiteral("God is love"));
        TypeScreen *first = ModeFixture::open(std::make_unique<TypeScreen>(item));
        QVERIFY(!first->firstLetters());
        // "go" is a correct beginning of "God" in full words, but it has no meaning by first
        // letters. Switching therefore clears both the field and the accepted text.
        first->input()->setValue(QStringLiteral("go"), 2);
        QSignalSpy switched(first, &TypeScreen::firstLettersChanged);
        first->setFirstLetters(true);
        QCOMPARE(switched.size(), 1);
        QCOMPARE(first->input()->text(), QString());
        QCOMPARE(first->lastValidText(), QString());
        first->_done();
        QTRY_COMPARE(stack().depth(), 1);

        // Drops the copies held in memory, so the switch below has to come from the file. The
        // other user then finds it off, and going back to the first user finds it still on.
        StorageContainer::closeAll(); // read back from the disk
        QVERIFY(reopened(item));
        auth.setUser(QStringLiteral(R"({"id":8,"email":"ben@example.org","name":"Ben"})"));
        QVERIFY(!reopened(item));
        auth.setUser(QStringLiteral(R"({"id":7,"email":"ann@example.org","name":"Ann"})"));
        QVERIFY(reopened(item));
        // None of the screens opened here was completed, so leaving them gave no grade.
        QCOMPARE(ModeFixture::gradesGiven(), QList<int>{});
    }

    // Keys into the real field: a wrong key is undone with the cursor at the
    // end, a cursor move is checked again, and the screen's own changes of
    // the field never come back to it as input.
    void throughTheRealField()
    {
        QQmlApplicationEngine engine;
        // The module's files are compiled into the resources, and the engine looks for modules
        // there only if told to.
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import Kardia
            ApplicationWindow {
                width: 800; height: 600; visible: true
                NavigatorView { anchors.fill: parent; navigator: NavService.navigator }
            })");
        // A mistake in the QML leaves the engine without a root object, so this has to hold before
        // the first one is used.
        QVERIFY(!engine.rootObjects().isEmpty());
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        // Key events need a window that is shown, so nothing is sent before it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window));

        TypeScreen *screen = open(8, QStringLiteral("God is"));
        screen->setWordDelay(longDelay);
        QQuickItem *field = nullptr;
        // The view creates the screen's items in its own time, so the search is repeated until the
        // field appears. The result is kept by the assignment inside the condition.
        QTRY_VERIFY((field = findItem(window->contentItem(), QStringLiteral("typeField"))));
        // The keys below go to the window, which passes them to the focused item. Without focus in
        // the field they would be lost.
        QTRY_VERIFY(field->hasActiveFocus()); // focused on opening
        QCOMPARE(field->property("placeholderText").toString(), QStringLiteral("Type here..."));
        QSignalSpy changes(screen->input(), &TextEditingController::valueChanged);

        QTest::keyClick(window, Qt::Key_G);
        QCOMPARE(field->property("text").toString(), QStringLiteral("g"));
        QCOMPARE(screen->lastValidText(), QStringLiteral("g"));
        QCOMPARE(field->property("placeholderText").toString(), QString());

        // Forgets the changes made by the first key, so that the count below covers only the wrong
        // one.
        changes.clear();
        QTest::keyClick(window, Qt::Key_X);
        QCOMPARE(field->property("text").toString(), QStringLiteral("g"));
        QCOMPARE(field->property("cursorPosition").toInt(), 1);
        QCOMPARE(changes.size(), 2); // the key, then the undo; nothing echoed back

        QTest::keyClick(window, 'O', Qt::ShiftModifier);
        QCOMPARE(field->property("text").toString(), QStringLiteral("gO"));
        QTest::qWait(40);
        const int before = screen->wordTimerRemaining();
        // The cursor goes from 2 to 1 while the text stays "gO". A restarted timer shows that the
        // move reached the screen as input, just as in the table of keystrokes.
        QTest::keyClick(window, Qt::Key_Left);
        QCOMPARE(screen->input()->cursorPosition(), 1);
        QVERIFY(screen->wordTimerRemaining() > before + 20); // checked again, accepted again

        QTest::keyClick(window, Qt::Key_D); // "gdO": undone to "go", cursor at the end
        QCOMPARE(field->property("text").toString(), QStringLiteral("go"));
        QCOMPARE(field->property("cursorPosition").toInt(), 2);
        // With the cursor back at the end, "d" makes "god". The word is taken and the field
        // empties for "is".
        QTest::keyClick(window, Qt::Key_D);
        QCOMPARE(field->property("text").toString(), QString());
        QCOMPARE(screen->typedText(), QStringLiteral("God"));
        QTest::keyClick(window, Qt::Key_I);
        QTest::keyClick(window, Qt::Key_S);
        QVERIFY(screen->completed());
        // With the text complete there is nothing more to type, so the field is hidden.
        QTRY_VERIFY(!field->isVisible());

        // Closes the screens while the window and the engine still exist. Both are destroyed when
        // this test returns, before cleanup() runs, so waiting here lets the field go in the
        // proper order.
        stack().closeAll();
        QTRY_VERIFY(!findItem(window->contentItem(), QStringLiteral("typeField")));
    }
};

// Creates the application object and runs the slots of the class. The moc output is included after
// it because the class lives in this source file.
QTEST_MAIN(TypeScreenTest)
#include "type.screen.test.moc"
