#pragma once

#include "schedule.choice.h"

// The schedule the user's items follow, wherever the application steps a
// schedule itself: a new grade, and grades still waiting for the server.
// Classic until whatever reads the user's settings says otherwise.
class ScheduleSetting
{
public:
    static ScheduleChoice current();
    static void setCurrent(const ScheduleChoice &choice);
};
