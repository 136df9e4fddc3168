/*
 * Holds one pending action beside a single-shot timer; each new call overwrites the action, so
 * only the last one runs.
 */
#include "debouncer.h"

Debouncer::Debouncer(std::chrono::milliseconds interval, QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Taken first: the action may queue the next call.
        const auto action = std::exchange(m_action, nullptr);
        if (action)
            action();
    });
}

void Debouncer::call(std::function<void()> action)
{
    m_action = std::move(action);
    // Starting a running timer restarts it, so the wait counts from the latest call.
    m_timer.start();
}

void Debouncer::cancel()
{
    m_timer.stop();
    m_action = nullptr;
}
