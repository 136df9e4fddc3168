#pragma once

#include "globals/service.registry.h"

#include <QCoroTask>
#include <QTime>
#include <optional>

// Runs `kardia --remind` once a day at the user's time, catching up after the
// computer was off or asleep. Taken from the registry so tests can put a
// double in its place.
class ReminderTimer : public Registered<ReminderTimer>
{
public:
    virtual ~ReminderTimer() = default;

    // Daily at `at` (local time), or no longer for none. Throws
    // std::runtime_error with the reason when it cannot be set.
    virtual QCoro::Task<> apply(std::optional<QTime> at) = 0;
};
