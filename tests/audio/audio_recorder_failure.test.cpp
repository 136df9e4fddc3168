// A recorder whose device goes away mid-recording: the rig's daemon stops
// under it. Its own process, since the rig is gone afterwards.
#include "audio_rig.h"
#include "blocking_wait.h"

#include "platform/qt.audio.recorder.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class AudioRecorderFailureTest : public QObject
{
    Q_OBJECT

private:
    AudioRig m_rig;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_rig.start());
    }

    void lostDeviceEndsTheRecordingAndKeepsTheFile()
    {
        QtAudioRecorder recorder;
        QSignalSpy errors(&recorder, &AudioRecorder::errorOccurred);
        const QString path = m_dir.filePath(QStringLiteral("1714550400000.m4a"));
        QVERIFY(blockingWait(recorder.start(path)));
        QVERIFY(m_rig.speak(QStringLiteral("Blessed are the meek")));

        QVERIFY(m_rig.unplug());
        QTRY_VERIFY_WITH_TIMEOUT(!recorder.isRecording(), 30000);
        QCOMPARE(errors.size(), 1);
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".mp4")));

        blockingWait(recorder.stop()); // already idle: nothing happens
        QCOMPARE(errors.size(), 1);
    }
};

KARDIA_AUDIO_TEST_MAIN(AudioRecorderFailureTest)
#include "audio_recorder_failure.test.moc"
