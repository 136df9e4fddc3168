// The PocketSphinx recogniser alone on the audio rig: flite speaks into the
// pipe microphone and the recogniser follows the passage it was given.
#include "audio_rig.h"

#include "helpers/word.helper.h"
#include "platform/pocketsphinx.recognizer.h"
#include "screens/practice/speak.screen.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QTest>

namespace {

const QStringList psalm = QStringLiteral("The LORD is my shepherd; I shall not want.").split(QLatin1Char(' '));

// What a run delivered, in order.
struct Run
{
    QList<SpeechResult> results;
    QStringList statuses;
    QStringList errors;
    // Index in results of the result that came last before "notListening".
    qsizetype resultsBeforeEnd = -1;

    bool ended() const { return statuses.contains(QLatin1String(SpeechRecognizer::notListening)); }
};

QCoro::Task<bool> initialize(SpeechRecognizer &speech, Run &run)
{
    SpeechRecognizer::ErrorHandler onError = [&run](const QString &message, bool) { run.errors << message; };
    SpeechRecognizer::StatusHandler onStatus = [&run](const QString &status) {
        run.statuses << status;
        if (status == QLatin1String(SpeechRecognizer::notListening))
            run.resultsBeforeEnd = run.results.size();
    };
    return speech.initialize(std::move(onError), std::move(onStatus));
}

QCoro::Task<> listen(SpeechRecognizer &speech, Run &run, SpeechRecognizer::ListenOptions options = {})
{
    SpeechRecognizer::ResultHandler onResult = [&run](const SpeechResult &result) { run.results << result; };
    return speech.listen(options, std::move(onResult));
}

template<typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> value;
    [](QCoro::Task<T> task, std::optional<T> &value) -> QCoro::Task<> { value = co_await task; }(std::move(task), value);
    QTest::qWaitFor([&] { return value.has_value(); }, 60000);
    return value.value_or(T{});
}

void await(QCoro::Task<> task)
{
    bool done = false;
    [](QCoro::Task<> task, bool &done) -> QCoro::Task<> {
        co_await task;
        done = true;
    }(std::move(task), done);
    QTest::qWaitFor([&] { return done; }, 60000);
}

} // namespace

class SpeechRecognizerTest : public QObject
{
    Q_OBJECT

    AudioRig m_rig;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_rig.start()); }

    void unavailableWithoutAModelOrMicrophone_data()
    {
        QTest::addColumn<QString>("modelDir");
        QTest::addColumn<bool>("microphone");
        QTest::newRow("no model") << QStringLiteral("/nonexistent/model") << true;
        QTest::newRow("no microphone") << PocketSphinxRecognizer::defaultModelDir() << false;
    }
    void unavailableWithoutAModelOrMicrophone()
    {
        QFETCH(QString, modelDir);
        QFETCH(bool, microphone);
        std::function<QAudioDevice()> device;
        if (!microphone)
            device = [] { return QAudioDevice(); };
        PocketSphinxRecognizer speech(modelDir, device);
        Run run;
        QVERIFY(!await(initialize(speech, run)));
        // Asking to listen anyway starts nothing.
        await(listen(speech, run));
        QVERIFY(!speech.isListening());
        QVERIFY(!await(initialize(speech, run)));
    }

    // Partial results while the words come, then the final one, then
    // "notListening". Each row is the first utterance of a new recogniser,
    // the one heard before the recogniser has learnt the microphone.
    void followsThePassage_data()
    {
        QTest::addColumn<QString>("passage");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<int>("leastFollowed");
        // Recognition is not exact: all but one word, in order.
        QTest::newRow("Psalm 23:1") << QStringLiteral("The LORD is my shepherd; I shall not want.")
                                    << QStringLiteral("The Lord is my shepherd I shall not want") << 8;
        QTest::newRow("Hebrews 11:1")
            << QStringLiteral("Now faith is the substance of things hoped for, the evidence of things not seen.")
            << QStringLiteral("Now faith is the substance of things hoped for, the evidence of things not seen.") << 14;
    }
    void followsThePassage()
    {
        QFETCH(QString, passage);
        QFETCH(QString, spoken);
        QFETCH(int, leastFollowed);
        const QStringList words = passage.split(QLatin1Char(' '));
        PocketSphinxRecognizer speech;
        Run run;
        QVERIFY(await(initialize(speech, run)));
        speech.setExpectedWords(words, 0);
        await(listen(speech, run));
        QVERIFY(speech.isListening());
        QVERIFY(m_rig.speak(spoken));
        QVERIFY(m_rig.silence(1.5));
        QTRY_VERIFY_WITH_TIMEOUT(run.ended(), 10000);
        QVERIFY(!speech.isListening());
        QVERIFY(run.results.size() >= 2);
        QVERIFY(!run.results.first().final);
        QVERIFY(run.results.last().final);
        QCOMPARE(run.resultsBeforeEnd, run.results.size());
        const QString heard = run.results.last().best();
        QStringList target;
        for (const QString &word : words)
            target << WordService::normalize(word);
        const int followed = SpeakScreen::matchTranscript(WordService::getBySpace(heard), 0, target, 0).count;
        QVERIFY2(followed >= leastFollowed, qPrintable(heard));
        QVERIFY(speech.audioSeconds() > 2);
    }

    // A run ends on stop at once, and on the pause and listen limits.
    void runsEnd_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("listenMs");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("talk");
        QTest::newRow("stop") << 30000 << 600000 << true << false;
        QTest::newRow("pause limit") << 1000 << 600000 << false << false;
        QTest::newRow("listen limit while talking") << 30000 << 1500 << false << true;
    }
    void runsEnd()
    {
        QFETCH(int, pauseMs);
        QFETCH(int, listenMs);
        QFETCH(bool, stop);
        QFETCH(bool, talk);
        // Made before the run starts, so the speech begins well inside the
        // listen limit however long the synthesis takes.
        const QString speechFile = talk ? m_rig.render(QStringLiteral("The Lord is my shepherd, I shall not want."))
                                        : QString();
        QVERIFY(!talk || !speechFile.isEmpty());
        PocketSphinxRecognizer speech;
        Run run;
        QVERIFY(await(initialize(speech, run)));
        speech.setExpectedWords(psalm, 0);
        SpeechRecognizer::ListenOptions options;
        options.pauseFor = std::chrono::milliseconds(pauseMs);
        options.listenFor = std::chrono::milliseconds(listenMs);
        await(listen(speech, run, options));
        QElapsedTimer clock;
        clock.start();
        if (stop)
            speech.stop();
        if (talk)
            QVERIFY(m_rig.play(speechFile));
        QTRY_VERIFY_WITH_TIMEOUT(run.ended(), 10000);
        const qint64 took = clock.elapsed();
        QVERIFY2(took < std::max(pauseMs, 0) + 3000 || took < listenMs + 3000, qPrintable(QString::number(took)));
        if (stop)
            QVERIFY2(took < 1000, qPrintable(QString::number(took)));
        QVERIFY(!speech.isListening());
        // The utterance cut off by the listen limit still gives its final result.
        if (talk)
            QVERIFY(!run.results.isEmpty() && run.results.last().final);
        else
            QVERIFY(run.results.isEmpty());
    }
};

KARDIA_AUDIO_TEST_MAIN(SpeechRecognizerTest)
#include "speech.recognizer.test.moc"
