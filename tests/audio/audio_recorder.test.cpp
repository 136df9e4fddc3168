// The Qt recorder on the audio rig: real QMediaRecorder and QMediaPlayer,
// the rig's pipe as the microphone and its null sink as the speaker.
#include "audio_rig.h"
#include "blocking_wait.h"
#include "recorded_speech.h"

#include "platform/qt.audio.recorder.h"

#include <QAudioSource>
#include <QDateTime>
#include <QDir>
#include <QMediaDevices>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

class AudioRecorderTest : public QObject
{
    Q_OBJECT

private:
    AudioRig m_rig;
    QTemporaryDir m_dir;

    // As the record screen names its files.
    QString recordingPath() const
    {
        static qint64 last = 0;
        last = std::max(last + 1, QDateTime::currentMSecsSinceEpoch());
        return m_dir.filePath(QString::number(last) + QStringLiteral(".m4a"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_rig.start());
    }

    void twoRecordingsGiveTwoPlayableFiles()
    {
        QtAudioRecorder recorder;
        QSignalSpy errors(&recorder, &AudioRecorder::errorOccurred);
        QStringList paths;
        for (const QString &words : {QStringLiteral("The Lord is my shepherd"), QStringLiteral("I shall not want")}) {
            const QString path = recordingPath();
            QVERIFY(blockingWait(recorder.start(path)));
            QVERIFY(recorder.isRecording());
            QVERIFY(m_rig.speak(words));
            QVERIFY(m_rig.silence(0.5));
            blockingWait(recorder.stop());
            QVERIFY(!recorder.isRecording());
            paths.append(path);
        }
        QCOMPARE(errors.size(), 0);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList({QFileInfo(paths[0]).fileName(), QFileInfo(paths[1]).fileName()}));

        for (const QString &path : paths) {
            const QString fault = recordedSpeechFault(path);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }

    // A recorder that has let go of the microphone after a recording:
    // another reader (the speech recogniser) opens it and hears what is said.
    void releasedMicrophoneIsFree()
    {
        QtAudioRecorder recorder;
        QVERIFY(blockingWait(recorder.start(recordingPath())));
        QVERIFY(m_rig.speak(QStringLiteral("For God so loved the world")));
        recorder.releaseMicrophone(); // recording: ignored
        QVERIFY(recorder.isRecording());
        blockingWait(recorder.stop());
        QVERIFY(!recorder.isRecording());
        recorder.releaseMicrophone();

        QAudioSource source(QMediaDevices::defaultAudioInput(), AudioRig::micFormat());
        QIODevice *input = source.start();
        QVERIFY(input);
        qint64 heard = 0;
        connect(input, &QIODevice::readyRead, this, [&] { heard += input->readAll().size(); });
        QVERIFY(m_rig.speak(QStringLiteral("that he gave his only begotten Son")));
        QVERIFY2(heard > 16000 * 2, qPrintable(QString::number(heard))); // over a second of it
        source.stop();
    }

    // Stopped while a start waits for its new pipeline to settle: the start
    // is called off at once, nothing records, no file is left, and the next
    // start records.
    void stopWhileStartingCallsTheStartOff()
    {
        QtAudioRecorder recorder;
        QSignalSpy errors(&recorder, &AudioRecorder::errorOccurred);
        QSignalSpy changes(&recorder, &AudioRecorder::recordingChanged);
        const QString path = recordingPath();
        // Shared: a start that outlives a failed check still has it.
        const auto started = std::make_shared<std::optional<bool>>();
        [](QCoro::Task<bool> start, std::shared_ptr<std::optional<bool>> started) -> QCoro::Task<> {
            *started = co_await std::move(start);
        }(recorder.start(path), started);
        QVERIFY(!*started);
        blockingWait(recorder.stop());
        QCOMPARE(*started, std::optional(false));
        QVERIFY(!recorder.isRecording());
        QCOMPARE(changes.size(), 0);
        QCOMPARE(errors.size(), 0);

        const QString next = recordingPath();
        QVERIFY(blockingWait(recorder.start(next)));
        QVERIFY(m_rig.speak(QStringLiteral("The Lord is my shepherd")));
        QVERIFY(m_rig.silence(0.5));
        blockingWait(recorder.stop());
        QCOMPARE(errors.size(), 0);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).filter(QFileInfo(path).fileName()), QStringList());
        const QString fault = recordedSpeechFault(next);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void withoutMicrophoneNothingStarts()
    {
        QtAudioRecorder recorder([] { return QAudioDevice(); });
        QSignalSpy errors(&recorder, &AudioRecorder::errorOccurred);
        QSignalSpy changes(&recorder, &AudioRecorder::recordingChanged);
        const QString path = recordingPath();

        QVERIFY(!blockingWait(recorder.start(path)));
        QVERIFY(!recorder.isRecording());
        QCOMPARE(errors.size(), 1);
        QCOMPARE(changes.size(), 0);
        QVERIFY(!QFileInfo::exists(path));
        blockingWait(recorder.stop()); // idle: nothing to do
        QCOMPARE(changes.size(), 0);
    }
};

KARDIA_AUDIO_TEST_MAIN(AudioRecorderTest)
#include "audio_recorder.test.moc"
