/*
 * Works out the schedule that follows one graded step, and the recall to expect at a given time.
 * nextSchedule sends a classic choice to superMemo2 and any other to adaptiveStep, which gets its
 * rating from adaptiveRating and the elapsed days from daysBetween before Fsrs moves the memory.
 * Nothing is kept between calls: each result carries the lastChange the next step counts from, so
 * steps have to be applied in time order.
 */
#include "schedule.step.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 dayMSecs = 24 * 3600 * 1000;

// Days are counted as the reference scheduler counts them: UTC calendar
// days, so a review at 23:50 and one at 00:10 are a day apart.
qint64 daysBetween(const QString &lastChange, qint64 atMSecs)
{
    static const qint64 epochDay = QDate(1970, 1, 1).toJulianDay();
    // Division rounds towards zero, so times before 1970 are shifted first: -1 ms gives day -1,
    // not day 0.
    const qint64 atDay = atMSecs >= 0 ? atMSecs / dayMSecs : (atMSecs - dayMSecs + 1) / dayMSecs;
    const QDate changed = utcDateOf(lastChange);
    return changed.isValid() ? atDay - (changed.toJulianDay() - epochDay) : 0;
}

Schedule adaptiveStep(const Schedule &schedule, const FoldStep &step, double targetRecall)
{
    const Fsrs::Memory memory{schedule.stability, schedule.difficulty};
    const std::optional<Fsrs::Rating> rating = adaptiveRating(step);
    if (!rating) {
        Schedule next = schedule;
        next.grade = step.grade;
        if (!memory.isKnown()) {
            next.interval = 1;
            next.lastChange = step.at;
        }
        return next;
    }
    const Fsrs::Memory after = Fsrs::next(memory, daysBetween(schedule.lastChange, step.atMSecs), *rating);
    Schedule next = schedule;
    next.grade = step.grade;
    next.interval = Fsrs::intervalDays(after.stability, targetRecall);
    next.repetition = *rating == Fsrs::Rating::again ? 0 : schedule.repetition + 1;
    next.lastChange = step.at;
    next.stability = after.stability;
    next.difficulty = after.difficulty;
    return next;
}

} // namespace

Schedule superMemo2(const Schedule &schedule, qint64 grade, QString at)
{
    // Members not named here take their defaults, so a classic step resets stability and
    // difficulty to 0.
    Schedule next{.grade = grade, .lastChange = std::move(at)};
    if (grade < 3) {
        next.interval = 1;
        next.repetition = 0;
    } else {
        // The interval grows by the ease from before this grade: 6 days at 2.5 become 15.
        if (schedule.repetition == 0)
            next.interval = 1;
        else if (schedule.repetition == 1)
            next.interval = 6;
        else
            next.interval = std::llround(double(schedule.interval) * schedule.ease);
        next.repetition = schedule.repetition + 1;
    }
    const double miss = double(5 - grade);
    // Grade 5 adds 0.1, grade 4 changes nothing, grade 3 takes off 0.14 and grade 0 takes off 0.8.
    next.ease = std::max(schedule.ease + (0.1 - miss * (0.08 + miss * 0.02)), minimumEase);
    return next;
}

std::optional<Fsrs::Rating> adaptiveRating(const FoldStep &step)
{
    // A stated rating wins over the recall, and is clamped so the cast always yields a rating in
    // range.
    if (step.rating)
        return Fsrs::Rating(std::clamp<qint64>(*step.rating, GradeEvent::minRating, GradeEvent::maxRating));
    if (!step.recall)
        return std::nullopt;
    if (*step.recall < hardFromRecall)
        return Fsrs::Rating::again;
    return *step.recall < goodFromRecall ? Fsrs::Rating::hard : Fsrs::Rating::good;
}

Schedule nextSchedule(const Schedule &schedule, const FoldStep &step, const ScheduleChoice &choice)
{
    if (choice.kind == ScheduleChoice::Kind::classic)
        return superMemo2(schedule, step.grade, step.at);
    return adaptiveStep(schedule, step, choice.targetRecall);
}

std::optional<double> expectedRecall(const Schedule &schedule, qint64 atMSecs)
{
    const qint64 changed = utcMSecsOf(schedule.lastChange);
    if (!Fsrs::Memory{schedule.stability, schedule.difficulty}.isKnown() || changed < 0)
        return std::nullopt;
    // A time before lastChange counts as 0 days; 36 hours after it counts as 1.5.
    return Fsrs::retrievability(std::max(0.0, double(atMSecs - changed) / dayMSecs), schedule.stability);
}
