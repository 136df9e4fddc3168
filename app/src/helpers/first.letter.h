#pragma once

#include <QChar>
#include <QString>

// The letter a word is known by: its first letter or digit, whatever stands
// before it ("'Tis" → t, "3:16" → 3, "well-being" → w). A word without one
// ("—") is punctuation only.
namespace FirstLetter {

// Where the first letter or digit stands; -1 for punctuation only.
qsizetype position(const QString &word);
// Where the last one stands; -1 for punctuation only.
qsizetype lastPosition(const QString &word);
bool isPunctuationOnly(const QString &word);
// The first letter or digit folded (lower case, accent dropped), so "É",
// "é" and "e" are one key; null for punctuation only.
QChar key(const QString &word);
// One typed character folded the same way; null when it is no letter or digit.
QChar keyOf(QChar typed);

} // namespace FirstLetter
