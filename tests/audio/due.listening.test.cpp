// Listening to two due items on the audio rig with the real Qt parts: flite
// announces each title, the first item's recording (made by the real
// recorder) plays to its end, the second item's text is read aloud, and
// listening then ends by itself.
#include "audio_rig.h"
#include "blocking_wait.h"
#include "db.fixture.h"
#include "log_capture.h"
#include "shell.fixture.h"

#include "db/database.h"
#include "db/recordings.dao.h"
#include "http/http.client.h"
#include "platform/audio.recorder.h"
#include "platform/platform.h"
#include "platform/qt.audio.player.h"
#include "platform/qt.text.to.speech.h"
#include "services/due.listening.h"
#include "services/practice.service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

using namespace std::chrono_literals;

class DueListeningAudioTest : public QObject
{
    Q_OBJECT

    AudioRig m_rig;

    QString record(const QString &words)
    {
        const QString path = QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("kardia/listen.m4a"));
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
        // No server answers here; the item is stored locally all the same.
        blockingWait(initHttpClient());
        httpClient().setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:9/")));
        startShell();
        startRun();
        registerPlatformServices();
        gi.registerSingleton(std::make_unique<PracticeService>());
    }

    void cleanupTestCase()
    {
        gi.reset();
        closeDatabase();
    }

    void twoItemsEndToEnd()
    {
        const QString recording = record(QStringLiteral("The Lord is my shepherd"));
        QVERIFY(!recording.isEmpty());
        const QString stamp = QStringLiteral("2024-05-01T09:30:12");
        blockingWait(PracticeService::g().add(
            ItemWithTags{Item(1, QStringLiteral("Psalm 23"), QStringLiteral("The Lord is my shepherd"), stamp, 0), {}, {}, {}},
            false));
        blockingWait(db().recordingsDao().upsert(1, recording));
        auto &listening = gi.registerSingleton(std::make_unique<DueListening>(200ms));
        LogCapture lines;
        QElapsedTimer took;
        took.start();

        listening.start({{1, QStringLiteral("Psalm twenty three"), QStringLiteral("The Lord is my shepherd"), {}},
                         {2, QStringLiteral("John three sixteen"), QStringLiteral("For God so loved the world"), {}}});

        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QtTextToSpeech *>(listening.speechEngine()), 10000);
        QCOMPARE(listening.step(), DueListening::Step::title);
        QTRY_VERIFY_WITH_TIMEOUT(listening.player(), 30000);
        const QPointer<QtAudioPlayer> player = qobject_cast<QtAudioPlayer *>(listening.player());
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player && player->position() > 500, 15000); // it is heard
        QTRY_COMPARE_WITH_TIMEOUT(listening.index(), 1, 30000);
        QCOMPARE(listening.title(), QStringLiteral("John three sixteen"));
        // No recording: its text is read aloud, which takes a few seconds.
        QTRY_VERIFY_WITH_TIMEOUT(listening.step() == DueListening::Step::body
                                     && qobject_cast<QtTextToSpeech *>(listening.speechEngine()),
                                 30000);
        QVERIFY(!listening.player());
        QTRY_VERIFY_WITH_TIMEOUT(!listening.active(), 30000);

        // Two titles, a recording and a text take seconds, not a moment.
        QVERIFY2(took.elapsed() > 3000, qPrintable(QString::number(took.elapsed())));
        QVERIFY2(lines.messages().filter(QStringLiteral("listening:")).isEmpty(),
                 qPrintable(lines.messages().join(QLatin1Char('\n'))));
    }
};

KARDIA_AUDIO_TEST_MAIN(DueListeningAudioTest)
#include "due.listening.test.moc"
