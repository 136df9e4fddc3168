#pragma once

#include "fsrs.h"
#include "grade.event.h"
#include "schedule.choice.h"
#include "schedule.h"

#include <optional>

// SuperMemo-2 never lets the ease fall below this.
inline constexpr double minimumEase = 1.3;

// Shares recalled at and above which the adaptive schedule reads a review
// as Hard and as Good; below the first it is Again. Easy is only ever said.
inline constexpr double hardFromRecall = 0.6;
inline constexpr double goodFromRecall = 0.95;

// An event as the steps and folds need it: its order key, grade and what
// the practice saw of memory.
struct FoldStep
{
    qint64 atMSecs = 0;
    QString id{};
    qint64 grade = 0;
    QString at{};
    std::optional<double> recall{};
    std::optional<qint64> rating{};

    static FoldStep of(const GradeEvent &event)
    {
        return {event.atMSecs(), event.id, event.grade, event.at, event.recall, event.rating};
    }
};

// One SuperMemo-2 step from a schedule, graded at the time given: a grade
// below 3 starts the repetitions again; the ease moves with every grade.
Schedule superMemo2(const Schedule &schedule, qint64 grade, QString at);

// The rating the adaptive schedule reads from a step: its own when given,
// else from the share recalled; none for study.
std::optional<Fsrs::Rating> adaptiveRating(const FoldStep &step);

// One step of the chosen schedule: the one rule by which the server's folds,
// the application's list and its waiting grades all move.
//
// Classic is superMemo2 with the step's grade, study included.
//
// Adaptive moves the FSRS-6 memory by the step's rating, counting whole UTC
// days since the last review; interval is then the days until recall falls
// to the target, grade the step's (it says which practice came last),
// repetition the reviews in a row not rated Again, and ease stays
// SuperMemo-2's. Study moves no memory and takes only its grade: an item
// never reviewed falls due the next day, any other keeps its lastChange and
// interval, so the next review still counts from the last.
Schedule nextSchedule(const Schedule &schedule, const FoldStep &step, const ScheduleChoice &choice);

// The chance of recall at `atMSecs` under the schedule's FSRS-6 memory,
// counting fractional days since lastChange; none while no memory is known
// or lastChange cannot be read.
std::optional<double> expectedRecall(const Schedule &schedule, qint64 atMSecs);
