/*
 * Turns practice times into a median gap in seconds, and that gap times a count of items into
 * minutes.
 */
#include "practice.pace.h"

#include <algorithm>
#include <cmath>

namespace PracticePace {

std::optional<double> secondsPerItem(QList<QDateTime> practised, const QDateTime &now)
{
    const QDateTime from = now.addDays(-windowDays);
    practised.removeIf([&](const QDateTime &at) { return !at.isValid() || at < from || at > now; });
    std::sort(practised.begin(), practised.end());
    QList<double> gaps;
    for (qsizetype i = 1; i < practised.size(); ++i) {
        const qint64 ms = practised.at(i - 1).msecsTo(practised.at(i));
        // Two at the same moment were not practised one after the other.
        if (ms > 0 && ms <= sittingGapSeconds * 1000)
            gaps.append(ms / 1000.0);
    }
    if (gaps.isEmpty())
        return std::nullopt;
    // Gaps of 40, 50, 70 and 600 s: nth_element puts 70 at index 2 with nothing larger before it,
    // so the lower middle is the maximum of that front part, 50, and the result is 60.
    const auto middle = gaps.begin() + gaps.size() / 2;
    std::nth_element(gaps.begin(), middle, gaps.end());
    if (gaps.size() % 2 == 1)
        return *middle;
    const double upper = *middle;
    const double lower = *std::max_element(gaps.begin(), middle);
    return (lower + upper) / 2;
}

int minutesFor(int items, std::optional<double> secondsPerItem)
{
    const double seconds = std::max(0, items) * secondsPerItem.value_or(defaultSecondsPerItem);
    // The small subtraction keeps rounding noise just above a whole minute from adding one; 5
    // items at 72 s give 6.
    return std::max(1, int(std::ceil(seconds / 60 - 1e-9)));
}

} // namespace PracticePace
