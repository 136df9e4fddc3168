// Listening to what is due, through DueListening and the Practice tab's
// screen class, with a speech engine and a player that are doubles: the
// queue and its order, each item's steps, recordings before speech, pause
// and play, moving at both ends, the end, sign-out, and that nothing is graded.
#include "practice_list_helpers.h"
#include "blocking_wait.h"
#include "db.fixture.h"
#include "fake_audio_player.h"
#include "fake_text_to_speech.h"
#include "fault_server.h"
#include "log_capture.h"
#include "shell.fixture.h"

#include "db/database.h"
#include "db/practicechanges.db.h"
#include "db/recordings.dao.h"
#include "http/http.client.h"
#include "platform/paths.h"
#include "platform/platform.factory.h"
#include "screens/practice/practice.items.screen.h"
#include "services/due.listening.h"
#include "services/practice.service.h"
#include "services/sign.out.service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <chrono>

using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

const QString stamp = QStringLiteral("2024-05-01T09:30:12");

QString daysAgo(int days)
{
    return utcTimeStamp(system_clock::now() - hours(24 * days));
}

PracticeWithItemWithTags entry(qint64 id, qint64 interval, const QString &lastChange)
{
    return {Practice(0, id, Schedule{interval > 0 ? 3 : 0, interval, interval > 0 ? 2 : 0, 2.5, lastChange}),
            ItemWithTags{Item(id, QStringLiteral("Item %1").arg(id), QStringLiteral("Text %1").arg(id), stamp, 0),
                         {Tag(3, QStringLiteral("Comfort"), stamp, 0, 1), Tag(4, QStringLiteral("Psalms"), stamp, 0, 1)},
                         {},
                         {}}};
}

ListeningTrack track(qint64 id)
{
    return {id, QStringLiteral("Item %1").arg(id), QStringLiteral("Text %1").arg(id), {}};
}

// A file where a recording would lie (the player double only checks it is there).
QString recordingFile(qint64 itemId)
{
    const QString path = QDir(documentsDirectory()).filePath(QStringLiteral("listen-%1.m4a").arg(itemId));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}

QList<PracticeChange> journal()
{
    return blockingWait(db().run([](SqlConnection &connection) {
        return connection.select(QStringLiteral("SELECT * FROM practice_changes"), {}, PracticeChanges::read);
    }));
}

} // namespace

class DueListeningTest : public QObject
{
    Q_OBJECT

    FaultServer m_server;
    // The calls of each engine and player made, in the order they were made;
    // each serves one step, so together they are in order.
    QList<std::shared_ptr<QStringList>> m_journals;

    // Every call: "speak Item 1", "load <path>", "play", "pause", …
    QStringList calls() const
    {
        QStringList all;
        for (const auto &journal : m_journals)
            all += *journal;
        return all;
    }

    // An item on the list, where a recording can be indexed for it.
    static void listed(qint64 id)
    {
        blockingWait(PracticeService::g().add(entry(id, 0, stamp).itemWithTags, false));
    }

    DueListening &listening() { return DueListening::g(); }

    DueListening &begin(milliseconds pause, const QList<ListeningTrack> &tracks)
    {
        auto &made = gi.registerSingleton(std::make_unique<DueListening>(pause));
        made.start(tracks);
        return made;
    }

    FakeTextToSpeech *engine() { return dynamic_cast<FakeTextToSpeech *>(listening().speechEngine()); }
    FakeAudioPlayer *player() { return dynamic_cast<FakeAudioPlayer *>(listening().player()); }

    // What was read aloud, in order.
    QStringList spoken() const
    {
        QStringList said;
        for (const QString &call : calls()) {
            if (call.startsWith(QLatin1String("speak ")))
                said.append(call.mid(6));
        }
        return said;
    }

    // Ends the utterance under way as the engine would at its end.
    void finishSpeech()
    {
        QTRY_VERIFY(engine() && engine()->speaking);
        engine()->finish(&TextToSpeech::completed);
    }

    // Waits until the item's pause has begun.
    void waitForPause() { QTRY_COMPARE(listening().step(), DueListening::Step::pause); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        blockingWait(initHttpClient());
        httpClient().setBaseUrl(m_server.baseUrl());
        blockingWait(initDatabase());
    }

    void init()
    {
        startShell();
        startRun();
        m_server.clearRequests();
        m_server.answer("practice/Get", FaultServer::response(200, "[]"));
        m_journals.clear();
        gi.registerSingleton(std::make_unique<PracticeService>());
        gi.registerSingleton(std::make_unique<PlatformFactory<TextToSpeech>>([this] {
            auto engine = std::make_unique<FakeTextToSpeech>();
            m_journals.append(engine->journal);
            return engine;
        }));
        gi.registerSingleton(std::make_unique<PlatformFactory<AudioPlayer>>([this] {
            auto player = std::make_unique<FakeAudioPlayer>();
            m_journals.append(player->journal);
            return player;
        }));
    }

    void cleanup() { NavService::g().navigator()->closeAll(); }

    void cleanupTestCase()
    {
        gi.reset();
        closeDatabase();
    }

    // The Practice tab hands over what a review would take, overdue first,
    // then due today, then new, in the list's own order; later ones are left out. Each
    // track carries the item's title, text and tags.
    void queueIsTheDueItemsInListOrder()
    {
        m_server.answer("practice/Get",
                        FaultServer::response(200, listJson({entry(1, 6, daysAgo(1)), entry(2, 0, daysAgo(3)),
                                                             entry(3, 1, daysAgo(2)), entry(4, 1, daysAgo(1)),
                                                             entry(5, 2, daysAgo(6))})));
        blockingWait(PracticeService::g().getAll());
        gi.registerSingleton(std::make_unique<DueListening>(1h));
        PracticeItemsScreen screen;
        QTRY_VERIFY(!screen.items()->loading());
        QCOMPARE(screen.listenCount(), 4);
        QCOMPARE(screen.reviewCount(), 4);

        screen.startListening();

        QVERIFY(listening().active());
        QStringList titles;
        for (const ListeningTrack &queued : listening().tracks())
            titles.append(queued.title);
        QCOMPARE(titles, (QStringList{"Item 5", "Item 3", "Item 4", "Item 2"}));
        QCOMPARE(listening().tracks().first().text, QStringLiteral("Text 5"));
        QCOMPARE(listening().tracks().first().tags, (QStringList{"Comfort", "Psalms"}));
        QCOMPARE(listening().position(), QStringLiteral("1 of 4"));
        QCOMPARE(spoken(), QStringList{"Item 5"});
    }

    // Nothing due: the button has nothing to start.
    void nothingDueStartsNothing()
    {
        m_server.answer("practice/Get", FaultServer::response(200, listJson({entry(1, 3, daysAgo(1)),
                                                                             entry(2, 5, daysAgo(1))})));
        blockingWait(PracticeService::g().getAll());
        gi.registerSingleton(std::make_unique<DueListening>(1h));
        PracticeItemsScreen screen;
        QTRY_VERIFY(!screen.items()->loading());
        QCOMPARE(screen.listenCount(), 0);
        screen.startListening();
        QVERIFY(!listening().active());
        QVERIFY(calls().isEmpty());
    }

    // Title, then the recording when there is one (else the text), then the
    // pause, which lasts its time, then the next item; after the last item's
    // pause listening ends by itself. Nothing is graded or sent.
    void titleThenRecordingOrTextThenPause()
    {
        listed(1);
        const QString recording = recordingFile(1);
        blockingWait(db().recordingsDao().upsert(1, recording));
        begin(150ms, {track(1), track(2)});

        QCOMPARE(listening().step(), DueListening::Step::title);
        QCOMPARE(calls(), (QStringList{"volume 1", "rate 0.4", "pitch 1", "speak Item 1"}));
        finishSpeech();
        QTRY_VERIFY(player() && player()->playing);
        QCOMPARE(calls().mid(4), (QStringList{"load " + recording, "play"}));
        QCOMPARE(spoken(), QStringList{"Item 1"}); // the recording, not the text

        QElapsedTimer sincePause;
        player()->reachEnd();
        sincePause.start();
        QTRY_COMPARE(spoken(), (QStringList{"Item 1", "Item 2"}));
        QVERIFY2(sincePause.elapsed() >= 150, qPrintable(QString::number(sincePause.elapsed())));
        // The player was let go of once played, before the pause.
        QCOMPARE(calls().mid(6), (QStringList{"release", "volume 1", "rate 0.4", "pitch 1", "speak Item 2"}));
        QCOMPARE(listening().index(), 1);
        QCOMPARE(listening().position(), QStringLiteral("2 of 2"));
        QCOMPARE(listening().title(), QStringLiteral("Item 2"));
        finishSpeech();
        QTRY_COMPARE(spoken(), (QStringList{"Item 1", "Item 2", "Text 2"})); // no recording: the text
        finishSpeech();
        QTRY_VERIFY(!listening().active());
        QCOMPARE(listening().count(), 0);
        QVERIFY(listening().title().isEmpty());

        QVERIFY(journal().isEmpty());
        for (const FaultServer::Request &request : m_server.requests())
            QCOMPARE(request.method, QByteArray("GET"));
    }

    // A recording that will not play, found missing on loading or failing
    // while it plays: the text is read instead, and the log says so once.
    void recordingThatWillNotPlayIsReadInstead_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("missing file") << false;
        QTest::newRow("playback error") << true;
    }
    void recordingThatWillNotPlayIsReadInstead()
    {
        QFETCH(bool, fileThere);
        const QString path = fileThere ? recordingFile(7) : QDir(documentsDirectory()).filePath("gone.m4a");
        listed(7);
        blockingWait(db().recordingsDao().upsert(7, path));
        LogCapture lines;
        begin(1h, {track(7)});
        finishSpeech();
        QTRY_VERIFY(calls().contains("load " + path));
        if (fileThere) {
            QTRY_VERIFY(player() && player()->playing);
            player()->fail(QStringLiteral("the decoder gave up"));
        }
        QTRY_COMPARE(spoken(), (QStringList{"Item 7", "Text 7"}));
        const QStringList told = lines.messages().filter(QStringLiteral("will not play"));
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(QLatin1String("listening: the recording of item 7 will not play (")),
                 qPrintable(told.first()));
        QVERIFY(told.first().endsWith(QLatin1String("); reading the text instead")));
        finishSpeech();
        waitForPause();
    }

    // Pause and play in each step: speech starts its utterance again, a
    // recording goes on from where it was (no second load), the pause
    // between items starts again.
    void pauseAndPlay()
    {
        listed(1);
        const QString recording = recordingFile(1);
        blockingWait(db().recordingsDao().upsert(1, recording));
        begin(1h, {track(1), track(2)});

        QTRY_VERIFY(engine());
        listening().playPause();
        QCOMPARE(listening().state(), DueListening::State::paused);
        QVERIFY(listening().active());
        QVERIFY(!listening().speechEngine()); // its utterance ended
        listening().playPause();
        QCOMPARE(listening().state(), DueListening::State::playing);
        QTRY_COMPARE(spoken(), (QStringList{"Item 1", "Item 1"}));

        finishSpeech();
        QTRY_VERIFY(player() && player()->playing);
        listening().pause();
        QCOMPARE(calls().last(), QStringLiteral("pause"));
        QVERIFY(player());
        listening().play();
        QTRY_VERIFY(player()->playing);
        QCOMPARE(calls().filter(QStringLiteral("load ")).size(), 1);
        QCOMPARE(calls().mid(calls().size() - 2), (QStringList{"pause", "play"}));

        player()->reachEnd();
        waitForPause();
        listening().pause();
        listening().play();
        QCOMPARE(listening().step(), DueListening::Step::pause);
        QCOMPARE(spoken(), (QStringList{"Item 1", "Item 1"})); // still pausing, not on to item 2
        QVERIFY(listening().playing());
    }

    // previous() at the first item starts it again; next() moves on;
    // previous() goes back; next() at the last item ends listening. Paused,
    // a move stays paused at the start of its item.
    void nextAndPreviousAtBothEnds()
    {
        begin(1h, {track(1), track(2), track(3)});
        QTRY_COMPARE(spoken(), QStringList{"Item 1"});

        listening().previous();
        QCOMPARE(listening().index(), 0);
        QTRY_COMPARE(spoken(), (QStringList{"Item 1", "Item 1"}));

        listening().next();
        QCOMPARE(listening().index(), 1);
        QTRY_COMPARE(spoken().last(), QStringLiteral("Item 2"));
        listening().next();
        QTRY_COMPARE(spoken().last(), QStringLiteral("Item 3"));
        QCOMPARE(listening().position(), QStringLiteral("3 of 3"));
        QVERIFY(!listening().canGoNext());

        listening().previous();
        QCOMPARE(listening().index(), 1);
        QTRY_COMPARE(spoken().last(), QStringLiteral("Item 2"));

        listening().pause();
        const qsizetype said = spoken().size();
        listening().next();
        QCOMPARE(listening().index(), 2);
        QCOMPARE(listening().state(), DueListening::State::paused);
        QCOMPARE(spoken().size(), said);
        listening().play();
        QTRY_COMPARE(spoken().last(), QStringLiteral("Item 3"));

        listening().next();
        QVERIFY(!listening().active());
        QVERIFY(!listening().speechEngine());
        QCOMPARE(listening().state(), DueListening::State::stopped);
        // Stopped, the buttons do nothing.
        listening().play();
        listening().next();
        QVERIFY(!listening().active());
    }

    // stop() ends what plays at once, from any step.
    void stopEndsAtOnce()
    {
        listed(1);
        const QString recording = recordingFile(1);
        blockingWait(db().recordingsDao().upsert(1, recording));
        begin(1h, {track(1), track(2)});
        finishSpeech();
        QTRY_VERIFY(player() && player()->playing);
        listening().stop();
        QVERIFY(!listening().active());
        QVERIFY(!listening().player());
        QCOMPARE(calls().last(), QStringLiteral("release"));
    }

    // Every way out of the account signs the user out here, and listening
    // ends with it; so does a user that goes while paused.
    void stopsAtSignOut_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::newRow("playing") << false;
        QTest::newRow("paused") << true;
    }
    void stopsAtSignOut()
    {
        QFETCH(bool, paused);
        AuthenticatedService::g().setUser(QStringLiteral(R"({"id":1,"email":"ann@example.org","name":""})"));
        begin(1h, {track(1), track(2)});
        QTRY_VERIFY(engine());
        if (paused)
            listening().pause();
        blockingWait(SignOutService::leave());
        QVERIFY(!AuthenticatedService::g().isAuthenticated());
        QVERIFY(!listening().active());
        QVERIFY(!listening().speechEngine());
    }
};

QTEST_GUILESS_MAIN(DueListeningTest)
#include "due.listening.test.moc"
