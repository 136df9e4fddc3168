#pragma once

#include <QAudioFormat>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The audio rig (tests/support/audio-rig) for a test process: a private
// PulseAudio daemon with the null sink "speaker" as the default output and
// the pipe source "mic" (16 kHz mono) as the default input, so Qt Multimedia
// records and plays with no sound card.
//
//   AudioRig rig;
//   QVERIFY(rig.start());           // before anything touches Qt Multimedia
//   ... start a recording ...
//   QVERIFY(rig.speak("The Lord is my shepherd"));
//
// Tests registered with kardia_add_test(... AUDIO) run inside a rig that ctest
// starts ("audio-rig run"); start() then uses that one. Run by hand, start()
// starts a rig of its own, points this process at it and stops it again with
// the object (or when the process ends, however it ends).
class AudioRig
{
public:
    AudioRig();
    ~AudioRig();
    AudioRig(const AudioRig &) = delete;
    AudioRig &operator=(const AudioRig &) = delete;

    // On failure returns false and says why through qWarning.
    bool start();
    // Stops the daemon of a rig this object started.
    void stop();

    // flite speaks text into the microphone; returns once the samples are in
    // the daemon (the microphone takes them faster than real time).
    bool speak(const QString &text);
    // The parts one after another with a second of silence between them, as
    // a reciter pauses at a verse break or a colon.
    bool speak(const QStringList &parts);
    // The speech of speak(), made into a file of the rig's without reaching
    // the microphone; empty on failure. play() then sends it with no delay
    // for the synthesis, which a busy machine makes long.
    QString render(const QString &text);
    bool play(const QString &wavPath);
    // Silence of the given length into the microphone, the same way.
    bool silence(double seconds);
    // White noise of the given length, the same way.
    bool noise(double seconds);

    // How many streams read the microphone (a recorder or recogniser that
    // holds it open counts, recording or not); -1 when the rig cannot say.
    int microphoneReaders();

    // Stops the daemon now, whoever started it: the devices go away as an
    // unplugged sound card's would. The rig is of no further use.
    bool unplug();

    // The daemon's runtime folder (XDG_RUNTIME_DIR of its clients).
    QString dir() const { return m_dir; }

    static constexpr const char *speakerName = "speaker";
    static constexpr const char *micName = "mic";
    // What the microphone delivers: 16 kHz mono 16-bit PCM.
    static QAudioFormat micFormat();

    // Flushes the standard streams and ends the process with status, running
    // no further destructors (KARDIA_AUDIO_TEST_MAIN).
    [[noreturn]] static void endProcess(int status);

private:
    bool run(const QStringList &arguments, QByteArray *output = nullptr);

    std::unique_ptr<QTemporaryDir> m_ownDir;
    QString m_dir;
    int m_rendered = 0;
};

// QTEST_MAIN for a test that uses Qt Multimedia: the test object and the
// application object go first, in order, and then the process ends without
// the library globals' destructors. Qt 6.4 destroys its PulseAudio engine
// there and disconnects it from the daemon without the lock of its main loop,
// whose thread is still running: the two threads race over the loop's
// records, and now and then libpulse aborts the finished test
// ("io_events_please_scan == 0" in cleanup_io_events).
#define KARDIA_AUDIO_TEST_MAIN(TestObject)                                                                   \
    static int runTests(int argc, char *argv[])                                                            \
    {                                                                                                      \
        QTEST_MAIN_SETUP()                                                                                 \
        TestObject tc;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                         \
        return QTest::qExec(&tc, argc, argv);                                                              \
    }                                                                                                      \
    int main(int argc, char *argv[])                                                                       \
    {                                                                                                      \
        AudioRig::endProcess(runTests(argc, argv));                                                        \
    }
