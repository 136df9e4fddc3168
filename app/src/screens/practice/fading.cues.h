#pragma once

#include "helpers/word.helper.h"

#include <QList>
#include <QString>
#include <QStringList>

// Look Over's fading cues: at each step more words are hidden, each shown as
// its first letter or digit and a line as long as the rest of it. Which
// words go is fixed per item: an order drawn from the item id and the word
// index, hidden from its start, so each step keeps the words of the one
// before and learning goes in stages. Punctuation is never hidden.
namespace FadingCues {

// 0 hides nothing, 1–3 a quarter, a half and three quarters of the words
// (rounded up), 4 every word but its first letter.
constexpr int lastStep = 4;

// "Off", "1/4", "1/2", "3/4", "All but first letters".
QString stepLabel(int step);

// Indices (as WordService splits the text) of the words hidden at the
// step, ascending.
QList<int> hiddenWords(qint64 itemId, const QStringList &words, int step);

// The places in the text drawn as a line: of each hidden word, what follows
// its first letter or digit up to its last one; what stands around stays.
QList<WordService::Span> maskedSpans(const QString &text, const QList<int> &hiddenWords);

// The text with each masked character as "_", as a screen reader gets it.
QString maskedPlainText(const QString &text, const QList<WordService::Span> &masked);

} // namespace FadingCues
