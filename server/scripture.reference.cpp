/*
 * Turns passage text into a book code with a start and an end position. One regular expression
 * splits the text, the book table resolves the name, and the numbers are checked last.
 */
#include "scripture.reference.h"

#include "bible.books.h"

#include <QRegularExpression>

std::optional<ScriptureReference> ScriptureReference::parse(const QString &text)
{
    // Book, chapter:verse, then optionally -verse or -chapter:verse.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\S.*?)\\s+(\\d{1,3}):(\\d{1,3})(?:-(\\d{1,3})(?::(\\d{1,3}))?)?\\s*$"));
    const auto match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const auto book = bibleBookNamed(match.captured(1).simplified());
    if (!book)
        return std::nullopt;

    ScriptureReference reference{book->osis, match.captured(2).toInt(), match.captured(3).toInt(), 0, 0};
    // The number after the dash is a chapter only when a colon follows it: "3:4-10" ends at verse
    // 10 of chapter 3, "22:30-23:6" at chapter 23, verse 6.
    if (match.hasCaptured(5)) {
        reference.endChapter = match.captured(4).toInt();
        reference.endVerse = match.captured(5).toInt();
    } else {
        reference.endChapter = reference.startChapter;
        reference.endVerse = match.hasCaptured(4) ? match.captured(4).toInt() : reference.startVerse;
    }
    // endChapter needs no test of its own: a zero would lie below the positive startChapter and
    // fail forwards.
    const bool positive = reference.startChapter > 0 && reference.startVerse > 0 && reference.endVerse > 0;
    const bool forwards = reference.endChapter > reference.startChapter
        || (reference.endChapter == reference.startChapter && reference.endVerse >= reference.startVerse);
    if (!positive || !forwards)
        return std::nullopt;
    return reference;
}
