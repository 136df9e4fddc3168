// The listen screen on the audio rig with the real Qt parts: flite reads the
// text aloud into the rig's speaker, and a recording made by the real
// recorder plays back to its end.
#include "audio_rig.h"
#include "blocking_wait.h"
#include "db.fixture.h"
#include "log_capture.h"
#include "shell.fixture.h"

#include "db/database.h"
#include "db/practicechanges.db.h"
#include "db/recordings.dao.h"
#include "http/http.client.h"
#include "platform/audio.player.h"
#include "platform/audio.recorder.h"
#include "platform/platform.factory.h"
#include "platform/platform.h"
#include "platform/qt.audio.player.h"
#include "platform/qt.text.to.speech.h"
#include "screens/practice/listen.screen.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString stamp = QStringLiteral("2024-05-01T09:30:12");
const QString shortText = QStringLiteral("The Lord is my shepherd; I shall not want.");
const QString longText = QStringLiteral(
    "He maketh me to lie down in green pastures: he leadeth me beside the still waters. He restoreth my soul: he "
    "leadeth me in the paths of righteousness for his name's sake.");

QList<PracticeChange> journal()
{
    return blockingWait(db().run([](SqlConnection &connection) {
        return connection.select(QStringLiteral("SELECT * FROM practice_changes"), {}, PracticeChanges::read);
    }));
}

QString dataFile(const QString &name)
{
    return QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("kardia/") + name);
}

} // namespace

class ListenScreenAudioTest : public QObject
{
    Q_OBJECT

    AudioRig m_rig;

    NavService &nav() { return NavService::g(); }

    ItemWithTags listed(qint64 id, const QString &content)
    {
        const ItemWithTags item{Item(id, QStringLiteral("Psalm 23"), content, stamp, 0), {}, {}, {}};
        blockingWait(PracticeService::g().add(item, false));
        return item;
    }

    ListenScreen *open(const ItemWithTags &item)
    {
        auto screen = std::make_unique<ListenScreen>(item);
        ListenScreen *raw = screen.get();
        nav().toScreen(std::move(screen));
        return raw;
    }

    // The real recorder: the rig reads words into the microphone.
    QString record(const QString &words)
    {
        const QString path = dataFile(QStringLiteral("%1.m4a").arg(QDateTime::currentMSecsSinceEpoch()));
        AudioRecorder &recorder = AudioRecorder::g();
        if (!blockingWait(recorder.start(path)))
            return {};
        if (!m_rig.speak(words) || !m_rig.silence(0.5))
            return {};
        blockingWait(recorder.stop());
        return QFile::exists(path) ? path : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("kardia"));
        QVERIFY(m_rig.start());
        // Grades go to the server too; none answers here, which changes nothing locally.
        blockingWait(initHttpClient());
        httpClient().setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    }

    void init()
    {
        startShell();
        startRun();
        registerPlatformServices();
        gi.registerSingleton(std::make_unique<PracticeService>());
        nav().navigator()->push(QStringLiteral("/below"), std::make_unique<Screen>(QStringLiteral("Below.qml")));
    }

    void cleanup() { nav().navigator()->closeAll(); }

    void cleanupTestCase()
    {
        gi.reset();
        closeDatabase();
    }

    // Opening reads the text aloud; the count reaches its end and
    // "Completed" grades the item 3.
    void openingSpeaksTheText()
    {
        LogCapture lines;
        ListenScreen *screen = open(listed(1, shortText));
        QTRY_VERIFY_WITH_TIMEOUT(lines.has(QStringLiteral("Playing")), 10000);
        auto *tts = qobject_cast<QtTextToSpeech *>(screen->speechEngine());
        QVERIFY(tts);
        QVERIFY2(tts->engine() == QStringLiteral("flite") || tts->engine() == QStringLiteral("speechd"),
                 qPrintable(tts->engine()));
        QVERIFY(!screen->player());
        QCOMPARE(screen->state(), ListenScreen::State::playing);
        QTRY_VERIFY_WITH_TIMEOUT(lines.has(QStringLiteral("Complete")), 20000);
        const QStringList told
            = lines.messages().filter(QRegularExpression(QStringLiteral("^(Playing|Complete|Cancel|error)")));
        QCOMPARE(told, (QStringList{QStringLiteral("Playing"), QStringLiteral("Complete")}));
        QCOMPARE(screen->progress(), 1.0);
        QVERIFY(screen->completed());
        QCOMPARE(screen->state(), ListenScreen::State::stopped);

        screen->_done();

        QTRY_COMPARE(nav().navigator()->depth(), 1);
        const QList<PracticeChange> rows = journal();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().schedule().grade, 3);
    }

    // "Stop Audio" while the engine speaks: stopped, the count back at 0;
    // "Play Audio" reads it again.
    void stopDuringSpeech()
    {
        LogCapture lines;
        ListenScreen *screen = open(listed(2, longText));
        QTRY_VERIFY_WITH_TIMEOUT(screen->progress() > 0.05, 10000);
        QVERIFY(screen->playing());

        screen->playOrStop();

        QTRY_COMPARE(screen->state(), ListenScreen::State::stopped);
        QCOMPARE(screen->progress(), 0.0);
        QVERIFY(!screen->progressCounting());
        QVERIFY(!screen->completed());
        QTRY_VERIFY(lines.has(QStringLiteral("Cancel")));
        QVERIFY(!lines.has(QStringLiteral("Complete")));

        lines.clear();
        screen->playOrStop();
        QTRY_VERIFY_WITH_TIMEOUT(lines.has(QStringLiteral("Playing")), 10000);
        QVERIFY(screen->playing());
    }

    // A recording made by the recorder plays instead of speech; "Stop Audio"
    // in the first playback pauses; "Play Audio" starts it again; its end
    // unlocks "Completed".
    void recordingPlaysToItsEnd()
    {
        const ItemWithTags item = listed(3, shortText);
        const QString path = record(shortText);
        QVERIFY(!path.isEmpty());
        blockingWait(db().recordingsDao().upsert(3, path));

        ListenScreen *screen = open(item);
        QTRY_VERIFY_WITH_TIMEOUT(screen->playing(), 10000);
        QVERIFY(!screen->speechEngine());
        auto *player = qobject_cast<QtAudioPlayer *>(screen->player());
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 1000, 10000);
        screen->playOrStop();
        QCOMPARE(screen->state(), ListenScreen::State::paused);
        QCOMPARE(player->processingState(), AudioPlayer::ProcessingState::ready);
        QVERIFY(player->position() >= 1000);

        screen->playOrStop();
        QTRY_VERIFY_WITH_TIMEOUT(screen->playing(), 10000);
        QVERIFY2(player->position() < 500, qPrintable(QString::number(player->position()))); // from the start
        QVERIFY(!screen->completed());
        QTRY_VERIFY_WITH_TIMEOUT(screen->completed(), 20000);
        QCOMPARE(screen->state(), ListenScreen::State::stopped);
        QCOMPARE(screen->player()->processingState(), AudioPlayer::ProcessingState::completed);
        QCOMPARE(screen->progress(), 0.0);

        // Played again after the end; "Stop Audio" now stops.
        screen->playOrStop();
        QTRY_VERIFY_WITH_TIMEOUT(screen->playing(), 10000);
        screen->playOrStop();
        QCOMPARE(screen->state(), ListenScreen::State::stopped);
        QVERIFY(screen->completed());
    }

    // The engine itself: a speak request completes once the text has been
    // spoken to its end, with one start and one completion. These texts at
    // the listen mode's rate are ones Qt 6.4's flite plug-in drops with an
    // "Audio streaming error" on the first try.
    void speechEngineSpeaksToTheEnd_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("psalm") << "The Lord is my shepherd I shall not want";
        QTest::newRow("philippians") << "I can do all things through Christ which strengtheneth me";
        QTest::newRow("ten words") << "one two three four five six seven eight nine ten";
    }
    void speechEngineSpeaksToTheEnd()
    {
        QFETCH(QString, text);
        QtTextToSpeech tts;
        QSignalSpy started(&tts, &TextToSpeech::started);
        QSignalSpy completed(&tts, &TextToSpeech::completed);
        QSignalSpy errors(&tts, &TextToSpeech::errorOccurred);
        blockingWait(tts.setVolume(1.0));
        blockingWait(tts.setSpeechRate(0.4));
        blockingWait(tts.setPitch(1.0));
        QElapsedTimer spoken;
        spoken.start();
        blockingWait(tts.speak(text), std::chrono::seconds(30));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.isEmpty() ? QString() : errors.first().first().toString()));
        QCOMPARE(started.size(), 1);
        QCOMPARE(completed.size(), 1);
        QVERIFY2(spoken.elapsed() > 1500, qPrintable(QString::number(spoken.elapsed()))); // it was heard, not dropped
    }

    // A recording that is gone or is not audio, or no speech engine at all:
    // the error logged, nothing playing, and "Listen Later" still leaves.
    void nothingPlayable_data()
    {
        QTest::addColumn<QString>("recording"); // "deleted", "not audio" or none
        QTest::addColumn<bool>("engine");
        QTest::newRow("recording deleted") << "deleted" << true;
        QTest::newRow("recording not audio") << "not audio" << true;
        QTest::newRow("no speech engine") << "" << false;
    }
    void nothingPlayable()
    {
        QFETCH(QString, recording);
        QFETCH(bool, engine);
        const ItemWithTags item = listed(4, shortText);
        if (recording == QStringLiteral("deleted")) {
            blockingWait(db().recordingsDao().upsert(4, dataFile(QStringLiteral("1700000000000.m4a"))));
        } else if (recording == QStringLiteral("not audio")) {
            const QString path = dataFile(QStringLiteral("1700000000001.m4a"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("These are words, not sound.\n");
            file.close();
            blockingWait(db().recordingsDao().upsert(4, path));
        }
        if (!engine) {
            PlatformFactory<TextToSpeech>::g().make = [] {
                return std::make_unique<QtTextToSpeech>(QStringList{QStringLiteral("no-such-engine")});
            };
        }
        LogCapture lines;
        ListenScreen *screen = open(item);
        QTRY_VERIFY_WITH_TIMEOUT(lines.hasStartingWith(QStringLiteral("error: ")), 15000);
        QCOMPARE(screen->state(), ListenScreen::State::stopped);
        QVERIFY(!screen->completed());
        if (!engine)
            QVERIFY(lines.has(QStringLiteral("error: no speech engine is installed")));

        // "Play Audio" fails the same way and leaves the button usable.
        lines.clear();
        screen->playOrStop();
        QTRY_VERIFY_WITH_TIMEOUT(lines.hasStartingWith(QStringLiteral("error: ")), 15000);
        QVERIFY(!screen->playing());

        screen->_done();
        QTRY_COMPARE(nav().navigator()->depth(), 1);
        QVERIFY(journal().isEmpty());
    }
};

KARDIA_AUDIO_TEST_MAIN(ListenScreenAudioTest)
#include "listen.screen.test.moc"
