#pragma once

#include "bible.books.h"

#include <QList>
#include <QString>
#include <optional>

// A run of verses, from chapter:verse to chapter:verse.
struct VerseSpan
{
    int startChapter = 0;
    int startVerse = 0;
    int endChapter = 0;
    int endVerse = 0;

    friend bool operator==(const VerseSpan &, const VerseSpan &) = default;
};

// A passage as people write it ("rom 8:28", "1 Cor 13:4–7", "Ps 23",
// "Psalm 119:9-11, 105", "Gen 1:1-2:3", "Jude 3", "John 3:16 WEB"), read
// against the one table of books and their verse counts.
struct PassageReference
{
    int bookIndex = -1; // in bibleBooks()
    QList<VerseSpan> spans; // as written, at least one
    bool wholeChapter = false; // "Psalms 23"
    QString version; // the code written at the end, upper case; empty when none

    const BibleBook &book() const { return bibleBooks().at(bookIndex); }
    // The canonical form, without the version: "Psalms 119:9-11, 105".
    QString text() const;

    friend bool operator==(const PassageReference &, const PassageReference &) = default;
};

// A reading: the reference, or why the text is not one, said so that the
// person who typed it can mend it ("No book called 'Jhon' — did you mean
// John?", "Romans has 16 chapters").
struct PassageReading
{
    std::optional<PassageReference> reference;
    QString problem;
    // The book named, in bibleBooks(), even when the rest could not be read;
    // -1 when no book was.
    int bookIndex = -1;

    static PassageReading of(const QString &text);
};
