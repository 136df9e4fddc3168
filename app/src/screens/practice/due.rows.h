#pragma once

#include "http/practice.with.item.with.tags.h"
#include "practice.items.model.h"
#include "services/due.state.h"

// The practice list arranged by the schedule: rows in due order with what
// each card shows, the line that sums it up, and what a review takes.
struct DueRows
{
    QList<PracticeWithItemWithTags> entries; // in list order
    QList<DueState> states;                  // row for row
    QList<PracticeRowSchedule> schedule;     // row for row
    QString summary;
    // The entries a review goes through: everything due or new, in list order.
    QList<PracticeWithItemWithTags> reviewQueue() const;

    static DueRows arrange(const QList<PracticeWithItemWithTags> &entries, const ScheduleClock &clock);
};
