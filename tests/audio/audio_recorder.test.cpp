// The Qt recorder on the audio rig: real QMediaRecorder and QMediaPlayer,
// the rig's pipe as the microphone and its null sink as the speaker.
#include "audio_rig.h"
#include "blocking_wait.h"
#include "mp4_audio.h"

#include "platform/qt.audio.recorder.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioOutput>
#include <QDateTime>
#include <QDir>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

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

    // The loudest sample of the decoded file, 0 to 1.
    static double loudest(const QString &path)
    {
        QAudioDecoder decoder;
        decoder.setSource(QUrl::fromLocalFile(path));
        double peak = 0;
        bool done = false;
        connect(&decoder, &QAudioDecoder::bufferReady, &decoder, [&] {
            const QAudioBuffer buffer = decoder.read();
            const QAudioFormat format = buffer.format();
            const char *data = buffer.constData<char>();
            for (qsizetype at = 0; at + format.bytesPerSample() <= buffer.byteCount(); at += format.bytesPerSample())
                peak = std::max(peak, double(std::abs(format.normalizedSampleValue(data + at))));
        });
        connect(&decoder, &QAudioDecoder::finished, &decoder, [&] { done = true; });
        connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &decoder, [&] { done = true; });
        decoder.start();
        if (!QTest::qWaitFor([&] { return done; }, 30000))
            return -1;
        return peak;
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
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const std::optional<Mp4Audio> audio = readMp4Audio(file.readAll());
            QVERIFY2(audio, qPrintable(path));
            QCOMPARE(audio->objectType, 2); // AAC-LC
            QCOMPARE(audio->sampleRate, 44100);
            QCOMPARE(audio->channels, 2);

            QMediaPlayer player;
            QAudioOutput output;
            player.setAudioOutput(&output);
            player.setSource(QUrl::fromLocalFile(path));
            player.play();
            QTRY_COMPARE_WITH_TIMEOUT(player.mediaStatus(), QMediaPlayer::EndOfMedia, 30000);
            QCOMPARE(player.error(), QMediaPlayer::NoError);
            // The speech is in the file, not a header or silence.
            QVERIFY2(player.duration() >= 1500, qPrintable(QString::number(player.duration())));
            QVERIFY(loudest(path) > 0.1);
        }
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

QTEST_MAIN(AudioRecorderTest)
#include "audio_recorder.test.moc"
