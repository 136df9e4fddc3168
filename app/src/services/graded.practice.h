#pragma once

#include "db/practices.db.h"

// One graded practice, with what it replaced, so it can be taken back.
struct GradedPractice
{
    Practice before;
    Practice after;
    qint64 changeId = 0; // the local journal row
    QString eventId;     // the grade event's id, by which it is taken back

    qint64 itemId() const { return after.itemId(); }
};
