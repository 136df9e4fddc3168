#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <variant>

// A task that did not end within the limit given to blockingWait.
class BlockingWaitTimeout : public std::runtime_error
{
public:
    BlockingWaitTimeout() : std::runtime_error("the task did not end in time") {}
};

namespace blockingwait_detail {

template<typename T>
struct State
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    QEventLoop *loop = nullptr;
    std::optional<Stored> result;
    std::exception_ptr error;
    bool done = false;
};

// Shares the state, so a task still running after a time-out writes into
// memory that is still there.
template<typename T>
QCoro::Task<> run(std::shared_ptr<State<T>> state, QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->result.emplace();
        } else {
            state->result.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace blockingwait_detail

// Runs a task to its end in a nested event loop and gives its result or
// rethrows its exception (QCoro 0.8's waitFor never returns when the task
// throws). With a limit, a task still running then throws BlockingWaitTimeout
// instead of hanging the test.
template<typename T>
T blockingWait(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::milliseconds::zero())
{
    auto state = std::make_shared<blockingwait_detail::State<T>>();
    auto running = blockingwait_detail::run(state, std::move(task));
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        if (limit > std::chrono::milliseconds::zero())
            QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done)
        throw BlockingWaitTimeout();
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}
