#pragma once

#include <QCoroTask>
#include <QList>
#include <vector>

// Joins tasks that are already running (QCoro tasks start when called), in
// their order. The first failure propagates; the others run on by themselves.
template<typename T>
QCoro::Task<QList<T>> whenAll(std::vector<QCoro::Task<T>> tasks)
{
    QList<T> results;
    results.reserve(qsizetype(tasks.size()));
    for (auto &task : tasks)
        results.append(co_await std::move(task));
    co_return results;
}
