#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The recogniser's vocabulary for a passage. Each word of the passage becomes
// a dictionary word spelt as its normalised form, so what the recogniser
// writes is the passage's own word ("23", not "twenty three").
namespace passage {

// A word the recogniser can hear: its spelling, its phones and its index in
// the passage's words.
struct Entry
{
    QString word;
    QString phones;
    int index = 0;
};

// Looks a word up in the pronouncing dictionary: its phones, or none.
using Lookup = std::function<std::optional<QString>(const QString &word)>;

// "23" → "twenty three"; digits only, up to nine of them; empty otherwise.
QString numberInWords(const QString &digits);

// Phones for a word the dictionary lacks, spelt from the longest dictionary
// words that make it up ("shepherdess" from "shepherd" and "ess"); none when
// no such split exists.
std::optional<QString> phonesFromParts(const QString &word, const Lookup &lookup);

// Phones for a word the dictionary lacks that is a dictionary word with one
// of the endings the King James Version is full of: "-est", "-eth", "-ing"
// and "-st" ("mayest", "loveth", "baptizing", "canst"). None when no stem
// is found.
std::optional<QString> inflectedPhones(const QString &word, const Lookup &lookup);

// The passage's words in order, each with phones; words with nothing to say
// (punctuation) or no way to pronounce them are left out.
QList<Entry> entries(const QStringList &words, const Lookup &lookup);

} // namespace passage
