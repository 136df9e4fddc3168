// Recitation benchmark: flite recites each passage once into the rig's
// microphone; the speak screen follows it with the real recogniser and its
// 4-second timer supplies whatever was not heard.
#include "audio_rig.h"
#include "blocking_wait.h"
#include "db.fixture.h"
#include "log_capture.h"
#include "passage.reference.h"
#include "scripture.library.h"
#include "shell.fixture.h"

#include "helpers/frame.scheduler.h"
#include "helpers/word.helper.h"
#include "platform/platform.h"
#include "platform/pocketsphinx.recognizer.h"
#include "screens/practice/speak.screen.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Twelve candidates for ten places: the loop passes over a reference whose text is not found or
// whose length does not suit, and stops once ten have been recited.
const QStringList references{
    QStringLiteral("John 3:16"),      QStringLiteral("Hebrews 11:1"),   QStringLiteral("Romans 8:28"),
    QStringLiteral("Philippians 4:13"), QStringLiteral("Isaiah 40:31"), QStringLiteral("Jeremiah 29:11"),
    QStringLiteral("Psalms 46:1"),    QStringLiteral("Psalms 119:105"), QStringLiteral("Micah 6:8"),
    QStringLiteral("James 1:5"),      QStringLiteral("Joshua 1:9"),     QStringLiteral("Proverbs 3:5-6"),
};

int runBench(int argc, char *argv[])
{
    // Both variables are set before QGuiApplication is constructed, because Qt picks its platform
    // plugin there. Offscreen needs no display, and XDG_DATA_HOME moves Qt's standard data folder
    // into the temporary one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kardia-bench"));
    AudioRig rig;
    if (!rig.start())
        return 1;
    ScriptureLibrary library;
    startShell();
    blockingWait(initDatabase());
    registerPlatformServices();
    // The cast is unchecked, so it relies on the platform services having registered this very
    // recogniser; the decoding and audio totals at the end are read through it.
    auto &speech = static_cast<PocketSphinxRecognizer &>(SpeechRecognizer::g());

    std::printf("%-18s %5s %7s %9s\n", "passage", "words", "spoken", "seconds");
    int passages = 0, allWords = 0, allSpoken = 0;
    for (const QString &reference : references) {
        if (passages == 10)
            break;
        const PassageReading reading = PassageReading::of(reference);
        const std::optional<Passage> passage =
            reading.reference ? library.passage(QStringLiteral("KJV"), *reading.reference, reference) : std::nullopt;
        if (!passage)
            continue;
        const QString text = passage->verses.join(QLatin1Char(' '));
        const int words = int(WordService::getBySpace(text).size());
        // Both bounds are inclusive: 8 and 40 words are recited, 7 and 41 are not. A passage
        // skipped here uses up neither a place among the ten nor an item id.
        if (words < 8 || words > 40)
            continue;
        ++passages;
        const ItemWithTags item{Item(passages, reference, text, QStringLiteral("2024"), 0), {}, {}, {}};
        auto made = std::make_unique<SpeakScreen>(item);
        // Ownership moves to the navigator on the next line, so this plain pointer is kept for
        // polling and finishing the screen.
        SpeakScreen *screen = made.get();
        NavService::g().toScreen(std::move(made));
        FrameScheduler::instance().frameDrawn();
        QTest::qWaitFor([&] { return screen->isListening(); }, 20000);

        // A new capture for each passage keeps the count of supplied words from carrying over.
        LogCapture log;
        QElapsedTimer clock;
        clock.start();
        rig.speak(text);
        // Half-second stretches of silence follow the recitation until the screen completes. The
        // 300-second limit counts from before the speaking began.
        while (!screen->completed() && clock.elapsed() < 300000)
            rig.silence(0.5);
        // Each such message is taken as one word the timer supplied, and the rest count as heard:
        // 25 words with 2 messages give 23 spoken, 92.0%.
        const int supplied = int(log.messages().count(QStringLiteral("answering for you")));
        const int spoken = words - supplied;
        std::printf("%-18s %5d %6.1f%% %9.1f\n", qPrintable(reference), words, 100.0 * spoken / words,
                    clock.elapsed() / 1000.0);
        std::fflush(stdout);
        allWords += words;
        allSpoken += spoken;
        screen->finish();
        QTest::qWait(2500); // the microphone is let go between passages
    }
    // The overall share is weighted by words, not by passages. The lower limits on both divisors
    // avoid a division by zero when nothing was recited.
    std::printf("overall: %d of %d words by speech (%.1f%%); real-time factor %.3f (%.1f s decoded in %.2f s)\n",
                allSpoken, allWords, 100.0 * allSpoken / std::max(1, allWords),
                speech.decodingSeconds() / std::max(0.001, speech.audioSeconds()), speech.audioSeconds(),
                speech.decodingSeconds());
    NavService::g().navigator()->closeAll();
    gi.reset();
    closeDatabase();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // runBench has returned by now, so its rig, application and temporary folder are already
    // destroyed when the process ends.
    AudioRig::endProcess(runBench(argc, argv));
}
