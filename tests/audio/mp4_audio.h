#pragma once

#include <QByteArray>
#include <optional>

// The audio track of an MPEG-4 file as its sample description states it.
struct Mp4Audio
{
    int objectType = 0; // MPEG-4 audio object type: 2 is AAC-LC
    int sampleRate = 0;
    int channels = 0;
};

// Reads the first "mp4a" sample entry and its decoder configuration; none
// when the file holds no such track.
inline std::optional<Mp4Audio> readMp4Audio(const QByteArray &file)
{
    const qsizetype stsd = file.indexOf("stsd");
    const qsizetype entry = stsd < 0 ? -1 : file.indexOf("mp4a", stsd);
    const qsizetype esds = entry < 0 ? -1 : file.indexOf("esds", entry);
    if (esds < 0 || esds + 64 > file.size())
        return std::nullopt;
    const auto byte = [&file](qsizetype i) { return quint8(file.at(i)); };
    const auto u16 = [&byte](qsizetype i) { return (byte(i) << 8) | byte(i + 1); };

    qsizetype i = esds + 8; // past the type, version and flags
    // Descriptor lengths take one to four bytes of seven bits each.
    const auto descriptor = [&](quint8 tag) {
        if (byte(i++) != tag)
            return false;
        for (int k = 0; k < 4 && (byte(i++) & 0x80); ++k) {
        }
        return true;
    };
    if (!descriptor(0x03))
        return std::nullopt;
    const quint8 flags = byte(i + 2);
    i += 3;
    if (flags & 0x80)
        i += 2;
    if (flags & 0x40)
        i += 1 + byte(i);
    if (flags & 0x20)
        i += 2;
    if (!descriptor(0x04) || byte(i) != 0x40) // 0x40: MPEG-4 audio
        return std::nullopt;
    i += 13;
    if (!descriptor(0x05))
        return std::nullopt;

    static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
    const int rateIndex = ((byte(i) & 0x07) << 1) | (byte(i + 1) >> 7);
    Mp4Audio audio;
    audio.objectType = byte(i) >> 3;
    audio.sampleRate = rateIndex < 12 ? rates[rateIndex] : 0;
    audio.channels = (byte(i + 1) >> 3) & 0x0f;
    // The sample entry must agree with the decoder configuration.
    if (u16(entry + 20) != audio.channels || u16(entry + 28) != audio.sampleRate)
        return std::nullopt;
    return audio;
}
