#pragma once

#include "services/schedule.clock.h"

#include <QCoroTask>
#include <optional>

class UserStore;

// What a reminder says, read from the user's state file alone: the list kept
// from the last load and the kept journal, with the changes still waiting
// for the server on top, as the app would show them offline.
struct ReminderFacts
{
    // Due or new: what the review goes through.
    int due = 0;
    // The user's own pace; none without a history.
    std::optional<double> secondsPerItem;

    static QCoro::Task<ReminderFacts> read(UserStore &state, ScheduleClock clock);

    // "5 passages due — about 6 minutes".
    QString text() const;
};
