/*
 * Finds a pronunciation for each word of a passage, falling back step by step when the dictionary
 * lacks it. entries() normalises a word and looks it up, then reads it as a number, as a stem with
 * an old ending, and last as a chain of shorter words. The helpers keep no state and reach the
 * dictionary only through the Lookup they are given. A word that no step can resolve is left out.
 */
#include "passage.vocabulary.h"

#include "helpers/word.helper.h"

#include <QHash>

namespace passage {

namespace {

const char *const ones[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                            "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                            "seventeen", "eighteen", "nineteen"};
const char *const tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// Takes 0 to 999: 342 gives "three hundred", leaves 42, then "forty" and "two". Zero gives an
// empty list, so an empty group adds nothing to a longer number.
QStringList belowThousand(int n)
{
    QStringList words;
    if (n >= 100) {
        words << QString::fromLatin1(ones[n / 100]) << QStringLiteral("hundred");
        n %= 100;
    }
    if (n >= 20) {
        words << QString::fromLatin1(tens[n / 10]);
        n %= 10;
        if (n > 0)
            words << QString::fromLatin1(ones[n]);
    } else if (n > 0) {
        words << QString::fromLatin1(ones[n]);
    }
    return words;
}

// Accepts ASCII digits only; QChar::isDigit() would also let through the digits of other scripts.
bool allDigits(const QString &word)
{
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// One word without phones fails the whole phrase, so a number is never pronounced with a gap. No
// words at all gives none as well.
std::optional<QString> phonesOfWords(const QString &words, const Lookup &lookup)
{
    QStringList phones;
    for (const QString &word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const std::optional<QString> found = lookup(word);
        if (!found)
            return std::nullopt;
        phones << *found;
    }
    if (phones.isEmpty())
        return std::nullopt;
    return phones.join(QLatin1Char(' '));
}

} // namespace

QString numberInWords(const QString &digits)
{
    // Nine digits at most fit an int and keep the millions below a thousand, which belowThousand()
    // needs.
    if (!allDigits(digits) || digits.size() > 9)
        return {};
    const int n = digits.toInt();
    if (n == 0)
        return QStringLiteral("zero");
    QStringList words;
    // Splits the number into groups of three digits: 1002003 gives "one million", then 2003 / 1000
    // = 2 for "two thousand", then "three".
    if (n >= 1000000)
        words << belowThousand(n / 1000000) << QStringLiteral("million");
    if (n % 1000000 >= 1000)
        words << belowThousand(n % 1000000 / 1000) << QStringLiteral("thousand");
    words << belowThousand(n % 1000);
    return words.join(QLatin1Char(' '));
}

std::optional<QString> phonesFromParts(const QString &word, const Lookup &lookup)
{
    // best[i]: the fewest parts that spell word[0, i), with their phones.
    const int n = int(word.size());
    QList<std::optional<std::pair<int, QString>>> best(n + 1);
    best[0] = std::pair(0, QString());
    // Every prefix is solved before the longer ones that build on it. With "shepherd" and "ess" in
    // the dictionary, best[8] holds one part, and best[11] adds "ess" to it for two.
    for (int end = 1; end <= n; ++end) {
        for (int start = 0; start < end; ++start) {
            // Single letters other than "a" are spelt out as letters: too rough.
            if (!best[start] || (end - start == 1 && word.at(start) != u'a'))
                continue;
            const std::optional<QString> phones = lookup(word.mid(start, end - start));
            if (!phones)
                continue;
            const int parts = best[start]->first + 1;
            // Fewer parts win. On a tie the earlier start stays, which is the split with the
            // longer last part.
            if (!best[end] || parts < best[end]->first) {
                const QString joined = best[start]->second.isEmpty() ? *phones : best[start]->second + u' ' + *phones;
                best[end] = std::pair(parts, joined);
            }
        }
    }
    if (!best[n])
        return std::nullopt;
    return best[n]->second;
}

std::optional<QString> inflectedPhones(const QString &word, const Lookup &lookup)
{
    struct Ending
    {
        QLatin1StringView spelling;
        QLatin1StringView phones;
    };
    // A word in "-est" also ends in "-st", so the longer ending comes first: "mayest" is tried as
    // "may" with "-est" before "maye" with "-st".
    static const Ending endings[] = {{QLatin1StringView("est"), QLatin1StringView("AH S T")},
                                     {QLatin1StringView("eth"), QLatin1StringView("IH TH")},
                                     {QLatin1StringView("ing"), QLatin1StringView("IH NG")},
                                     {QLatin1StringView("st"), QLatin1StringView("S T")}};
    for (const Ending &ending : endings) {
        // A stem of two letters at least: "best" is no "b" + "-est".
        if (!word.endsWith(ending.spelling) || word.size() < ending.spelling.size() + 2)
            continue;
        const QString stem = word.chopped(ending.spelling.size());
        QStringList stems;
        // An ending that starts with a vowel takes the place of a silent
        // "e" ("lovest", "baptizing") or a "y" ("crieth"), or doubles the
        // consonant before it ("sitteth"). The silent "e" comes first: the
        // dictionary holds abbreviations such as "hat" and "mad".
        const bool vowel = ending.spelling.startsWith(u'e') || ending.spelling.startsWith(u'i');
        if (vowel) {
            stems << stem + u'e';
            if (stem.back() == u'i')
                stems << stem.chopped(1) + u'y';
        }
        stems << stem;
        // "sitteth" leaves "sitt", so "sit" is tried after "sitte" and "sitt".
        if (vowel && stem.size() >= 3 && stem.back() == stem.at(stem.size() - 2))
            stems << stem.chopped(1);
        for (const QString &candidate : stems) {
            if (const std::optional<QString> phones = lookup(candidate))
                return *phones + u' ' + ending.phones;
        }
    }
    return std::nullopt;
}

QList<Entry> entries(const QStringList &words, const Lookup &lookup)
{
    QList<Entry> result;
    // Failures are remembered too, so a repeated word goes through the lookups only once.
    QHash<QString, std::optional<QString>> known;
    for (int index = 0; index < words.size(); ++index) {
        const QString word = WordService::normalize(words.at(index));
        if (word.isEmpty())
            continue;
        if (!known.contains(word)) {
            std::optional<QString> phones = lookup(word);
            if (!phones && allDigits(word))
                phones = phonesOfWords(numberInWords(word), lookup);
            // Endings go before splitting, so "loveth" comes from "love" when the dictionary has
            // it, not from a chain of short words.
            if (!phones)
                phones = inflectedPhones(word, lookup);
            if (!phones)
                phones = phonesFromParts(word, lookup);
            known.insert(word, phones);
        }
        // The index counts the passage's original words, so it jumps wherever one was left out.
        if (const std::optional<QString> &phones = known.value(word))
            result.append({word, *phones, index});
    }
    return result;
}

} // namespace passage
