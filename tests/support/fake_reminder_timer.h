#pragma once

#include "platform/reminder.timer.h"

#include <QList>
#include <stdexcept>

// A ReminderTimer for logic tests: remembers each time it was set to, or
// fails with `failure` when one is given.
class FakeReminderTimer final : public ReminderTimer
{
public:
    QList<std::optional<QTime>> applied;
    QString failure;

    QCoro::Task<> apply(std::optional<QTime> at) override
    {
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
        applied.append(at);
        co_return;
    }
};
