#include "frame.scheduler.h"

#include <QQuickWindow>

FrameScheduler &FrameScheduler::instance()
{
    static FrameScheduler scheduler;
    return scheduler;
}

void FrameScheduler::afterNextFrame(std::function<void()> callback)
{
    m_pending.push_back(std::move(callback));
    if (m_window)
        m_window->update(); // make sure a frame comes
}

void FrameScheduler::attach(QQuickWindow *window)
{
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    m_window = window;
    if (window)
        connect(window, &QQuickWindow::frameSwapped, this, &FrameScheduler::frameDrawn, Qt::QueuedConnection);
}

void FrameScheduler::frameDrawn()
{
    // Callbacks scheduled while these run wait for the frame after.
    auto due = std::move(m_pending);
    m_pending.clear();
    for (auto &callback : due)
        callback();
}
