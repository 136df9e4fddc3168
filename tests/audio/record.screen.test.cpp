// The record screen with the real Qt recorder on the audio rig: the rig's pipe
// is the microphone, flite reads into it, and the files the screen leaves in
// the data folder must play back.
#include "audio_rig.h"
#include "blocking_wait.h"
#include "db.fixture.h"
#include "recorded_speech.h"
#include "shell.fixture.h"

#include "db/database.h"
#include "db/recordings.dao.h"
#include "platform/platform.h"
#include "platform/qt.audio.recorder.h"
#include "screens/practice/record.screen.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString stamp = QStringLiteral("2024-05-01T09:30:12");

std::optional<Recording> recordingOf(qint64 itemId)
{
    return blockingWait(db().recordingsDao().getByItemId(itemId));
}

// "<XDG data>/kardia": where the application keeps its files.
QString dataFolder()
{
    return QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("kardia"));
}

QStringList recordingsInDataFolder()
{
    return QDir(dataFolder()).entryList({QStringLiteral("*.m4a"), QStringLiteral("*.mp4")}, QDir::Files, QDir::Name);
}

// "<data folder>/<ms since 1970>.m4a" with the start time between before and after.
bool namedByStartTime(const QString &path, qint64 before, qint64 after)
{
    const QFileInfo info(path);
    bool number = false;
    const qint64 ms = info.completeBaseName().toLongLong(&number);
    return info.absolutePath() == dataFolder() && info.suffix() == QStringLiteral("m4a") && number && ms >= before
        && ms <= after;
}

} // namespace

class RecordScreenTest : public QObject
{
    Q_OBJECT

    AudioRig m_rig;

    NavService &nav() { return NavService::g(); }
    AudioRecorder &recorder() { return AudioRecorder::g(); }

    // An item on the local practice list only: the server is never asked.
    ItemWithTags listed(qint64 id)
    {
        const ItemWithTags item{Item(id, QStringLiteral("Psalm 23:1"), QStringLiteral("The Lord is my shepherd"), stamp, 0),
                                {},
                                {},
                                {}};
        blockingWait(PracticeService::g().add(item, false));
        return item;
    }

    RecordScreen *open(const ItemWithTags &item)
    {
        auto screen = std::make_unique<RecordScreen>(item);
        RecordScreen *raw = screen.get();
        nav().toScreen(std::move(screen));
        return raw;
    }

    // The microphone button, then the wait until the recorder runs.
    QString startRecording(RecordScreen *screen)
    {
        screen->toggleRecording();
        if (!QTest::qWaitFor([&] { return screen->recording(); }, 15000))
            return {};
        return screen->path().value_or(QString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("kardia"));
        QVERIFY(m_rig.start());
    }

    // A new run: empty store, no recordings, the real recorder, a screen
    // below the record screen.
    void init()
    {
        for (const QString &name : recordingsInDataFolder())
            QVERIFY(QFile::remove(QDir(dataFolder()).filePath(name)));
        startShell();
        startRun();
        registerPlatformServices();
        QVERIFY(dynamic_cast<QtAudioRecorder *>(&recorder()));
        gi.registerSingleton(std::make_unique<PracticeService>());
        nav().navigator()->push(QStringLiteral("/below"), std::make_unique<Screen>(QStringLiteral("Below.qml")));
    }

    void cleanup() { nav().navigator()->closeAll(); }

    void cleanupTestCase()
    {
        gi.reset();
        closeDatabase();
    }

    void twoRecordingsOnOneVisit()
    {
        const ItemWithTags item = listed(21);
        RecordScreen *screen = open(item);
        QSignalSpy errors(&recorder(), &AudioRecorder::errorOccurred);

        QStringList paths;
        for (const QString &words : {QStringLiteral("The Lord is my shepherd"), QStringLiteral("I shall not want")}) {
            if (!paths.isEmpty()) { // each start names a new file
                const qint64 previous = QFileInfo(paths.last()).completeBaseName().toLongLong();
                QTRY_VERIFY(QDateTime::currentMSecsSinceEpoch() > previous);
            }
            const qint64 before = QDateTime::currentMSecsSinceEpoch();
            const QString path = startRecording(screen);
            const qint64 after = QDateTime::currentMSecsSinceEpoch();
            QVERIFY2(namedByStartTime(path, before, after), qPrintable(path));
            QVERIFY(recorder().isRecording());

            QVERIFY(m_rig.speak(words));
            QVERIFY2(m_rig.silence(0.5), qPrintable(words));
            screen->toggleRecording();
            // Stored once the file is whole.
            QTRY_COMPARE_WITH_TIMEOUT(recordingOf(item.item.id()), std::optional(Recording(item.item.id(), path)), 15000);
            QVERIFY(!screen->recording());
            QVERIFY(!recorder().isRecording());
            paths.append(path);
        }

        QCOMPARE(errors.size(), 0);
        QVERIFY(paths[0] != paths[1]);
        QCOMPARE(recordingsInDataFolder(), QStringList({QFileInfo(paths[0]).fileName(), QFileInfo(paths[1]).fileName()}));
        for (const QString &path : paths) {
            const QString fault = recordedSpeechFault(path);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        QCOMPARE(column(QStringLiteral("SELECT COUNT(*) FROM recordings")), QStringList{QStringLiteral("1")});
    }

    // Leaving by the back arrow while recording ends the recording and keeps it.
    void leavingWhileRecordingKeepsTheRecording()
    {
        const ItemWithTags item = listed(22);
        RecordScreen *screen = open(item);
        const QString path = startRecording(screen);
        QVERIFY(!path.isEmpty());
        QVERIFY(m_rig.speak(QStringLiteral("The Lord is my shepherd")));
        QVERIFY(m_rig.silence(0.5));

        nav().back();

        QCOMPARE(nav().navigator()->depth(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(recordingOf(item.item.id()), std::optional(Recording(item.item.id(), path)), 15000);
        QTRY_VERIFY(!recorder().isRecording());
        QCOMPARE(recordingsInDataFolder(), QStringList{QFileInfo(path).fileName()});
        const QString fault = recordedSpeechFault(path);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Left while the recording still starts (a new recorder lets its pipeline
    // settle first): nothing goes on recording, and the next visit records.
    void leavingWhileStartingRecordsNothing()
    {
        const ItemWithTags item = listed(23);
        QSignalSpy errors(&recorder(), &AudioRecorder::errorOccurred);
        RecordScreen *first = open(item);
        first->toggleRecording();
        nav().back();
        QCOMPARE(nav().navigator()->depth(), 1);

        RecordScreen *screen = open(item);
        const QString path = startRecording(screen);
        QVERIFY2(!path.isEmpty(), qPrintable(errors.isEmpty() ? QString() : errors.first().first().toString()));
        QVERIFY(m_rig.speak(QStringLiteral("I shall not want")));
        QVERIFY(m_rig.silence(0.5));
        screen->toggleRecording();
        QTRY_COMPARE_WITH_TIMEOUT(recordingOf(item.item.id()), std::optional(Recording(item.item.id(), path)), 15000);
        QVERIFY(!recorder().isRecording());
        QCOMPARE(errors.size(), 0);
        QCOMPARE(recordingsInDataFolder(), QStringList{QFileInfo(path).fileName()});
    }

    // Once the screen has gone, the microphone is free: the recorder holds
    // no stream on it, whether the user stopped or left while recording.
    void leavingLetsTheMicrophoneGo_data()
    {
        QTest::addColumn<bool>("stopFirst");
        QTest::newRow("stopped, then left") << true;
        QTest::newRow("left while recording") << false;
    }
    void leavingLetsTheMicrophoneGo()
    {
        QFETCH(bool, stopFirst);
        const ItemWithTags item = listed(24);
        RecordScreen *screen = open(item);
        const QString path = startRecording(screen);
        QVERIFY(!path.isEmpty());
        QCOMPARE(m_rig.microphoneReaders(), 1);
        QVERIFY(m_rig.speak(QStringLiteral("The Lord is my shepherd")));
        QVERIFY(m_rig.silence(0.5));
        if (stopFirst) {
            screen->toggleRecording();
            QTRY_VERIFY_WITH_TIMEOUT(!screen->recording(), 15000);
        }
        nav().back();
        QTRY_COMPARE_WITH_TIMEOUT(recordingOf(item.item.id()), std::optional(Recording(item.item.id(), path)), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(m_rig.microphoneReaders(), 0, 10000);
    }
};

KARDIA_AUDIO_TEST_MAIN(RecordScreenTest)
#include "record.screen.test.moc"
