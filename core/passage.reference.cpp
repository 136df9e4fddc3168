/*
 * Reads a typed Bible passage into checked verse spans and writes such spans back as text.
 * PassageReading::of tidies the input, takes a version code off the end, splits the book from the
 * numbers, finds the book in an index built on first use, and hands the numbers to Reader, which
 * appends one span for each part between commas or semicolons. Failures travel back as an optional
 * problem text, not as exceptions, and the half-filled reference is then dropped. Chapters are
 * checked before verses throughout, because the verse counts are indexed by chapter.
 */
#include "passage.reference.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Short forms beside each book's name and OSIS name, lower case, without
// points; a numbered book's are given without its number.
const QHash<QString, QStringList> &shortForms()
{
    // A key must equal the book's name in bibleBooks() less any leading number, or its forms are
    // not found. The forms enter the index as they stand, so they must already look the way
    // normalName leaves a text.
    static const QHash<QString, QStringList> forms{
        {"Genesis", {"gen", "ge", "gn"}},
        {"Exodus", {"exod", "exo", "ex"}},
        {"Leviticus", {"lev", "le", "lv"}},
        {"Numbers", {"num", "nu", "nm", "nb"}},
        {"Deuteronomy", {"deut", "deu", "dt", "de"}},
        {"Joshua", {"josh", "jos", "jsh"}},
        {"Judges", {"judg", "jdg", "jg", "jdgs"}},
        {"Ruth", {"ru", "rth"}},
        {"Samuel", {"sam", "sa", "sm"}},
        {"Kings", {"kgs", "ki", "kin", "kg"}},
        {"Chronicles", {"chr", "chron", "ch"}},
        {"Ezra", {"ezr"}},
        {"Nehemiah", {"neh", "ne"}},
        {"Esther", {"esth", "est", "es"}},
        {"Job", {"jb"}},
        {"Psalms", {"psalm", "ps", "psa", "pss", "psm"}},
        {"Proverbs", {"prov", "pro", "prv", "pr"}},
        {"Ecclesiastes", {"eccl", "eccles", "ecc", "ec", "qoh"}},
        {"Song of Solomon", {"song of songs", "song of sol", "song", "sos", "canticles", "cant"}},
        {"Isaiah", {"isa", "is"}},
        {"Jeremiah", {"jer", "je", "jr"}},
        {"Lamentations", {"lam", "la"}},
        {"Ezekiel", {"ezek", "eze", "ezk"}},
        {"Daniel", {"dan", "da", "dn"}},
        {"Hosea", {"hos", "ho"}},
        {"Joel", {"jl"}},
        {"Amos", {"am"}},
        {"Obadiah", {"obad", "ob"}},
        {"Jonah", {"jon", "jnh"}},
        {"Micah", {"mic", "mc"}},
        {"Nahum", {"nah", "na"}},
        {"Habakkuk", {"hab", "hb"}},
        {"Zephaniah", {"zeph", "zep", "zp"}},
        {"Haggai", {"hag", "hg"}},
        {"Zechariah", {"zech", "zec", "zc"}},
        {"Malachi", {"mal", "ml"}},
        {"Matthew", {"matt", "mat", "mt"}},
        {"Mark", {"mrk", "mar", "mk", "mr"}},
        {"Luke", {"luk", "lk"}},
        {"John", {"jn", "jhn", "joh"}},
        {"Acts", {"act", "ac", "acts of the apostles"}},
        {"Romans", {"rom", "ro", "rm"}},
        {"Corinthians", {"cor", "co"}},
        {"Galatians", {"gal", "ga"}},
        {"Ephesians", {"eph", "ephes"}},
        {"Philippians", {"phil", "php", "pp"}},
        {"Colossians", {"col"}},
        {"Thessalonians", {"thess", "thes", "th"}},
        {"Timothy", {"tim", "ti", "tm"}},
        {"Titus", {"tit"}},
        {"Philemon", {"philem", "phlm", "phm", "pm"}},
        {"Hebrews", {"heb"}},
        {"James", {"jas", "jm"}},
        {"Peter", {"pet", "pe", "pt"}},
        {"Jude", {"jud", "jd"}},
        {"Revelation", {"rev", "re", "rv", "revelations", "the revelation", "apocalypse"}},
    };
    return forms;
}

// How "1", "2" and "3" before a book's name may be written.
const QStringList &numberForms(int number)
{
    static const QList<QStringList> forms{{"1", "i", "1st", "first"},
                                          {"2", "ii", "2nd", "second"},
                                          {"3", "iii", "3rd", "third"}};
    // `number` must be 1 to 3; the pattern in bookForms lets no other digit through.
    return forms.at(number - 1);
}

// The key used both to fill the index and to search it. Points go before the spaces are collapsed,
// so "1. Cor." becomes "1 cor".
QString normalName(QString name)
{
    name = name.toLower();
    name.remove(u'.');
    return name.simplified();
}

// Every written form of a book → its index.
const QHash<QString, int> &bookForms()
{
    // Built once, on the first call. insert replaces an earlier entry, so a form shared by two
    // books would belong to the later one.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> forms;
        static const QRegularExpression numbered(QStringLiteral("^([123]) (.+)$"));
        for (int i = 0; i < bibleBooks().size(); ++i) {
            const BibleBook &book = bibleBooks().at(i);
            forms.insert(normalName(book.name), i);
            forms.insert(normalName(book.osis), i);
            const QRegularExpressionMatch match = numbered.match(book.name);
            const QString base = match.hasMatch() ? match.captured(2) : book.name;
            QStringList names = shortForms().value(base);
            names.append(base.toLower());
            if (!match.hasMatch()) {
                for (const QString &name : names)
                    forms.insert(name, i);
                continue;
            }
            // Each way of writing the number is combined with each name: 1 Samuel gets "1 sam", "i
            // sam" and "first samuel" among others. Forms that begin with a digit are also joined
            // without a space, giving "1sam" and "1stsam" but not "isam".
            for (const QString &number : numberForms(match.captured(1).toInt())) {
                for (const QString &name : names) {
                    forms.insert(number + u' ' + name, i);
                    if (number.front().isDigit())
                        forms.insert(number + name, i);
                }
            }
        }
        return forms;
    }();
    return index;
}

// Edits between two names, a swap of neighbours counting as one ("Jhon").
int editDistance(const QString &a, const QString &b)
{
    // One flat table of (a.size() + 1) rows and `width` columns. Cell (i, j) holds the edits
    // between the first i characters of a and the first j of b, so the first row and column are
    // plain counts of insertions or deletions.
    const qsizetype width = b.size() + 1;
    QList<int> d((a.size() + 1) * width);
    const auto at = [&](qsizetype i, qsizetype j) -> int & { return d[i * width + j]; };
    for (qsizetype i = 0; i <= a.size(); ++i)
        at(i, 0) = int(i);
    for (qsizetype j = 0; j <= b.size(); ++j)
        at(0, j) = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        for (qsizetype j = 1; j <= b.size(); ++j) {
            // The cheapest of deleting a character, inserting one, or keeping or replacing one;
            // the cells it reads were filled earlier in this order of loops.
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // The last two characters are the same pair swapped. "jhon" against "john" costs 1
            // this way, where two replacements would cost 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return at(a.size(), b.size());
}

// Words the refusal, with a suggestion when a book's full name is near enough; short forms are not
// compared.
QString unknownBook(const QString &written)
{
    const QString name = normalName(written);
    int best = 3; // further than this is no likely slip
    QString closest;
    for (const BibleBook &book : bibleBooks()) {
        // Names that differ this much in length differ by as many edits; a
        // long line of text is not measured against every book.
        if (std::abs(name.size() - book.name.size()) >= best)
            continue;
        const int distance = editDistance(name, book.name.toLower());
        // Strictly nearer, so a tie keeps the earlier book, and since `best` starts at 3 a
        // suggestion is at most two edits away.
        if (distance < best) {
            best = distance;
            closest = book.name;
        }
    }
    // A long paste is not echoed whole.
    const QString shown = written.size() > 40 ? written.left(39) + QChar(0x2026) : written;
    const QString quoted = u'\'' + shown + u'\'';
    // Both texts go in through a single arg call, so a "%2" inside the typed text is not taken for
    // a placeholder.
    return closest.isEmpty() ? QStringLiteral("No book called %1").arg(quoted)
                             : QStringLiteral("No book called %1 — did you mean %2?").arg(quoted, closest);
}

QString chapters(int count)
{
    return count == 1 ? QStringLiteral("1 chapter") : QStringLiteral("%1 chapters").arg(count);
}

// Turns the numbers after a book's name into spans, checked against that book's chapter and verse
// counts. It keeps only a reference to the book, which must outlive it.
class Reader
{
public:
    explicit Reader(const BibleBook &book) : m_book(book) {}

    // The spans of the numbers part ("119:9-11,105"); a problem when not.
    std::optional<QString> read(const QString &numbers, PassageReference &reference)
    {
        static const QRegularExpression separators(QStringLiteral("[,;]"));
        const QStringList parts = numbers.split(separators);
        // Captures the first number, its verse, the number after the dash and that number's verse.
        // The pattern covers the whole part, so the empty part left by a trailing comma is
        // refused.
        static const QRegularExpression form(QStringLiteral("^(\\d+)(?::(\\d+))?(?:-(\\d+)(?::(\\d+))?)?$"));
        const bool oneChapter = m_book.chapterCount == 1;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QString part = parts.at(i);
            const QRegularExpressionMatch match = form.match(part);
            if (!match.hasMatch())
                return QStringLiteral("'%1' is not a chapter and verse, as in 3:16").arg(part);
            // toInt gives 0 for a number too large for int, and the checks below refuse 0 as they
            // do any number under 1.
            const int a = match.captured(1).toInt();
            const bool colon = match.capturedLength(2) > 0;
            const bool dash = match.capturedLength(3) > 0;
            const int c = dash ? match.captured(3).toInt() : 0;
            const bool endColon = match.capturedLength(4) > 0;
            VerseSpan span;
            if (colon) {
                // "3:16" starts as {3, 16, 3, 16}. "3:16-18" then moves only the end verse to 18,
                // and "1:1-2:3" becomes {1, 1, 2, 3}.
                span = {a, match.captured(2).toInt(), a, match.captured(2).toInt()};
                if (dash && endColon)
                    span = {a, span.startVerse, c, match.captured(4).toInt()};
                else if (dash)
                    span.endVerse = c;
            } else if (endColon) {
                // A verse at the end but none at the start, as in "3-4:5".
                return QStringLiteral("'%1' is not a chapter and verse, as in 3:16").arg(part);
            } else if (oneChapter || (i > 0 && !reference.wholeChapter)) {
                // A verse (or verses) of the one chapter, or of the chapter before.
                const int chapter = i > 0 ? reference.spans.last().endChapter : 1;
                // In "119:9-11,105" the second part becomes {119, 105, 119, 105}. After "1:1-2:3"
                // a bare 5 is verse 5 of chapter 2, where that span ended. "Jude 3" is {1, 3, 1,
                // 3}.
                span = {chapter, a, chapter, dash ? c : a};
            } else {
                // Whole chapters.
                const int last = dash ? c : a;
                // The end verse stays 0 until the chapter it is looked up by is known to exist.
                span = {a, 1, last, 0};
                reference.wholeChapter = !dash && i == 0;
                // These checks cannot wait for check() below: at(last - 1) needs an index within
                // the table.
                if (const auto problem = checkChapter(a))
                    return problem;
                if (const auto problem = checkChapter(last))
                    return problem;
                span.endVerse = m_book.versesPerChapter.at(last - 1);
            }
            // Checked before it is appended, so the next part can rely on the chapter of the last
            // span.
            if (const auto problem = check(span, part); problem)
                return problem;
            reference.spans.append(span);
        }
        // A part with a colon leaves the flag as it was, so "23,24:1" arrives here with it still
        // set, and text() would then write the first chapter alone.
        if (reference.spans.size() > 1)
            reference.wholeChapter = false;
        return std::nullopt;
    }

private:
    std::optional<QString> checkChapter(int chapter) const
    {
        if (chapter < 1)
            return QStringLiteral("Chapters and verses start at 1");
        if (chapter > m_book.chapterCount)
            return QStringLiteral("%1 has %2").arg(m_book.name, chapters(m_book.chapterCount));
        return std::nullopt;
    }

    std::optional<QString> checkVerse(int chapter, int verse) const
    {
        if (verse < 1)
            return QStringLiteral("Chapters and verses start at 1");
        // The chapter must have passed checkChapter, since it is used as an index here.
        const int verses = m_book.versesPerChapter.at(chapter - 1);
        if (verse > verses) {
            // A book of one chapter is named without a chapter number in the message.
            const QString where = m_book.chapterCount == 1 ? m_book.name : QStringLiteral("%1 %2").arg(m_book.name).arg(chapter);
            return QStringLiteral("%1 has %2 verses").arg(where).arg(verses);
        }
        return std::nullopt;
    }

    std::optional<QString> check(const VerseSpan &span, const QString &part) const
    {
        // Both chapters are settled before either verse is looked up.
        for (const int chapter : {span.startChapter, span.endChapter}) {
            if (const auto problem = checkChapter(chapter))
                return problem;
        }
        if (const auto problem = checkVerse(span.startChapter, span.startVerse))
            return problem;
        if (const auto problem = checkVerse(span.endChapter, span.endVerse))
            return problem;
        // Pairs compare by chapter first and then by verse: 1:31-2:3 runs forwards although 3 is
        // less than 31, and 3:16-14 does not. Equal ends are a single verse.
        if (std::pair(span.endChapter, span.endVerse) < std::pair(span.startChapter, span.startVerse))
            return QStringLiteral("%1 %2 runs backwards").arg(m_book.name, part);
        return std::nullopt;
    }

    const BibleBook &m_book;
};

} // namespace

QString PassageReference::text() const
{
    const BibleBook &book = this->book();
    // Needs at least one span, as do the references PassageReading::of returns.
    if (wholeChapter)
        return QStringLiteral("%1 %2").arg(book.name).arg(spans.first().startChapter);
    QString text = book.name + u' ';
    // 0 stands for no chapter written yet; real chapters start at 1.
    int chapter = 0;
    for (const VerseSpan &span : spans) {
        if (chapter != 0)
            text += QStringLiteral(", ");
        // The chapter is written only when it changes, so 119:9-11 followed by 119:105 gives
        // "119:9-11, 105".
        if (span.startChapter != chapter)
            text += QStringLiteral("%1:").arg(span.startChapter);
        text += QString::number(span.startVerse);
        if (span.endChapter != span.startChapter)
            text += QStringLiteral("-%1:%2").arg(span.endChapter).arg(span.endVerse);
        else if (span.endVerse != span.startVerse)
            text += QStringLiteral("-%1").arg(span.endVerse);
        // The end chapter, not the start: after 1:1-2:3 a verse of chapter 2 needs no chapter,
        // which is how Reader takes a bare number.
        chapter = span.endChapter;
    }
    return text;
}

PassageReading PassageReading::of(const QString &input)
{
    // Leaves single spaces and none at the ends, which the search for the last space below relies
    // on.
    QString text = input.simplified();
    if (text.isEmpty())
        return {std::nullopt, QStringLiteral("Type a reference, as in John 3:16")};
    static const QRegularExpression dashes(QStringLiteral("[\u2010-\u2015\u2212]"));
    // Typographic dashes and the minus sign become the hyphen that Reader's pattern expects.
    text.replace(dashes, QStringLiteral("-"));

    // A version code closes the reference: a word after the numbers.
    PassageReference reference;
    // In "John 3:16 WEB" the 6 before the last space marks WEB as a code. In "Song of Solomon" a
    // letter stands there, so the last word stays with the book.
    if (const qsizetype space = text.lastIndexOf(u' '); space > 0 && text[space - 1].isDigit()) {
        const QStringView word = QStringView(text).mid(space + 1);
        const bool code = !word.isEmpty() && word.front().isLetter() && word.front().unicode() < 0x80
                          && std::all_of(word.begin(), word.end(), [](QChar c) {
                                 return c.unicode() < 0x80 && c.isLetterOrNumber();
                             });
        if (code) {
            // Copied before the truncation, because `word` is a view into `text`.
            reference.version = word.toString().toUpper();
            text.truncate(space);
        }
    }

    // The book is what comes before the first number that follows a letter.
    qsizetype split = -1;
    // A number in front of the book comes before any letter and is passed over: in "1 Cor 13:4"
    // the split falls at index 6, the 1 of 13.
    bool letter = false;
    for (qsizetype i = 0; i < text.size() && split < 0; ++i) {
        if (text[i].isLetter())
            letter = true;
        else if (text[i].isDigit() && letter)
            split = i;
    }
    if (!letter)
        return {std::nullopt, QStringLiteral("A reference starts with a book, as in John 3:16")};
    QString bookText = (split < 0 ? text : text.left(split)).trimmed();
    while (bookText.endsWith(u'.'))
        bookText.chop(1);
    // bookForms() returns the same static hash each time, so this iterator can be compared with
    // the cend() of a later call.
    const auto book = bookForms().constFind(normalName(bookText));
    if (book == bookForms().cend())
        return {std::nullopt, unknownBook(bookText)};
    reference.bookIndex = *book;
    const BibleBook &found = bibleBooks().at(*book);
    if (split < 0)
        return {std::nullopt, QStringLiteral("Add a chapter, as in %1 1").arg(found.name), *book};

    QString numbers = text.mid(split);
    // "119:9-11, 105" loses its space, and a point may stand for the colon, so "3.16" is read as
    // "3:16".
    numbers.remove(u' ');
    numbers.replace(u'.', u':');
    if (const auto problem = Reader(found).read(numbers, reference))
        return {std::nullopt, *problem, *book};
    return {reference, {}, *book};
}
