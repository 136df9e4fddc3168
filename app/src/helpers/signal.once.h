#pragma once

#include <QObject>
#include <coroutine>

// Awaits the next emission of an argument-less signal, resuming from the
// event loop. Unlike QCoro's signal awaiter, which stays connected until its
// queued call arrives (so a signal emitted twice meanwhile calls into a
// coroutine that has finished), this connection ends with the first emission.
template<typename T, typename Signal>
class SignalOnce
{
public:
    SignalOnce(T *object, Signal signal) : m_object(object), m_signal(signal) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        QObject::connect(m_object, m_signal, m_object, [waiter] { waiter.resume(); },
                         Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    void await_resume() const noexcept {}

private:
    T *m_object;
    Signal m_signal;
};
