#pragma once

#include <QElapsedTimer>

// Milliseconds on a clock that never jumps, for the in-memory caches.
inline qint64 monotonicMilliseconds()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}
