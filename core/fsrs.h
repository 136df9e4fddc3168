#pragma once

#include <QtGlobal>

#include <array>

// FSRS-6, the Free Spaced Repetition Scheduler's memory model, with its
// published default weights: how stable a memory is (the days until recall
// falls to 90 %), how hard the item is (1-10), and how both move with a
// review's rating. Days are whole; there are no learning steps: a review on
// the day of the last one moves stability by the short-term rule.
namespace Fsrs {

enum class Rating { again = 1, hard, good, easy };

struct Memory
{
    double stability = 0;
    double difficulty = 0;

    // Before the first review there is no memory to speak of.
    bool isKnown() const { return stability > 0; }

    friend bool operator==(const Memory &, const Memory &) = default;
};

inline constexpr std::array<double, 21> defaultWeights{
    0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
    1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

inline constexpr double minStability = 0.001;
// A hundred years: no interval goes past it.
inline constexpr double maxStability = 36500;
inline constexpr qint64 maxIntervalDays = 36500;

// The chance of recall `elapsedDays` after the last review: 0.9 when the
// days equal the stability, 1 on the day itself.
double retrievability(double elapsedDays, double stability);

// The memory after a review rated `rating`, `elapsedDays` whole days after
// the last one; the first review (an unknown memory) sets it from the rating.
Memory next(const Memory &memory, qint64 elapsedDays, Rating rating);

// Whole days until recall falls to `targetRecall`: rounded, at least one,
// at most maxIntervalDays.
qint64 intervalDays(double stability, double targetRecall);

} // namespace Fsrs
