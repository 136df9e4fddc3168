// The listen screen through its C++ class with a speech engine and a player
// that are doubles: what each engine event does, the progress count, the
// stop rules, recordings, and texts or recordings that cannot be played.
#include "fake_audio_player.h"
#include "fake_text_to_speech.h"
#include "log_capture.h"
#include "mode.fixture.h"

#include "db/database.h"
#include "db/practicechanges.db.h"
#include "db/recordings.dao.h"
#include "http/http.client.h"
#include "platform/paths.h"
#include "platform/platform.factory.h"
#include "platform/qt.text.to.speech.h"
#include "screens/practice/karaoke.text.h"
#include "screens/practice/listen.screen.h"
#include "screens/practice/practice.screen.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// Ten words parted by single spaces. The tick numbers below rest on that count: 6000 ms in all, so
// 60 ticks of 100 ms. Another text here would change every expected progress value.
const QString tenWords = QStringLiteral("In the beginning God created the heaven and the earth.");
// The calls an engine gets before each "speak", in this order. Tests compare whole call lists, so
// a setting that is added, dropped or moved fails them.
const QStringList settings{QStringLiteral("volume 1"), QStringLiteral("rate 0.4"), QStringLiteral("pitch 1")};

// The table name is joined into the SQL as it stands, so pass only fixed names.
QStringList count(const QString &table)
{
    return column(QStringLiteral("SELECT COUNT(*) FROM ") + table);
}
// COUNT(*) gives one row even for an empty table, so "nothing written" is a list holding "0", not
// an empty list.
const QStringList none{QStringLiteral("0")};

// An empty file where a recording would lie.
QString recordingFile(const QString &name)
{
    const QString path = QDir(documentsDirectory()).filePath(name);
    QFile file(path);
    // Opening for writing creates the file, or empties one left there before. It is closed when
    // the QFile goes out of scope on return.
    file.open(QIODevice::WriteOnly);
    return path;
}

} // namespace

// Each test opens a ListenScreen over doubles that the factories registered in init() make on
// demand. The test then plays the engine's part: drive() sends the engine's signals and calls the
// progress tick by hand, so no result hangs on real time except in the one test of the timer. What
// the screen did is read from its state, from the doubles' call lists, from the log and from the
// database.
class ListenScreenTest : public QObject
{
    Q_OBJECT

    ModeFixture m_fixture;
    // Not owned here: the factories note each double as they hand it over, so an old pointer may
    // outlive its object. Use only the last entry, and only while its screen is open. The size
    // tells how many were made, which tests use to show that a screen asked for none or for just
    // one.
    QList<FakeTextToSpeech *> m_engines;
    QList<FakeAudioPlayer *> m_players;
    // Copied into an engine when it is made, so a test has to set it before open().
    QString m_speakError; // given to every engine made

    NavService &nav() { return NavService::g(); }
    Navigator &stack() { return *nav().navigator(); }

    // Opens the screen above the root screen, as the mode choice does, and
    // waits until it has looked for a recording and asked to play.
    ListenScreen *open(const ItemWithTags &item)
    {
        // Doubles of screens closed before may be gone: only new ones count.
        const qsizetype engines = m_engines.size();
        const qsizetype players = m_players.size();
        auto made = std::make_unique<ListenScreen>(item);
        // Taken before the move below, which leaves the unique_ptr empty.
        ListenScreen *screen = made.get();
        nav().toScreen(std::move(made));
        screen->setTickInterval(1h); // ticks come from the test
        // The screen looks for a recording first and only then makes an engine or a player, so the
        // event loop has to run meanwhile. Any first call on a new double ends the wait. It need
        // not be "speak": for a blank text the settings are all that comes.
        const bool asked = QTest::qWaitFor([&] {
            return (m_engines.size() > engines && !m_engines.last()->calls.isEmpty())
                || (m_players.size() > players && !m_players.last()->calls.isEmpty());
        });
        // Null when nothing was asked of a double in time, so callers check the result before they
        // use it or engine() and player().
        return asked ? screen : nullptr;
    }

    // Needs an engine to have been made: with a recording the list is empty, and last() must not
    // be called on it.
    FakeTextToSpeech &engine() { return *m_engines.last(); }
    FakeAudioPlayer &player() { return *m_players.last(); }

    // Engine events and progress ticks, in order: "start", "complete",
    // "pause", "continue", "cancel", "error", "tick×N".
    void drive(ListenScreen *screen, const QStringList &events)
    {
        // Events follow one another without a return to the event loop. A name that is not known
        // falls through to the ticks, where the number after the "x" is read: "tickx6" gives six.
        // Without an "x" the number is 0, so a misspelt event does nothing and raises no error.
        for (const QString &event : events) {
            if (event == QStringLiteral("start"))
                Q_EMIT engine().started();
            else if (event == QStringLiteral("complete"))
                engine().finish(&TextToSpeech::completed);
            else if (event == QStringLiteral("pause"))
                Q_EMIT engine().paused();
            else if (event == QStringLiteral("continue"))
                Q_EMIT engine().continued();
            else if (event == QStringLiteral("cancel"))
                engine().finish(&TextToSpeech::cancelled);
            else if (event == QStringLiteral("error"))
                engine().fail(QStringLiteral("the engine went away"));
            else
                for (int i = event.section(QLatin1Char('x'), 1).toInt(); i > 0; --i)
                    screen->_onProgressTick();
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fixture.start()); }

    // QTest calls this before each data row as well as before each plain test, so rows share no
    // doubles and no speech error.
    void init()
    {
        startShell();
        startRun();
        m_engines.clear();
        m_players.clear();
        m_speakError.clear();
        gi.registerSingleton(std::make_unique<PracticeService>());
        // Has to be registered before a screen opens, as the screen gets its engine from here. The
        // lambda reads m_speakError on each call, not at registration.
        gi.registerSingleton(std::make_unique<PlatformFactory<TextToSpeech>>([this] {
            auto engine = std::make_unique<FakeTextToSpeech>();
            engine->speakError = m_speakError;
            // Noted before the return gives the engine away.
            m_engines << engine.get();
            return engine;
        }));
        gi.registerSingleton(std::make_unique<PlatformFactory<AudioPlayer>>([this] {
            auto player = std::make_unique<FakeAudioPlayer>();
            m_players << player.get();
            return player;
        }));
        // Gives the tested screen something to return to. Tests of leaving wait for the depth to
        // fall back to 1, which means that only this screen is left.
        stack().push(QStringLiteral("/below"), std::make_unique<Screen>(QStringLiteral("Below.qml")));
    }

    void cleanup() { m_fixture.closeScreens(); }
    void cleanupTestCase() { m_fixture.end(); }

    // Takes the route and the mode choice instead of open(), so it covers the handing on of the
    // item and the mode. It does not wait for any playback.
    void chosenFromTheModeList()
    {
        const ItemWithTags item = ModeFixture::listed(1, tenWords);
        nav().to(QStringLiteral("/practiceScreen"), QVariant::fromValue(item));
        qobject_cast<PracticeScreen *>(stack().top())->_onModeSelected(int(PracticeMode::listen));
        auto *screen = qobject_cast<ListenScreen *>(stack().top());
        QVERIFY(screen);
        QCOMPARE(screen->itemWithTags(), item);
        QCOMPARE(screen->mode(), PracticeMode::listen);
    }

    // Without a recording the text is spoken once, after the settings.
    void openingSpeaksTheText()
    {
        ListenScreen *screen = open(ModeFixture::listed(2, tenWords));
        QVERIFY(screen);
        QCOMPARE(m_engines.size(), 1);
        // A player is made only when there is a recording to play.
        QVERIFY(m_players.isEmpty());
        // Comparing the whole list also shows that the text was spoken just once.
        QCOMPARE(engine().calls, settings + QStringList{QStringLiteral("speak ") + tenWords});
        QCOMPARE(screen->recordingPath(), std::nullopt);
        QCOMPARE(screen->state(), ListenScreen::State::stopped); // until the engine starts
        QVERIFY(!screen->completed());
    }

    // What each engine event does, with ticks of the progress count between.
    void speechEvents_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("counting");
        QTest::addColumn<bool>("completed");
        const int stopped = int(ListenScreen::State::stopped);
        const int playing = int(ListenScreen::State::playing);
        const int paused = int(ListenScreen::State::paused);
        QTest::newRow("start") << QStringList{"start"} << QStringList{"Playing"} << playing << 0.0 << true << false;
        // Each tick adds 100 ms of the 6000 ms, so six ticks make 6/60 = 0.1.
        QTest::newRow("ticks") << QStringList{"start", "tickx6"} << QStringList{"Playing"} << playing << 0.1 << true
                               << false;
        // Completion fills the progress up: six ticks alone would leave it at 0.1.
        QTest::newRow("completion") << QStringList{"start", "tickx6", "complete"}
                                    << QStringList{"Playing", "Complete"} << stopped << 1.0 << false << true;
        // The three ticks after the pause are ignored: progress stays at 6/60 = 0.1 and does not
        // reach 9/60 = 0.15.
        QTest::newRow("pause keeps the count") << QStringList{"start", "tickx6", "pause", "tickx3"}
                                               << QStringList{"Playing", "Paused"} << paused << 0.1 << false << false;
        // The count goes on from where it was: 6 + 6 ticks make 12/60 = 0.2. Starting over would
        // give 0.1.
        QTest::newRow("continuation goes on counting")
            << QStringList{"start", "tickx6", "pause", "continue", "tickx6"}
            << QStringList{"Playing", "Paused", "Continued"} << playing << 0.2 << true << false;
        // Unlike completion, a cancelled utterance leaves the progress where it was and does not
        // unlock "Completed".
        QTest::newRow("cancellation") << QStringList{"start", "tickx6", "cancel"} << QStringList{"Playing", "Cancel"}
                                      << stopped << 0.1 << false << false;
        QTest::newRow("error") << QStringList{"start", "tickx6", "error"}
                               << QStringList{"Playing", "error: the engine went away"} << stopped << 0.1 << false
                               << false;
        // The progress begins again, 3/60 = 0.05, but completed stays true: once earned, it is not
        // lost by listening again.
        QTest::newRow("a new start counts from 0") << QStringList{"start", "tickx6", "complete", "start", "tickx3"}
                                                   << QStringList{"Playing", "Complete", "Playing"} << playing << 0.05
                                                   << true << true;
        // The 60th tick completes the mode and stops the count while the engine is still speaking.
        // That is why the state is still playing and no "Complete" is logged.
        QTest::newRow("the count ends the mode before the speech")
            << QStringList{"start", "tickx60"} << QStringList{"Playing"} << playing << 1.0 << false << true;
    }
    void speechEvents()
    {
        QFETCH(QStringList, events);
        QFETCH(QStringList, log);
        QFETCH(int, state);
        QFETCH(double, progress);
        QFETCH(bool, counting);
        QFETCH(bool, completed);
        ListenScreen *screen = open(ModeFixture::listed(3, tenWords));
        QVERIFY(screen);
        // Begins after open(), so that only messages caused by the events are compared.
        LogCapture lines;

        drive(screen, events);

        QCOMPARE(lines.messages(), log);
        QCOMPARE(int(screen->state()), state);
        // qFuzzyCompare works relative to its operands and is of no use against 0, which some rows
        // expect, so both sides are moved up by 1.
        QVERIFY2(qFuzzyCompare(1 + screen->progress(), 1 + progress), qPrintable(QString::number(screen->progress())));
        QCOMPARE(screen->progressCounting(), counting);
        QCOMPARE(screen->completed(), completed);
        QCOMPARE(screen->playing(), state == int(ListenScreen::State::playing));
    }

    // Ten words: D = 6000 ms, 1/60 a tick; at speed 2 every word is lit from
    // the 27th tick, and the 60th completes the mode.
    void tickArithmetic()
    {
        QCOMPARE(ListenScreen::expectedLength(tenWords), 6000ms);
        ListenScreen *screen = open(ModeFixture::listed(4, tenWords));
        QVERIFY(screen);
        drive(screen, {QStringLiteral("start")});
        for (int tick = 1; tick <= 60; ++tick) {
            screen->_onProgressTick();
            // At tick 27 progress is 27/60 = 0.45, and speed 2 makes that 0.9: nine tenths of the
            // words are behind and the tenth lights up. Tick 26 gives only 0.867. Comparing the
            // two conditions checks every tick, so a last word that lights too early fails as well
            // as one that lights too late.
            QCOMPARE(KaraokeText::highlightedCount(10, screen->progress(), 2) == 10, tick >= 27);
            QCOMPARE(screen->completed(), tick >= 60);
        }
        QCOMPARE(screen->progress(), 1.0);
        // The count stops itself at the end, so further ticks cannot carry it past 1.
        QVERIFY(!screen->progressCounting());
    }

    // One real tick of 100 ms.
    void theTimerTicksEvery100Ms()
    {
        ListenScreen *screen = open(ModeFixture::listed(5, tenWords));
        QVERIFY(screen);
        // Replaces the hour set by open(). It comes before "start", which sets the count going.
        screen->setTickInterval(100ms);
        drive(screen, {QStringLiteral("start")});
        QTRY_VERIFY(screen->progress() > 0);
        // Half the progress would be 30 ticks, or 3 seconds. The wide margin allows for a slow
        // machine and still catches a count that runs far too fast.
        QVERIFY(screen->progress() < 0.5);
    }

    // "Stop Audio" over speech: the count goes back to 0 once the engine
    // confirms; an engine that does not confirm changes nothing.
    void stopDuringSpeech_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("confirmed") << 1;
        QTest::newRow("not confirmed") << 0;
    }
    void stopDuringSpeech()
    {
        QFETCH(int, answer);
        ListenScreen *screen = open(ModeFixture::listed(6, tenWords));
        QVERIFY(screen);
        drive(screen, {QStringLiteral("start"), QStringLiteral("tickx12")});
        // Set before playOrStop(), since the double gives this answer when it is asked to stop.
        engine().stopAnswer = answer;

        screen->playOrStop();

        QTRY_VERIFY(engine().calls.endsWith(QStringLiteral("stop")));
        // The answer may reach the screen later than the call. Without this turn of the event
        // loop, the unconfirmed row could pass just because it looked too early.
        QCoreApplication::processEvents();
        if (answer == 1) {
            QCOMPARE(screen->state(), ListenScreen::State::stopped);
            QCOMPARE(screen->progress(), 0.0);
            QVERIFY(!screen->progressCounting());
        } else {
            QCOMPARE(screen->state(), ListenScreen::State::playing);
            // Twelve ticks of sixty: the count is kept, neither reset nor stopped.
            QVERIFY(qFuzzyCompare(screen->progress(), 0.2));
            QVERIFY(screen->progressCounting());
        }
        QVERIFY(!screen->completed());

        // "Play Audio" speaks again from the start.
        if (answer == 1) {
            // Clears the first round, so the comparison shows that the settings are made again
            // before the second "speak".
            engine().calls.clear();
            screen->playOrStop();
            QTRY_COMPARE(engine().calls, settings + QStringList{QStringLiteral("speak ") + tenWords});
        }
    }

    // A recording plays instead of speech; "Completed" unlocks only at its end.
    void recordingPlaysToItsEnd()
    {
        const ItemWithTags item = ModeFixture::listed(7, tenWords);
        const QString path = recordingFile(QStringLiteral("7.m4a"));
        // Indexed before the screen opens, because the screen looks for a recording while it
        // opens.
        blockingWait(db().recordingsDao().upsert(7, path));
        ListenScreen *screen = open(item);
        QVERIFY(screen);
        // With a recording in place no speech engine is even made.
        QVERIFY(m_engines.isEmpty());
        QCOMPARE(screen->recordingPath(), std::optional(path));
        QCOMPARE(player().calls, (QStringList{"load " + path, "play"}));
        // For a recording the state follows at once. Speech is different: it counts as playing
        // only when the engine reports its start.
        QCOMPARE(screen->state(), ListenScreen::State::playing);

        // Stopped before its end: paused; played again from the beginning.
        screen->playOrStop();
        // What the stop button does depends on completed(): before the recording has been heard to
        // its end it pauses, and afterwards it stops.
        QCOMPARE(player().calls.last(), QStringLiteral("pause"));
        QCOMPARE(screen->state(), ListenScreen::State::paused);
        QVERIFY(!screen->completed());
        screen->playOrStop();
        // Skips the first three calls, "load", "play" and "pause". The second "load" is what takes
        // the recording back to its beginning.
        QTRY_COMPARE(player().calls.mid(3), (QStringList{"load " + path, "play"}));
        QCOMPARE(screen->state(), ListenScreen::State::playing);
        // The same player is loaded again rather than a second one made.
        QCOMPARE(m_players.size(), 1);

        // Only this unlocks "Completed" for a recording: the pause and the second start above did
        // not.
        player().reachEnd();
        QVERIFY(screen->completed());
        QCOMPARE(screen->state(), ListenScreen::State::stopped);
        QCOMPARE(screen->progress(), 0.0); // no count for a recording

        // Once completed, "Stop Audio" stops rather than pauses.
        screen->playOrStop();
        QTRY_COMPARE(screen->state(), ListenScreen::State::playing);
        screen->playOrStop();
        QCOMPARE(player().calls.last(), QStringLiteral("stop"));
        QCOMPARE(screen->state(), ListenScreen::State::stopped);
        QVERIFY(screen->completed());
    }

    // Nothing to play: a logged error, the screen stopped and still usable,
    // "Listen Later" leaving it without writing anything.
    void nothingToPlay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("recording"); // a file name that does not exist, or none
        QTest::addColumn<QString>("speakError");
        // PATH in a row is replaced in the test by the full path, which is put together only
        // there.
        QTest::addColumn<QString>("logged");
        QTest::newRow("empty text") << "" << "" << "" << "error: there is no text to speak";
        QTest::newRow("blank text") << " \n " << "" << "" << "error: there is no text to speak";
        QTest::newRow("no speech engine") << tenWords << "" << "no speech engine is installed"
                                          << "error: no speech engine is installed";
        QTest::newRow("recording deleted") << tenWords << "gone.m4a" << ""
                                           << "error: there is no recording at PATH";
    }
    void nothingToPlay()
    {
        QFETCH(QString, text);
        QFETCH(QString, recording);
        QFETCH(QString, speakError);
        QFETCH(QString, logged);
        const ItemWithTags item = ModeFixture::listed(8, text);
        QString path;
        if (!recording.isEmpty()) {
            path = QDir(documentsDirectory()).filePath(recording);
            // The index names a file that was never created, as if it had been deleted after
            // recording.
            blockingWait(db().recordingsDao().upsert(8, path));
        }
        m_speakError = speakError;
        // Begins before open(), unlike in speechEvents(), since the error is logged while the
        // screen opens.
        LogCapture lines;
        ListenScreen *screen = open(item);
        QVERIFY(screen);
        // The log is polled because the failure may come after open() has returned: the wait there
        // ends at the first call on a double.
        QTRY_VERIFY(lines.has(QString(logged).replace(QStringLiteral("PATH"), path)));
        QCOMPARE(screen->state(), ListenScreen::State::stopped);
        QVERIFY(!screen->playing());
        QVERIFY(!screen->completed());
        // The settings are made before the text is found to be blank, so they are in the list with
        // no "speak" after them.
        if (text.trimmed().isEmpty())
            QCOMPARE(engine().calls, settings); // nothing spoken

        // "Play Audio" tries again and fails the same way.
        lines.clear();
        // The log was cleared just before, so the wait below can only be met by a second error and
        // not by the first.
        screen->playOrStop();
        QTRY_VERIFY(lines.has(QString(logged).replace(QStringLiteral("PATH"), path)));
        QVERIFY(!screen->playing());

        QPointer<ListenScreen> alive(screen);
        // Nothing was completed, so this is the way out without a grade.
        screen->_done();
        QTRY_COMPARE(stack().depth(), 1);
        QCOMPARE(count(QStringLiteral("practice_changes")), none);
    }

    // _done() serves both buttons and goes by completed(). Here it leaves one change with grade 3;
    // in listenLaterWritesNothing() the same call leaves none.
    void completedGrades3AndLeaves()
    {
        ListenScreen *screen = open(ModeFixture::listed(9, tenWords));
        QVERIFY(screen);
        drive(screen, {QStringLiteral("start"), QStringLiteral("complete")});
        QVERIFY(screen->completed());

        screen->_done();

        // Leaving is waited for first. The change has to be stored by the time the screen is gone,
        // as the query below does not try again.
        QTRY_COMPARE(stack().depth(), 1);
        const QList<PracticeChange> rows = blockingWait(db().run([](SqlConnection &connection) {
            return connection.select(QStringLiteral("SELECT * FROM practice_changes"), {}, PracticeChanges::read);
        }));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().itemId(), 9);
        QCOMPARE(rows.first().schedule().grade, 3);
    }

    void listenLaterWritesNothing()
    {
        ListenScreen *screen = open(ModeFixture::listed(10, tenWords));
        QVERIFY(screen);
        // Five ticks of sixty, well short of completing the mode by the count.
        drive(screen, {QStringLiteral("start"), QStringLiteral("tickx5")});
        screen->_done();
        QTRY_COMPARE(stack().depth(), 1);
        QCOMPARE(count(QStringLiteral("practice_changes")), none);
        QCOMPARE(count(QStringLiteral("recordings")), none);
    }

    // Closing stops the speech without waiting, cancels the count and
    // releases the player; late engine events change nothing.
    void closingLetsGoOfEverything()
    {
        ListenScreen *speaking = open(ModeFixture::listed(11, tenWords));
        QVERIFY(speaking);
        drive(speaking, {QStringLiteral("start"), QStringLiteral("tickx3")});
        // A QPointer turns null when its object is destroyed. The test needs that because back()
        // may destroy the screen at once or leave it for later, and each case has its own checks
        // below.
        QPointer<ListenScreen> closing(speaking);
        QPointer<TextToSpeech> tts(&engine());
        // The journal is shared with the engine, so this copy can still be read after the engine
        // has gone. Going through engine() after back() could touch a destroyed object.
        const auto spoken = engine().journal;
        LogCapture lines;
        nav().back();
        QCOMPARE(spoken->last(), QStringLiteral("stop"));
        if (closing) {
            QVERIFY(!closing->progressCounting());
            // The engine reports its end after the screen was closed: the screen must no longer
            // log or act on it.
            Q_EMIT tts->completed();
            QVERIFY(!lines.has(QStringLiteral("Complete")));
        } else {
            QVERIFY(!tts); // the engine went with the screen
        }

        const ItemWithTags recorded = ModeFixture::listed(12, tenWords);
        blockingWait(db().recordingsDao().upsert(12, recordingFile(QStringLiteral("12.m4a"))));
        QVERIFY(open(recorded));
        // Taken before back() for the same reason as the engine's journal above.
        const auto played = player().journal;
        nav().back();
        QCOMPARE(played->last(), QStringLiteral("release"));
    }

    // The part's scale (rate 0.5 and pitch 1.0 normal) onto Qt's (−1…1, 0 normal).
    void speechSettingsOnQtsScale_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("qtRate");
        QTest::addColumn<double>("pitch");
        QTest::addColumn<double>("qtPitch");
        // The rate is stretched evenly from 0…1 to -1…1: 2 × 0.4 - 1 = -0.2.
        QTest::newRow("the listen mode's") << 0.4 << -0.2 << 1.0 << 0.0;
        QTest::newRow("normal") << 0.5 << 0.0 << 1.0 << 0.0;
        // Pitch is not spread evenly as the rate is: 0.5, 1 and 2 land on -1, 0 and 1, so half and
        // double the normal pitch are the two ends.
        QTest::newRow("ends") << 0.0 << -1.0 << 0.5 << -1.0;
        QTest::newRow("other ends") << 1.0 << 1.0 << 2.0 << 1.0;
        // Values outside the scale are held at its ends: a rate of 3 would come to 5 and is cut to
        // 1, and a pitch of 0 gives -1.
        QTest::newRow("beyond") << 3.0 << 1.0 << 0.0 << -1.0;
    }
    void speechSettingsOnQtsScale()
    {
        QFETCH(double, rate);
        QFETCH(double, qtRate);
        QFETCH(double, pitch);
        QFETCH(double, qtPitch);
        QVERIFY(qFuzzyCompare(1 + QtTextToSpeech::engineRate(rate), 1 + qtRate));
        QVERIFY(qFuzzyCompare(1 + QtTextToSpeech::enginePitch(pitch), 1 + qtPitch));
    }
};

QTEST_MAIN(ListenScreenTest)
#include "listen.screen.test.moc"
