/*
 * Joins a fixed list of English and OSIS names with the King James verse counts into one table of
 * books, and finds a book in it by English name. The table is built on the first call and shared
 * from then on. The name index is built from it on the first lookup and holds positions, not
 * copies, which stay valid because the table is constant.
 */
#include "bible.books.h"

#include "kjv.verse.counts.h"

#include <QHash>

const QList<BibleBook> &bibleBooks()
{
    static const QList<BibleBook> books = [] {
        const QList<std::pair<const char *, const char *>> names{
            {"Genesis", "Gen"}, {"Exodus", "Exod"}, {"Leviticus", "Lev"}, {"Numbers", "Num"},
            {"Deuteronomy", "Deut"}, {"Joshua", "Josh"}, {"Judges", "Judg"}, {"Ruth", "Ruth"},
            {"1 Samuel", "1Sam"}, {"2 Samuel", "2Sam"}, {"1 Kings", "1Kgs"}, {"2 Kings", "2Kgs"},
            {"1 Chronicles", "1Chr"}, {"2 Chronicles", "2Chr"}, {"Ezra", "Ezra"}, {"Nehemiah", "Neh"},
            {"Esther", "Esth"}, {"Job", "Job"}, {"Psalms", "Ps"}, {"Proverbs", "Prov"},
            {"Ecclesiastes", "Eccl"}, {"Song of Solomon", "Song"}, {"Isaiah", "Isa"}, {"Jeremiah", "Jer"},
            {"Lamentations", "Lam"}, {"Ezekiel", "Ezek"}, {"Daniel", "Dan"}, {"Hosea", "Hos"},
            {"Joel", "Joel"}, {"Amos", "Amos"}, {"Obadiah", "Obad"}, {"Jonah", "Jonah"},
            {"Micah", "Mic"}, {"Nahum", "Nah"}, {"Habakkuk", "Hab"}, {"Zephaniah", "Zeph"},
            {"Haggai", "Hag"}, {"Zechariah", "Zech"}, {"Malachi", "Mal"}, {"Matthew", "Matt"},
            {"Mark", "Mark"}, {"Luke", "Luke"}, {"John", "John"}, {"Acts", "Acts"},
            {"Romans", "Rom"}, {"1 Corinthians", "1Cor"}, {"2 Corinthians", "2Cor"}, {"Galatians", "Gal"},
            {"Ephesians", "Eph"}, {"Philippians", "Phil"}, {"Colossians", "Col"}, {"1 Thessalonians", "1Thess"},
            {"2 Thessalonians", "2Thess"}, {"1 Timothy", "1Tim"}, {"2 Timothy", "2Tim"}, {"Titus", "Titus"},
            {"Philemon", "Phlm"}, {"Hebrews", "Heb"}, {"James", "Jas"}, {"1 Peter", "1Pet"},
            {"2 Peter", "2Pet"}, {"1 John", "1John"}, {"2 John", "2John"}, {"3 John", "3John"},
            {"Jude", "Jude"}, {"Revelation", "Rev"}};
        // Names and counts are paired by position alone, so both lists must keep the same order.
        // The assertion compares only their lengths, and only in debug builds.
        const QList<QList<int>> &counts = kjvVerseCounts();
        Q_ASSERT(names.size() == counts.size());
        QList<BibleBook> list;
        for (qsizetype i = 0; i < names.size(); ++i)
            list.append(BibleBook{QString::fromLatin1(names[i].first), QString::fromLatin1(names[i].second),
                                  int(counts[i].size()), counts[i]});
        return list;
    }();
    return books;
}

std::optional<BibleBook> bibleBookNamed(const QString &name)
{
    // Keys are lower-cased just as the query is: "PSALMS" becomes "psalms" and finds position 18.
    // OSIS names are not indexed, so "Ps" finds nothing.
    static const QHash<QString, qsizetype> byName = [] {
        QHash<QString, qsizetype> index;
        for (qsizetype i = 0; i < bibleBooks().size(); ++i)
            index.insert(bibleBooks().at(i).name.toLower(), i);
        return index;
    }();
    const auto found = byName.constFind(name.toLower());
    if (found == byName.cend())
        return std::nullopt;
    return bibleBooks().at(*found);
}
