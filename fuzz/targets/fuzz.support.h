#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The fuzzer's input as the readers receive it: a body's raw bytes, or the
// body decoded as UTF-8 the way the network code decodes it.
namespace fuzz {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

inline QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A property the code promises; a broken one stops the run like a crash.
inline void require(bool holds)
{
    if (!holds)
        __builtin_trap();
}

} // namespace fuzz
