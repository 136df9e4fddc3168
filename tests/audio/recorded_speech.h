#pragma once

#include "mp4_audio.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cmath>

// The loudest sample of the decoded file, 0 to 1; -1 when it could not be
// decoded within 30 s.
inline double loudestSample(const QString &path)
{
    QAudioDecoder decoder;
    decoder.setSource(QUrl::fromLocalFile(path));
    double peak = 0;
    bool done = false;
    QObject::connect(&decoder, &QAudioDecoder::bufferReady, &decoder, [&] {
        const QAudioBuffer buffer = decoder.read();
        const QAudioFormat format = buffer.format();
        const char *data = buffer.constData<char>();
        for (qsizetype at = 0; at + format.bytesPerSample() <= buffer.byteCount(); at += format.bytesPerSample())
            peak = std::max(peak, double(std::abs(format.normalizedSampleValue(data + at))));
    });
    QObject::connect(&decoder, &QAudioDecoder::finished, &decoder, [&] { done = true; });
    QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), &decoder, [&] { done = true; });
    decoder.start();
    if (!QTest::qWaitFor([&] { return done; }, 30000))
        return -1;
    return peak;
}

// What a recording of the rig's speech must be: an MPEG-4 file whose audio
// track is AAC-LC at 44.1 kHz in stereo, that QMediaPlayer loads and plays to
// its end (on the rig's speaker), lasting at least minMs and not silent.
// Empty when it is all that; otherwise what is wrong.
inline QString recordedSpeechFault(const QString &path, qint64 minMs = 1500)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open ") + path;
    const std::optional<Mp4Audio> audio = readMp4Audio(file.readAll());
    if (!audio)
        return QStringLiteral("no MPEG-4 audio track in ") + path;
    if (audio->objectType != 2 || audio->sampleRate != 44100 || audio->channels != 2)
        return QStringLiteral("%1: object type %2, %3 Hz, %4 channels instead of AAC-LC (2), 44100 Hz, 2 channels")
            .arg(path)
            .arg(audio->objectType)
            .arg(audio->sampleRate)
            .arg(audio->channels);

    QMediaPlayer player;
    QAudioOutput output;
    player.setAudioOutput(&output);
    player.setSource(QUrl::fromLocalFile(path));
    player.play();
    QTest::qWaitFor([&] { return player.mediaStatus() == QMediaPlayer::EndOfMedia || player.error() != QMediaPlayer::NoError; },
                    30000);
    if (player.error() != QMediaPlayer::NoError)
        return path + QStringLiteral(" does not play: ") + player.errorString();
    if (player.mediaStatus() != QMediaPlayer::EndOfMedia)
        return path + QStringLiteral(" did not play to its end within 30 s");
    // The speech is in the file, not only a header or silence.
    if (player.duration() < minMs)
        return QStringLiteral("%1 lasts %2 ms").arg(path).arg(player.duration());
    if (const double peak = loudestSample(path); peak <= 0.1)
        return QStringLiteral("%1 is silent (loudest sample %2)").arg(path).arg(peak);
    return {};
}
