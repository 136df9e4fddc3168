/*
 * Gives a test process sound devices by running the audio-rig script, one child process per
 * action, with the action first and the rig's folder second. start() joins the rig named in
 * KARDIA_AUDIO_RIG or makes a folder and starts one; m_ownDir is set in the second case alone and
 * decides whether stop() has anything to do. The other actions need the m_dir that start() fills
 * in, and go through run(), which waits for the script while events are still handled.
 */
#include "audio_rig.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QtDebug>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const QString script = QStringLiteral(KARDIA_AUDIO_RIG_SCRIPT);

} // namespace

AudioRig::AudioRig() = default;

QAudioFormat AudioRig::micFormat()
{
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

void AudioRig::endProcess(int status)
{
    // _Exit skips the clean-up of exit() and need not flush stdio buffers, so output still held
    // there could be lost.
    std::fflush(nullptr);
    std::_Exit(status);
}

AudioRig::~AudioRig()
{
    stop();
}

bool AudioRig::start()
{
    const QString given = qEnvironmentVariable("KARDIA_AUDIO_RIG");
    if (!given.isEmpty()) {
        m_dir = given;
        if (QFileInfo(m_dir + QStringLiteral("/mic.fifo")).exists())
            return true;
        qWarning() << "KARDIA_AUDIO_RIG names" << m_dir << "but no rig runs there";
        return false;
    }
    // A short folder: the daemon's socket path must fit in 108 bytes.
    m_ownDir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/audio-rig.XXXXXX"));
    if (!m_ownDir->isValid()) {
        qWarning() << "cannot make a folder for the audio rig:" << m_ownDir->errorString();
        return false;
    }
    m_dir = m_ownDir->path();
    // On failure m_ownDir stays set, so the destructor still runs the script's stop and removes
    // the folder.
    if (!run({QStringLiteral("start"), m_dir, QString::number(::getpid())}))
        return false;
    // Read by the PulseAudio client library when Qt Multimedia first connects.
    qputenv("XDG_RUNTIME_DIR", m_dir.toLocal8Bit());
    qputenv("PULSE_SERVER", "unix:" + m_dir.toLocal8Bit() + "/pulse/native");
    return true;
}

void AudioRig::stop()
{
    if (!m_ownDir)
        return;
    // The daemon goes first, as its socket lies in the folder that reset() deletes. A second call
    // finds no m_ownDir and returns.
    run({QStringLiteral("stop"), m_dir});
    m_ownDir.reset();
}

bool AudioRig::unplug()
{
    return run({QStringLiteral("stop"), m_dir});
}

bool AudioRig::speak(const QString &text)
{
    return speak(QStringList{text});
}

bool AudioRig::speak(const QStringList &parts)
{
    return run(QStringList{QStringLiteral("speak"), m_dir} + parts);
}

QString AudioRig::render(const QString &text)
{
    const QString wav = QStringLiteral("%1/rendered-%2.wav").arg(m_dir).arg(++m_rendered);
    return run({QStringLiteral("render"), m_dir, wav, text}) ? wav : QString();
}

bool AudioRig::play(const QString &wavPath)
{
    return run({QStringLiteral("play"), m_dir, wavPath});
}

bool AudioRig::silence(double seconds)
{
    return run({QStringLiteral("silence"), m_dir, QString::number(seconds)});
}

bool AudioRig::noise(double seconds)
{
    return run({QStringLiteral("noise"), m_dir, QString::number(seconds)});
}

int AudioRig::microphoneReaders()
{
    QByteArray output;
    if (!run({QStringLiteral("readers"), m_dir}, &output))
        return -1;
    bool number = false;
    const int readers = output.trimmed().toInt(&number);
    return number ? readers : -1;
}

bool AudioRig::run(const QStringList &arguments, QByteArray *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The event loop keeps turning meanwhile, so recorders and players in
    // this process go on receiving their media events.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that failed to start sends no finished(), so this is what ends the loop; after a
    // crash finished() does come.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    // Only a rig that has gone wrong takes this long (a microphone nobody reads).
    QTimer::singleShot(60000, &process, &QProcess::kill);
    process.start(script, arguments);
    // A start that has already failed called quit() before exec(), which has no effect on a later
    // exec(); entering the loop then would hang.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    const QByteArray said = process.readAll();
    // A run killed by the timer shows as a crash exit. A failed start leaves the exit status and
    // code at their normal values, so it needs its own test.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || process.error() == QProcess::FailedToStart) {
        qWarning().noquote() << "audio-rig" << arguments.join(u' ') << "failed:" << process.errorString() << "\n"
                             << said;
        return false;
    }
    if (output)
        *output = said;
    return true;
}
