// The rig itself: Qt Multimedia finds its speaker and microphone as the
// defaults, and what the rig speaks reaches the microphone.
#include "audio_rig.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QMediaDevices>
#include <QTest>

#include <algorithm>

// Checks what the other audio tests build on. If these fail, a failure there says little about the
// recorder.
class AudioRigTest : public QObject
{
    Q_OBJECT

private:
    // One rig for both tests, started once before them.
    AudioRig m_rig;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_rig.start()); }

    void defaultsAreTheRigsDevices()
    {
        const QAudioDevice input = QMediaDevices::defaultAudioInput();
        const QAudioDevice output = QMediaDevices::defaultAudioOutput();
        QVERIFY(!input.isNull());
        QVERIFY(!output.isNull());
        QCOMPARE(input.id(), QByteArray(AudioRig::micName));
        QCOMPARE(output.id(), QByteArray(AudioRig::speakerName));
    }

    void speechReachesTheMicrophone()
    {
        // Opened before the rig speaks, so that the beginning of the sentence is not missed.
        QAudioSource source(QMediaDevices::defaultAudioInput(), AudioRig::micFormat());
        QIODevice *mic = source.start();
        QVERIFY(mic);

        QVERIFY(m_rig.speak(QStringLiteral("The Lord is my shepherd")));
        // flite's voice runs well over a second; loud samples show it arrived.
        QByteArray heard;
        // Kept outside the polled expression, like the bytes heard, so both grow from one poll to
        // the next.
        qint16 loudest = 0;
        // Each retry lets the event loop run and then reads what has arrived since.
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     heard += mic->readAll();
                                     const auto *samples = reinterpret_cast<const qint16 *>(heard.constData());
                                     for (qsizetype i = 0; i < heard.size() / 2; ++i)
                                         loudest = std::max<qint16>(loudest, qAbs(samples[i]));
                                     // 32000 bytes are 16000 samples of two bytes each. The level
                                     // is needed too, because silence would also fill the buffer:
                                     // 3000 is about a tenth of the 16-bit maximum of 32767.
                                     return heard.size() >= 16000 * 2 && loudest > 3000;
                                 }()),
                                 20000);
        source.stop();
    }
};

KARDIA_AUDIO_TEST_MAIN(AudioRigTest)
#include "audio_rig.test.moc"
