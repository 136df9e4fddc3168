/*
 * Turns a book's English name into its OSIS name through one fixed table. The name is put in lower
 * case and then looked up whole, so letter case is forgiven but a different spelling, an
 * abbreviation or extra spaces are not. The table is not changed once it is built, so the answer
 * depends on the argument alone.
 */
#include "bible.books.h"

#include <QHash>

namespace BibleBooks {

// An unlisted name is an ordinary outcome here, answered with nullopt and not with an exception or
// an empty string, so the caller must test the result before using it. "Psalms" gives "Ps", while
// "Psalm" and " psalms" give nullopt, since nothing is trimmed or guessed.
std::optional<QString> osisName(const QString &name)
{
    // Built at the first call and kept for the life of the process, so later calls pay only for a
    // hash lookup. Every key must be in lower case with one space after a leading number, as in "1
    // samuel": the lookup lowers its argument, so a key holding a capital could never be found.
    static const QHash<QString, QString> byName = {
        {QStringLiteral("genesis"), QStringLiteral("Gen")},
        {QStringLiteral("exodus"), QStringLiteral("Exod")},
        {QStringLiteral("leviticus"), QStringLiteral("Lev")},
        {QStringLiteral("numbers"), QStringLiteral("Num")},
        {QStringLiteral("deuteronomy"), QStringLiteral("Deut")},
        {QStringLiteral("joshua"), QStringLiteral("Josh")},
        {QStringLiteral("judges"), QStringLiteral("Judg")},
        {QStringLiteral("ruth"), QStringLiteral("Ruth")},
        {QStringLiteral("1 samuel"), QStringLiteral("1Sam")},
        {QStringLiteral("2 samuel"), QStringLiteral("2Sam")},
        {QStringLiteral("1 kings"), QStringLiteral("1Kgs")},
        {QStringLiteral("2 kings"), QStringLiteral("2Kgs")},
        {QStringLiteral("1 chronicles"), QStringLiteral("1Chr")},
        {QStringLiteral("2 chronicles"), QStringLiteral("2Chr")},
        {QStringLiteral("ezra"), QStringLiteral("Ezra")},
        {QStringLiteral("nehemiah"), QStringLiteral("Neh")},
        {QStringLiteral("esther"), QStringLiteral("Esth")},
        {QStringLiteral("job"), QStringLiteral("Job")},
        {QStringLiteral("psalms"), QStringLiteral("Ps")},
        {QStringLiteral("proverbs"), QStringLiteral("Prov")},
        {QStringLiteral("ecclesiastes"), QStringLiteral("Eccl")},
        {QStringLiteral("song of solomon"), QStringLiteral("Song")},
        {QStringLiteral("isaiah"), QStringLiteral("Isa")},
        {QStringLiteral("jeremiah"), QStringLiteral("Jer")},
        {QStringLiteral("lamentations"), QStringLiteral("Lam")},
        {QStringLiteral("ezekiel"), QStringLiteral("Ezek")},
        {QStringLiteral("daniel"), QStringLiteral("Dan")},
        {QStringLiteral("hosea"), QStringLiteral("Hos")},
        {QStringLiteral("joel"), QStringLiteral("Joel")},
        {QStringLiteral("amos"), QStringLiteral("Amos")},
        {QStringLiteral("obadiah"), QStringLiteral("Obad")},
        {QStringLiteral("jonah"), QStringLiteral("Jonah")},
        {QStringLiteral("micah"), QStringLiteral("Mic")},
        {QStringLiteral("nahum"), QStringLiteral("Nah")},
        {QStringLiteral("habakkuk"), QStringLiteral("Hab")},
        {QStringLiteral("zephaniah"), QStringLiteral("Zeph")},
        {QStringLiteral("haggai"), QStringLiteral("Hag")},
        {QStringLiteral("zechariah"), QStringLiteral("Zech")},
        {QStringLiteral("malachi"), QStringLiteral("Mal")},
        {QStringLiteral("matthew"), QStringLiteral("Matt")},
        {QStringLiteral("mark"), QStringLiteral("Mark")},
        {QStringLiteral("luke"), QStringLiteral("Luke")},
        {QStringLiteral("john"), QStringLiteral("John")},
        {QStringLiteral("acts"), QStringLiteral("Acts")},
        {QStringLiteral("romans"), QStringLiteral("Rom")},
        {QStringLiteral("1 corinthians"), QStringLiteral("1Cor")},
        {QStringLiteral("2 corinthians"), QStringLiteral("2Cor")},
        {QStringLiteral("galatians"), QStringLiteral("Gal")},
        {QStringLiteral("ephesians"), QStringLiteral("Eph")},
        {QStringLiteral("philippians"), QStringLiteral("Phil")},
        {QStringLiteral("colossians"), QStringLiteral("Col")},
        {QStringLiteral("1 thessalonians"), QStringLiteral("1Thess")},
        {QStringLiteral("2 thessalonians"), QStringLiteral("2Thess")},
        {QStringLiteral("1 timothy"), QStringLiteral("1Tim")},
        {QStringLiteral("2 timothy"), QStringLiteral("2Tim")},
        {QStringLiteral("titus"), QStringLiteral("Titus")},
        {QStringLiteral("philemon"), QStringLiteral("Phlm")},
        {QStringLiteral("hebrews"), QStringLiteral("Heb")},
        {QStringLiteral("james"), QStringLiteral("Jas")},
        {QStringLiteral("1 peter"), QStringLiteral("1Pet")},
        {QStringLiteral("2 peter"), QStringLiteral("2Pet")},
        {QStringLiteral("1 john"), QStringLiteral("1John")},
        {QStringLiteral("2 john"), QStringLiteral("2John")},
        {QStringLiteral("3 john"), QStringLiteral("3John")},
        {QStringLiteral("jude"), QStringLiteral("Jude")},
        {QStringLiteral("revelation"), QStringLiteral("Rev")},
    };
    // "1 Kings" becomes "1 kings" and finds "1Kgs". QString::toLower does not follow the system's
    // locale, so the same name matches on every machine. constFind leaves the table as it is, and
    // an unknown name adds no entry.
    const auto found = byName.constFind(name.toLower());
    // This test has to come before the dereference below, because the end iterator points at no
    // entry.
    if (found == byName.cend())
        return std::nullopt;
    // The iterator yields the value, not the key, and QString shares its data, so the copy handed
    // out is cheap.
    return *found;
}

} // namespace BibleBooks
