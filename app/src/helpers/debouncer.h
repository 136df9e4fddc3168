#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// Runs the last call it was given once the calls have paused for the
// interval, e.g. a passage preview while pickers are still turning.
class Debouncer : public QObject
{
    Q_OBJECT

public:
    explicit Debouncer(std::chrono::milliseconds interval, QObject *parent = nullptr);

    void setInterval(std::chrono::milliseconds interval) { m_timer.setInterval(interval); }
    std::chrono::milliseconds interval() const { return m_timer.intervalAsDuration(); }

    // Replaces any waiting call and starts the interval again.
    void call(std::function<void()> action);
    // Drops the waiting call.
    void cancel();
    bool isWaiting() const { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_action;
};
