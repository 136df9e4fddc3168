#pragma once

#include <QDateTime>
#include <QList>
#include <optional>

// How long the user takes per item, from the times of their own practices.
namespace PracticePace {

// The practices this far back count.
constexpr int windowDays = 30;
// A longer pause between two practices is a break, not time spent on the second.
constexpr qint64 sittingGapSeconds = 15 * 60;
// Without a history: a minute an item.
constexpr double defaultSecondsPerItem = 60;

// The median gap between consecutive practices of a sitting (a gap of at
// most sittingGapSeconds), over the windowDays before `now`; none when no
// gap counts.
std::optional<double> secondsPerItem(QList<QDateTime> practised, const QDateTime &now);

// Whole minutes for `items` at that pace (the default without one), rounded
// up, at least 1.
int minutesFor(int items, std::optional<double> secondsPerItem);

} // namespace PracticePace
