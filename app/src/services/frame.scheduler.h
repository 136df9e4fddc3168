#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QQuickWindow;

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
    QQuickWindow *m_window = nullptr;
};

inline void afterNextFrame(std::function<void()> callback)
{
    FrameScheduler::instance().afterNextFrame(std::move(callback));
}
