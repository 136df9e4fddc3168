/*
 * Chooses which words to hide and where in the text their lines go. hiddenWords() ranks the words
 * by a hash of item id and index and hides the front of that ranking; maskedSpans() turns the
 * indices into character spans, and maskedPlainText() fills those spans with underscores.
 */
#include "fading.cues.h"

#include "helpers/first.letter.h"

#include <algorithm>

namespace {

// SplitMix64: a well-mixed, fixed function of its input, so the order is
// the same on every run and every build.
quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

} // namespace

namespace FadingCues {

QString stepLabel(int step)
{
    static const QStringList labels{QStringLiteral("Off"), QStringLiteral("1/4"), QStringLiteral("1/2"),
                                    QStringLiteral("3/4"), QStringLiteral("All but first letters")};
    return labels.at(std::clamp(step, 0, lastStep));
}

QList<int> hiddenWords(qint64 itemId, const QStringList &words, int step)
{
    QList<std::pair<quint64, int>> order;
    const quint64 seed = mix(quint64(itemId));
    for (int i = 0; i < words.size(); ++i) {
        // Punctuation-only pieces stay out of the ranking but still use up an index, so the result
        // fits the full word list.
        if (!FirstLetter::isPunctuationOnly(words.at(i)))
            order.append({mix(seed ^ quint64(i)), i});
    }
    std::sort(order.begin(), order.end());
    // Rounded up in whole numbers: of 10 words, step 1 hides (10 + 3) / 4 = 3 and step 4 hides (40
    // + 3) / 4 = 10.
    const qsizetype hidden = (order.size() * std::clamp(step, 0, lastStep) + lastStep - 1) / lastStep;
    QList<int> result;
    for (qsizetype k = 0; k < hidden; ++k)
        result.append(order.at(k).second);
    std::sort(result.begin(), result.end());
    return result;
}

QList<WordService::Span> maskedSpans(const QString &text, const QList<int> &hiddenWords)
{
    const QList<WordService::Span> words = WordService::spansBySpace(text);
    QList<WordService::Span> masked;
    for (int index : hiddenWords) {
        if (index < 0 || index >= words.size())
            continue;
        const WordService::Span word = words.at(index);
        const QString piece = text.mid(word.start, word.length);
        const qsizetype first = FirstLetter::position(piece);
        const qsizetype last = FirstLetter::lastPosition(piece);
        // For "(word)," at 10, first is 1 and last is 4, giving start 12 and length 3, the "ord".
        // A one-letter word gets no line.
        if (first >= 0 && last > first)
            masked.append({word.start + first + 1, last - first});
    }
    return masked;
}

QString maskedPlainText(const QString &text, const QList<WordService::Span> &masked)
{
    QString plain = text;
    // Each replacement keeps the length, so the later spans still fit.
    for (const WordService::Span &span : masked)
        plain.replace(span.start, span.length, QString(span.length, QLatin1Char('_')));
    return plain;
}

} // namespace FadingCues
