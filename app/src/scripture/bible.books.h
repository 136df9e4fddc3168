#pragma once

#include <QList>
#include <QString>

// A book of the Bible as the reference picker offers it.
struct BibleBook
{
    QString name;
    int chapterCount = 0;
    QList<int> versesPerChapter; // chapter i at position i - 1

    friend bool operator==(const BibleBook &, const BibleBook &) = default;
};

// The 66 books in canonical order, King James chapter and verse numbering.
const QList<BibleBook> &bibleBooks();
