#pragma once

#include <QCoroTask>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace foreachatmost {

struct Lanes
{
    qsizetype next = 0;
    qsizetype count = 0;
    std::function<QCoro::Task<>(qsizetype)> step;
    std::exception_ptr failure;
};

inline QCoro::Task<> lane(std::shared_ptr<Lanes> lanes)
{
    while (lanes->next < lanes->count && !lanes->failure) {
        const qsizetype index = lanes->next++;
        try {
            QCoro::Task<> step = lanes->step(index);
            co_await std::move(step);
        } catch (...) {
            lanes->failure = std::current_exception();
        }
    }
}

} // namespace foreachatmost

// Runs step(0) … step(count - 1) with at most `width` of them running at
// once, each lane taking the next index as its step ends. After a failure no
// new step starts; the first failure propagates once the running ones end.
inline QCoro::Task<> forEachAtMost(qsizetype count, int width, std::function<QCoro::Task<>(qsizetype)> step)
{
    auto lanes = std::make_shared<foreachatmost::Lanes>();
    lanes->count = count;
    lanes->step = std::move(step);
    std::vector<QCoro::Task<>> running;
    for (int i = 0; i < width && i < count; ++i)
        running.push_back(foreachatmost::lane(lanes));
    for (auto &lane : running)
        co_await std::move(lane);
    if (lanes->failure)
        std::rethrow_exception(lanes->failure);
}
