#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Word helpers shared by the rearrange, speak and type modes.
class WordService
{
public:
    // Where a word stands in its text.
    struct Span
    {
        qsizetype start;
        qsizetype length;
    };

    // The words of a text: pieces between runs of whitespace, punctuation kept.
    static QStringList getBySpace(const QString &text);
    // The same words as places in the text.
    static QList<Span> spansBySpace(const QString &text);
    // Lower case with only a-z and 0-9 left; other letters are dropped.
    static QString normalize(const QString &word);
};
