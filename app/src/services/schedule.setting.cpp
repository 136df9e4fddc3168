/*
 * Keeps one process-wide schedule choice behind a mutex; readers get a copy made under the lock.
 */
#include "schedule.setting.h"

#include <QMutex>

namespace {

QMutex guard;
ScheduleChoice chosen;

} // namespace

ScheduleChoice ScheduleSetting::current()
{
    const QMutexLocker locked(&guard);
    return chosen;
}

void ScheduleSetting::setCurrent(const ScheduleChoice &choice)
{
    const QMutexLocker locked(&guard);
    chosen = choice;
}
