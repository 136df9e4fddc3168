#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QString>
#include <functional>

// Calls for a key made while another call for it is running wait for that
// call and get its outcome (result or exception), so the work runs once.
template<typename T>
class SharedCalls
{
public:
    QCoro::Task<T> run(QString key, std::function<QCoro::Task<T>()> work)
    {
        if (const auto running = m_running.constFind(key); running != m_running.cend()) {
            QFuture<T> outcome = *running;
            co_return co_await outcome;
        }
        QPromise<T> promise;
        promise.start();
        m_running.insert(key, promise.future());
        try {
            T result = co_await work();
            m_running.remove(key);
            promise.addResult(result);
            promise.finish();
            co_return result;
        } catch (...) {
            m_running.remove(key);
            promise.setException(std::current_exception());
            promise.finish();
            throw;
        }
    }

private:
    QHash<QString, QFuture<T>> m_running;
};
