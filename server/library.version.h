#pragma once

#include <functional>

#include <QtGlobal>

class LibraryStore;

// The library's version for the cached library answers, read from the
// database at most once per interval: another instance's change shows
// within that time. A change through this instance shows at once.
class LibraryVersion
{
public:
    using Clock = std::function<qint64()>; // monotonic milliseconds

    static constexpr qint64 defaultInterval = 250;

    explicit LibraryVersion(const LibraryStore &library, qint64 interval = defaultInterval, Clock clock = {});

    qint64 current();

private:
    const LibraryStore &m_library;
    qint64 m_interval;
    Clock m_clock;
    qint64 m_version = -1;
    qint64 m_readAt = 0;
    quint64 m_localChanges = 0;
};
