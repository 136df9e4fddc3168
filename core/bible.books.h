#pragma once

#include <QList>
#include <QString>
#include <optional>

// A book of the Bible: its English name as the reference picker writes it,
// its OSIS name (how SWORD knows it), and its chapters and verses.
struct BibleBook
{
    QString name;
    QString osis;
    int chapterCount = 0;
    QList<int> versesPerChapter; // chapter i at position i - 1

    friend bool operator==(const BibleBook &, const BibleBook &) = default;
};

// The 66 books in canonical order, King James chapter and verse numbering:
// the one table the application's pickers and the server's reader share.
const QList<BibleBook> &bibleBooks();

// The book of an English name, in any letter case; none for another name.
std::optional<BibleBook> bibleBookNamed(const QString &name);
