/*
 * A single-shot timer and a failure count turn calls of failed() into spaced due() signals; a
 * succeeded request clears the count and fires a planned try early.
 */
#include "retry.loop.h"

#include "http/http.client.h"

#include <algorithm>

RetryLoop::RetryLoop(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RetryLoop::due);
    // A run without a server (tests of the screens alone) has no client to follow.
    if (!hasHttpClient())
        return;
    connect(&httpClient(), &HttpClient::requestSucceeded, this, [this] {
        m_failures = 0;
        if (m_timer.isActive()) {
            // Stopped before due() goes out, so a listener that fails again at once plans a new
            // round.
            m_timer.stop();
            Q_EMIT due();
        }
    });
}

std::chrono::seconds RetryLoop::failed()
{
    if (m_timer.isActive())
        return std::chrono::duration_cast<std::chrono::seconds>(m_timer.remainingTimeAsDuration());
    const std::chrono::seconds wait = delayAfter(m_failures++);
    m_timer.start(wait);
    return wait;
}

void RetryLoop::stop()
{
    m_timer.stop();
    m_failures = 0;
}

std::chrono::seconds RetryLoop::delayAfter(int failures)
{
    // Doubles from 3 seconds to 192 after six failures; seven would give 384, cut to 300.
    return std::min(std::chrono::seconds(3 << std::clamp(failures, 0, 7)), std::chrono::seconds(300));
}
