/*
 * Joins the book names with the verse counts by position into one list, built at the first call
 * and shared by all callers.
 */
#include "bible.books.h"

#include "kjv.verse.counts.h"

#include <QStringList>

const QList<BibleBook> &bibleBooks()
{
    // A function-local static is initialised once, even with several threads calling, and the
    // returned reference stays valid while the program runs.
    static const QList<BibleBook> books = [] {
        const QStringList names{
            "Genesis", "Exodus", "Leviticus", "Numbers", "Deuteronomy", "Joshua", "Judges", "Ruth",
            "1 Samuel", "2 Samuel", "1 Kings", "2 Kings", "1 Chronicles", "2 Chronicles", "Ezra", "Nehemiah",
            "Esther", "Job", "Psalms", "Proverbs", "Ecclesiastes", "Song of Solomon", "Isaiah", "Jeremiah",
            "Lamentations", "Ezekiel", "Daniel", "Hosea", "Joel", "Amos", "Obadiah", "Jonah", "Micah", "Nahum",
            "Habakkuk", "Zephaniah", "Haggai", "Zechariah", "Malachi", "Matthew", "Mark", "Luke", "John", "Acts",
            "Romans", "1 Corinthians", "2 Corinthians", "Galatians", "Ephesians", "Philippians", "Colossians",
            "1 Thessalonians", "2 Thessalonians", "1 Timothy", "2 Timothy", "Titus", "Philemon", "Hebrews",
            "James", "1 Peter", "2 Peter", "1 John", "2 John", "3 John", "Jude", "Revelation"};
        const QList<QList<int>> &counts = kjvVerseCounts();
        // Checks only that the lengths agree, and only in debug builds. A name moved within the
        // list would silently take another book's chapters.
        Q_ASSERT(names.size() == counts.size());
        QList<BibleBook> list;
        for (qsizetype i = 0; i < names.size(); ++i)
            list.append(BibleBook{names[i], int(counts[i].size()), counts[i]});
        return list;
    }();
    return books;
}
