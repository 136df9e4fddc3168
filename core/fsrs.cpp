#include "fsrs.h"

#include <algorithm>
#include <cmath>

namespace Fsrs {
namespace {

constexpr const std::array<double, 21> &w = defaultWeights;

double decay()
{
    return w[20];
}

// Scales the forgetting curve so that recall is 0.9 after `stability` days.
double curveFactor()
{
    static const double factor = std::pow(0.9, -1 / decay()) - 1;
    return factor;
}

double number(Rating rating)
{
    return double(int(rating));
}

double initialDifficulty(Rating rating)
{
    return w[4] - std::exp(w[5] * (number(rating) - 1)) + 1;
}

double clampDifficulty(double difficulty)
{
    return std::clamp(difficulty, 1.0, 10.0);
}

double clampStability(double stability)
{
    return std::clamp(stability, minStability, maxStability);
}

// A step towards harder or easier, smaller the nearer the end of the scale,
// then a pull back towards the difficulty of an item first rated Easy.
double nextDifficulty(double difficulty, Rating rating)
{
    const double step = -w[6] * (number(rating) - 3);
    const double damped = difficulty + step * (10 - difficulty) / 9;
    return clampDifficulty(w[7] * initialDifficulty(Rating::easy) + (1 - w[7]) * damped);
}

double recalledStability(const Memory &memory, double recall, Rating rating)
{
    const double hardPenalty = rating == Rating::hard ? w[15] : 1;
    const double easyBonus = rating == Rating::easy ? w[16] : 1;
    const double growth = std::exp(w[8]) * (11 - memory.difficulty) * std::pow(memory.stability, -w[9])
        * (std::exp(w[10] * (1 - recall)) - 1) * hardPenalty * easyBonus;
    return memory.stability * (1 + growth);
}

// A lapse never leaves the memory more stable than it was.
double forgottenStability(const Memory &memory, double recall)
{
    const double relearned = w[11] * std::pow(memory.difficulty, -w[12])
        * (std::pow(memory.stability + 1, w[13]) - 1) * std::exp(w[14] * (1 - recall));
    return std::min(clampStability(relearned),
                    std::max(memory.stability / std::exp(w[17] * w[18]), minStability));
}

// A second review the same day: a pass never lowers stability.
double sameDayStability(double stability, Rating rating)
{
    double growth = std::exp(w[17] * (number(rating) - 3 + w[18])) * std::pow(stability, -w[19]);
    if (rating >= Rating::hard)
        growth = std::max(growth, 1.0);
    return stability * growth;
}

} // namespace

double retrievability(double elapsedDays, double stability)
{
    // Kept to 8 decimals as the reference scheduler keeps it: after long
    // gaps at stabilities in the thousands the difference would otherwise
    // reach the fourth decimal of the next stability.
    const double recall = std::pow(1 + curveFactor() * elapsedDays / stability, -decay());
    return std::round(recall * 1e8) / 1e8;
}

Memory next(const Memory &memory, qint64 elapsedDays, Rating rating)
{
    if (!memory.isKnown())
        return {clampStability(w[int(rating) - 1]), clampDifficulty(initialDifficulty(rating))};
    const double days = double(std::max<qint64>(elapsedDays, 0));
    double stability;
    if (days == 0) {
        stability = sameDayStability(memory.stability, rating);
    } else {
        const double recall = retrievability(days, memory.stability);
        stability = rating == Rating::again ? forgottenStability(memory, recall)
                                            : recalledStability(memory, recall, rating);
    }
    return {clampStability(stability), nextDifficulty(memory.difficulty, rating)};
}

qint64 intervalDays(double stability, double targetRecall)
{
    const double days = stability / curveFactor() * (std::pow(targetRecall, -1 / decay()) - 1);
    return std::clamp<qint64>(std::llround(days), 1, maxIntervalDays);
}

} // namespace Fsrs
