#pragma once

#include "grade.event.h"

#include <QList>
#include <QStringList>

// What a finished run saw of memory, from its counts.
namespace RecallCount {

// Type and Speak: the words are those with a letter or digit, and from
// memory are those neither the timer nor the hint supplied; punctuation
// alone counts for neither. recall = from memory / words. Nothing to recall
// gives no outcome.
PracticeOutcome ofWords(const QStringList &words, const QList<bool> &supplied, bool firstLetters = false);

// Rearrange: corrections are tiles offered out of turn; recall =
// max(0, 1 − corrections / words).
PracticeOutcome ofPlacements(qsizetype words, qint64 corrections);

} // namespace RecallCount
