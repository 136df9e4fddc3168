/*
 * Turns the counts of a finished run into an outcome with a recall between 0 and 1, or an empty
 * one when there were no words to recall.
 */
#include "recall.count.h"

#include "helpers/first.letter.h"

#include <algorithm>

namespace RecallCount {

PracticeOutcome ofWords(const QStringList &words, const QList<bool> &supplied, bool firstLetters)
{
    qint64 total = 0;
    qint64 fromMemory = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (FirstLetter::isPunctuationOnly(words.at(i)))
            continue;
        ++total;
        // value() gives false past the end of a shorter list, so such a word counts as from
        // memory.
        if (!supplied.value(i))
            ++fromMemory;
    }
    if (total == 0)
        return {};
    PracticeOutcome outcome;
    outcome.recall = double(fromMemory) / double(total);
    outcome.detail.words = total;
    outcome.detail.fromMemory = fromMemory;
    outcome.detail.firstLetters = firstLetters;
    return outcome;
}

PracticeOutcome ofPlacements(qsizetype words, qint64 corrections)
{
    if (words <= 0)
        return {};
    PracticeOutcome outcome;
    // 4 words with 1 correction give 0.75; 6 corrections would give -0.5 and are held at 0.
    outcome.recall = std::max(0.0, 1.0 - double(corrections) / double(words));
    outcome.detail.words = words;
    outcome.detail.corrections = corrections;
    return outcome;
}

} // namespace RecallCount
