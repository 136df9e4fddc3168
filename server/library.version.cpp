/*
 * Serves a cached library version and reads it from the store again on the first call, once the
 * interval has passed, or when this instance has made changes since the last read.
 */
#include "library.version.h"

#include "library.store.h"

#include "monotonic.clock.h"

LibraryVersion::LibraryVersion(const LibraryStore &library, qint64 interval, Clock clock)
    : m_library(library), m_interval(interval), m_clock(clock ? std::move(clock) : Clock(&monotonicMilliseconds))
{
}

qint64 LibraryVersion::current()
{
    const qint64 now = m_clock();
    // m_version starts at -1, so the first call reads. With the default interval of 250, a read at
    // 1000 serves calls up to 1249, and the call at 1250 reads again.
    if (m_version < 0 || now - m_readAt >= m_interval || m_library.localChanges() != m_localChanges) {
        // Noted before the read, so a change made in between reads again.
        m_localChanges = m_library.localChanges();
        m_version = m_library.version();
        m_readAt = now;
    }
    return m_version;
}
