/*
 * Finds words as spans between whitespace, cuts the word list out of those same spans, and reduces
 * a word to plain ASCII letters and digits.
 */
#include "word.helper.h"

namespace {

// Whitespace as a JavaScript "\s" sees it (WhiteSpace and LineTerminator).
bool isSpace(char16_t c)
{
    switch (c) {
    case u'\t': case u'\n': case u'\v': case u'\f': case u'\r': case u' ':
    case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F:
    case 0x205F: case 0x3000: case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

} // namespace

QList<WordService::Span> WordService::spansBySpace(const QString &text)
{
    QList<Span> spans;
    qsizetype start = -1;
    // Goes one step past the last character so that a word touching the end is closed too: "a bc"
    // gives {0, 1} and {2, 2}. The size test comes first, so at() is not called with that index.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool boundary = i == text.size() || isSpace(text.at(i).unicode());
        if (boundary && start >= 0) {
            spans.append({start, i - start});
            start = -1;
        } else if (!boundary && start < 0) {
            start = i;
        }
    }
    return spans;
}

QStringList WordService::getBySpace(const QString &text)
{
    QStringList words;
    for (const Span &span : spansBySpace(text))
        words.append(text.mid(span.start, span.length));
    return words;
}

QString WordService::normalize(const QString &word)
{
    const QString lower = word.toLower();
    QString result;
    result.reserve(lower.size());
    for (QChar c : lower) {
        const char16_t u = c.unicode();
        // "Don't" becomes "dont"; a word of other letters only becomes an empty text.
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            result.append(c);
    }
    return result;
}
