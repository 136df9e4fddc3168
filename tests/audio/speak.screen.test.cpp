// The speak screen with the real PocketSphinx recogniser on the audio rig:
// flite recites into the pipe microphone and the screen follows the text.
#include "audio_rig.h"
#include "blocking_wait.h"
#include "db.fixture.h"
#include "fault_server.h"
#include "log_capture.h"
#include "shell.fixture.h"

#include "db/database.h"
#include "db/practicechanges.db.h"
#include "helpers/frame.scheduler.h"
#include "http/http.client.h"
#include "platform/platform.h"
#include "platform/pocketsphinx.recognizer.h"
#include "screens/practice/speak.screen.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

#include <QAudioSource>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTest>
#include <chrono>

using namespace std::chrono_literals;

namespace {

const QString stamp = QStringLiteral("2024-05-01T09:30:12");
const QString psalm = QStringLiteral("The LORD is my shepherd; I shall not want.");
const QString supplied = QStringLiteral("answering for you");

QList<PracticeChange> journal()
{
    return blockingWait(db().run([](SqlConnection &connection) {
        return connection.select(QStringLiteral("SELECT * FROM practice_changes"), {}, PracticeChanges::read);
    }));
}

// Someone else listening in the room: the rig's microphone is read only
// while something records from it, and speech must reach it while the
// recogniser has let it go.
class Listener
{
public:
    Listener()
    {
        m_source = std::make_unique<QAudioSource>(QMediaDevices::defaultAudioInput(), AudioRig::micFormat());
        QIODevice *input = m_source->start();
        QObject::connect(input, &QIODevice::readyRead, input, [input] { input->readAll(); });
    }
    ~Listener() { m_source->stop(); }

private:
    std::unique_ptr<QAudioSource> m_source;
};

} // namespace

class SpeakScreenRigTest : public QObject
{
    Q_OBJECT

    AudioRig m_rig;
    FaultServer m_server; // takes the graded schedule

    NavService &nav() { return NavService::g(); }
    SpeechRecognizer &speech() { return SpeechRecognizer::g(); }

    ItemWithTags listed(qint64 id, const QString &content)
    {
        const ItemWithTags item{Item(id, QStringLiteral("Psalm 23:1"), content, stamp, 0), {}, {}, {}};
        blockingWait(PracticeService::g().add(item, false));
        return item;
    }

    // Opened after its first frame; returns once the first run listens.
    SpeakScreen *openListening(const ItemWithTags &item, std::chrono::milliseconds wordInterval = 4s)
    {
        auto screen = std::make_unique<SpeakScreen>(item);
        screen->setWordInterval(wordInterval);
        SpeakScreen *raw = screen.get();
        nav().toScreen(std::move(screen));
        FrameScheduler::instance().frameDrawn();
        if (!QTest::qWaitFor([&] { return raw->isListening(); }, 20000))
            return nullptr;
        return raw;
    }

    // Grades with "Completed" and checks the journal holds a 5.
    void completeAndGrade(SpeakScreen *screen)
    {
        QVERIFY(screen->completed());
        screen->_done();
        QTRY_COMPARE(nav().navigator()->depth(), 1);
        const QList<PracticeChange> rows = journal();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().schedule().grade, 5);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("kardia"));
        QVERIFY(m_rig.start());
        QVERIFY(m_server.listen());
        m_server.answer("practice/Get", FaultServer::response(200, "[]"));
        blockingWait(initHttpClient());
        httpClient().setBaseUrl(m_server.baseUrl());
    }

    void init()
    {
        startShell();
        startRun();
        registerPlatformServices();
        QVERIFY(dynamic_cast<PocketSphinxRecognizer *>(&speech()));
        gi.registerSingleton(std::make_unique<PracticeService>());
        nav().navigator()->push(QStringLiteral("/below"), std::make_unique<Screen>(QStringLiteral("Below.qml")));
    }

    void cleanup() { nav().navigator()->closeAll(); }

    void cleanupTestCase()
    {
        gi.reset();
        closeDatabase();
    }

    // Speech completes the text long before the timer could (nine words
    // would take it 36 s). After a false start the words next to it can be
    // lost in flite's run of speech and come from the timer; the rest of the
    // verse still counts as it is heard. On a loaded machine the rig's pipe
    // microphone can drop a buffer, so even a clean recitation may lose a
    // word to the timer; eight of nine heard still shows the following.
    void recitationCompletes_data()
    {
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<int>("mostSupplied");
        QTest::newRow("Psalm 23:1") << QStringLiteral("The Lord is my shepherd, I shall not want.") << 1;
        QTest::newRow("a false start") << QStringLiteral("Well, now. The Lord is my shepherd, I shall not want.") << 4;
    }
    void recitationCompletes()
    {
        QFETCH(QString, spoken);
        QFETCH(int, mostSupplied);
        LogCapture log;
        SpeakScreen *screen = openListening(listed(1, psalm));
        QVERIFY(screen);
        QVERIFY(m_rig.speak(spoken));
        QVERIFY(m_rig.silence(1));
        // Time for the final result on a loaded machine; what shows that speech
        // did the work is how few words the timer supplied.
        QTRY_VERIFY2_WITH_TIMEOUT(screen->completed(), qPrintable(screen->recognizedText()), 10000 + 4000 * mostSupplied);
        QCOMPARE(screen->matchedWordCount(), 9);
        QVERIFY2(log.messages().count(supplied) <= mostSupplied, qPrintable(log.messages().join(u'\n')));
        QVERIFY(!screen->isListening());
        completeAndGrade(screen);
        QTRY_VERIFY(!speech().isListening());
    }

    // A reciter pauses for a second between verses and at a colon: the words
    // after each pause are followed as they are said, not left to the timer
    // (the rest of a 50-word passage would take it over three minutes).
    void pausingRecitationCompletes_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<int>("mostSupplied");
        QTest::newRow("Matthew 28:19-20")
            << QStringList{QStringLiteral("Go ye therefore, and teach all nations, baptizing them in the name of the "
                                          "Father, and of the Son, and of the Holy Ghost:"),
                           QStringLiteral("Teaching them to observe all things whatsoever I have commanded you:"),
                           QStringLiteral("and, lo, I am with you alway, even unto the end of the world. Amen.")}
            << 3;
        QTest::newRow("Joshua 1:8")
            << QStringList{QStringLiteral("This book of the law shall not depart out of thy mouth; but thou shalt "
                                          "meditate therein day and night, that thou mayest observe to do according "
                                          "to all that is written therein:"),
                           QStringLiteral("for then thou shalt make thy way prosperous, and then thou shalt have "
                                          "good success.")}
            << 3;
    }
    void pausingRecitationCompletes()
    {
        QFETCH(QStringList, parts);
        QFETCH(int, mostSupplied);
        LogCapture log;
        SpeakScreen *screen = openListening(listed(6, parts.join(u' ')));
        QVERIFY(screen);
        QVERIFY(m_rig.speak(parts));
        QVERIFY(m_rig.silence(1));
        const auto followed = [&] {
            const int byTimer = int(log.messages().count(supplied));
            return QStringLiteral("%1 of %2 words followed, %3 supplied; heard last: %4")
                .arg(screen->matchedWordCount() - byTimer)
                .arg(screen->totalWords())
                .arg(byTimer)
                .arg(screen->recognizedText());
        };
        QTRY_VERIFY2_WITH_TIMEOUT(screen->completed(), qPrintable(followed()), 10000 + 4000 * mostSupplied);
        qInfo().noquote() << followed();
        QVERIFY2(log.messages().count(supplied) <= mostSupplied, qPrintable(followed()));
        completeAndGrade(screen);
    }

    // Nothing said: one word every 4 seconds, then grade 5.
    void silenceSuppliesAWordEveryFourSeconds()
    {
        LogCapture log;
        SpeakScreen *screen = openListening(listed(2, QStringLiteral("Jesus wept.")));
        QVERIFY(screen);
        QElapsedTimer clock;
        clock.start();
        QList<qint64> at;
        connect(screen, &SpeakScreen::progressChanged, this, [&] { at << clock.elapsed(); });
        while (!screen->completed() && clock.elapsed() < 15000)
            QVERIFY(m_rig.silence(0.5));
        QCOMPARE(at.size(), 2);
        QVERIFY2(at[0] >= 3500 && at[0] <= 5000, qPrintable(QString::number(at[0])));
        QVERIFY2(at[1] - at[0] >= 3800 && at[1] - at[0] <= 4500, qPrintable(QString::number(at[1] - at[0])));
        QCOMPARE(log.messages().count(supplied), 2);
        completeAndGrade(screen);
    }

    // After "Stop Speaking" nothing is heard and no run starts, while the
    // timer goes on supplying words.
    void stopSpeakingKeepsTheTimer()
    {
        SpeakScreen *screen = openListening(listed(3, psalm), 400ms);
        QVERIFY(screen);
        screen->_stopListening();
        QVERIFY(!screen->isListening());
        QTRY_VERIFY(!speech().isListening());
        Listener listener;
        QVERIFY(m_rig.speak(QStringLiteral("The Lord is my shepherd, I shall not want.")));
        QTRY_VERIFY_WITH_TIMEOUT(screen->completed(), 10000);
        QVERIFY(!screen->isListening());
        QVERIFY(!speech().isListening());
        QCOMPARE(screen->recognizedText(), QString());
        completeAndGrade(screen);
    }

    // Left mid-recitation: what is heard afterwards changes nothing.
    void closingDuringARun()
    {
        LogCapture log;
        QPointer<SpeakScreen> screen = openListening(listed(4, psalm));
        QVERIFY(screen);
        QVERIFY(m_rig.speak(QStringLiteral("The Lord is")));
        screen->_done(); // "Speak Later"
        QTRY_COMPARE(nav().navigator()->depth(), 1);
        const int matched = screen ? screen->matchedWordCount() : -1;
        const int lines = int(log.lines().size());
        Listener listener;
        QVERIFY(m_rig.speak(QStringLiteral("my shepherd, I shall not want.")));
        QVERIFY(m_rig.silence(1.5));
        QTRY_VERIFY(!speech().isListening());
        if (screen)
            QCOMPARE(screen->matchedWordCount(), matched);
        const QStringList after = log.messages().mid(lines);
        QVERIFY2(!after.contains(QStringLiteral("restarting")), qPrintable(after.join(u'\n')));
        QVERIFY(!after.contains(supplied));
        QCOMPARE(journal().size(), 0);
    }

    // Noise, or a text with nothing to say: the timer still brings the
    // practice to its end.
    void badInputStillCompletes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("noise");
        QTest::newRow("noise only") << psalm << true;
        QTest::newRow("one punctuation mark") << QStringLiteral("—") << false;
    }
    void badInputStillCompletes()
    {
        QFETCH(QString, text);
        QFETCH(bool, noise);
        SpeakScreen *screen = openListening(listed(5, text), 300ms);
        QVERIFY(screen);
        QElapsedTimer clock;
        clock.start();
        while (!screen->completed() && clock.elapsed() < 15000)
            QVERIFY(noise ? m_rig.noise(0.5) : m_rig.silence(0.5));
        QVERIFY(screen->completed());
        completeAndGrade(screen);
    }
};

KARDIA_AUDIO_TEST_MAIN(SpeakScreenRigTest)
#include "speak.screen.test.moc"
