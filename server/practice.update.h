#pragma once

#include "records.h"

#include <QJsonObject>

// A practice row as the application sends it to "practice/Update" after a
// graded practice, checked but not yet stored. Its userId is not read: the
// session says whose row it is.
struct PracticeUpdate
{
    qint64 itemId = 0;
    Schedule schedule;

    // The grades the practice modes give (0 for a row never graded).
    static constexpr qint64 maxGrade = 6;
    // SuperMemo-2 never lets the ease fall below this.
    static constexpr double minimumEase = 1.3;

    // Throws HttpError 400 naming the first member that is missing, of the
    // wrong type or out of bounds.
    static PracticeUpdate fromJson(const QJsonObject &body);
};
