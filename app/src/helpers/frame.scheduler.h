#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <functional>
#include <vector>

// Runs callbacks once, after the next frame has been drawn, in the order
// they were scheduled. The window's frameSwapped drives it; tests call
// frameDrawn() themselves.
class FrameScheduler : public QObject
{
    Q_OBJECT

public:
    static FrameScheduler &instance();

    void afterNextFrame(std::function<void()> callback);
    void attach(QQuickWindow *window);
    void frameDrawn();

private:
    std::vector<std::function<void()>> m_pending;
    QPointer<QQuickWindow> m_window; // a closed window leaves it null
};

inline void afterNextFrame(std::function<void()> callback)
{
    FrameScheduler::instance().afterNextFrame(std::move(callback));
}
