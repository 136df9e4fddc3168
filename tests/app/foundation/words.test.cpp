/*
 * Table tests for the text helpers: splitting into words, normalizing a word, finding its first
 * letter and measuring the edit distance. Each test has a partner ending in _data that fills a
 * table, and Qt Test calls the test once per row. QFETCH finds a column by its name, so the
 * variable names in a test have to match the addColumn() calls.
 */
#include "helpers/first.letter.h"
#include "helpers/string.helper.h"
#include "helpers/word.helper.h"

#include <QTest>

class WordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void getBySpace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("only whitespace") << QStringLiteral(" \t\n  ") << QStringList();
        QTest::newRow("mixed separators") << QStringLiteral("  In the\n\tbeginning  ")
                                          << QStringList{u"In"_qs, u"the"_qs, u"beginning"_qs};
        // Only whitespace separates words, so full stops and brackets stay attached to them.
        QTest::newRow("punctuation stays") << QStringLiteral("Let there be light. (Selah)")
                                           << QStringList{u"Let"_qs, u"there"_qs, u"be"_qs, u"light."_qs, u"(Selah)"_qs};
        // Splitting has to know Unicode spaces, not just the ASCII ones: no-break space,
        // ideographic space and thin space each end a word here.
        QTest::newRow("no-break and ideographic spaces") << QStringLiteral("a\u00A0b\u3000c\u2009d")
                                                         << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs};
        QTest::newRow("non-ASCII letters kept") << QStringLiteral("Señor Jesús")
                                                << QStringList{u"Señor"_qs, u"Jesús"_qs};
    }

    void getBySpace()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(WordService::getBySpace(text), words);
    }

    void normalize_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("brackets") << QStringLiteral("(Selah)") << QStringLiteral("selah");
        // A letter outside ASCII is dropped, not replaced by its base letter: only the "l" of "ÉL"
        // is left. FirstLetter differs here and turns an accented capital into "e".
        QTest::newRow("accented capital") << QStringLiteral("ÉL") << QStringLiteral("l");
        // Nothing is left of a word without ASCII letters or digits, so callers have to expect an
        // empty result.
        QTest::newRow("dash only") << QStringLiteral("—") << QString();
        QTest::newRow("diaeresis") << QStringLiteral("Ünïcode") << QStringLiteral("ncode");
        // The colon and the comma go, and the digits close up to "316".
        QTest::newRow("digits kept") << QStringLiteral("3:16,") << QStringLiteral("316");
        QTest::newRow("trailing dot") << QStringLiteral("Amen.") << QStringLiteral("amen");
    }

    void normalize()
    {
        QFETCH(QString, word);
        QFETCH(QString, normalized);
        QCOMPARE(WordService::normalize(word), normalized);
    }

    // The letter each word is known by, where it stands and where its last
    // letter or digit stands; "" for punctuation only.
    void firstLetter_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("plain") << QStringLiteral("beginning,") << QStringLiteral("b") << 0 << 8;
        QTest::newRow("capital") << QStringLiteral("LORD") << QStringLiteral("l") << 0 << 3;
        QTest::newRow("apostrophe before") << QStringLiteral("'Tis") << QStringLiteral("t") << 1 << 3;
        // The quote sits at index 0, so the B is at 1 and the d at 6; the comma at 7 does not
        // count.
        QTest::newRow("curly quote before") << QStringLiteral("\u201CBehold,") << QStringLiteral("b") << 1 << 6;
        QTest::newRow("quote and bracket") << QStringLiteral("\"(Selah)\"") << QStringLiteral("s") << 2 << 6;
        // Punctuation inside the word does not end it: the last letter is the t at index 4, behind
        // the apostrophe.
        QTest::newRow("apostrophe inside") << QStringLiteral("don't") << QStringLiteral("d") << 0 << 4;
        QTest::newRow("chapter and verse") << QStringLiteral("3:16") << QStringLiteral("3") << 0 << 3;
        // The comma between digits is passed over too, so the last digit is at 6, not at 2.
        QTest::newRow("thousands") << QStringLiteral("144,000") << QStringLiteral("1") << 0 << 6;
        QTest::newRow("hyphenated") << QStringLiteral("well-being") << QStringLiteral("w") << 0 << 9;
        // With a single letter both positions are the same.
        QTest::newRow("one letter") << QStringLiteral("I") << QStringLiteral("i") << 0 << 0;
        QTest::newRow("one letter, comma") << QStringLiteral("a,") << QStringLiteral("a") << 0 << 0;
        // The key loses its accent, but the positions still refer to the word as written.
        QTest::newRow("accent dropped") << QStringLiteral("\u00C9lie") << QStringLiteral("e") << 0 << 3;
        // -1 in both columns means that there is no letter or digit to point at.
        QTest::newRow("dash only") << QStringLiteral("\u2014") << QString() << -1 << -1;
        QTest::newRow("punctuation only") << QStringLiteral("...!") << QString() << -1 << -1;
        QTest::newRow("empty") << QString() << QString() << -1 << -1;
    }

    void firstLetter()
    {
        QFETCH(QString, word);
        QFETCH(QString, key);
        QFETCH(int, first);
        QFETCH(int, last);
        // A word without a letter has a null QChar as its key. It is mapped to an empty string
        // here, because a QString made from it would hold one zero character.
        QCOMPARE(FirstLetter::key(word).isNull() ? QString() : QString(FirstLetter::key(word)), key);
        QCOMPARE(FirstLetter::position(word), first);
        QCOMPARE(FirstLetter::lastPosition(word), last);
        QCOMPARE(FirstLetter::isPunctuationOnly(word), key.isEmpty());
        // The guard also keeps the index valid, since first is -1 when there is no key. For
        // "beginning," the typed 'B' has to give the same key as the word, 'b'.
        if (!key.isEmpty()) // typed in either case, the key is the same
            QCOMPARE(FirstLetter::keyOf(word.at(first).toUpper()), FirstLetter::key(word));
    }

    void levenshtein_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("distance");
        QTest::newRow("both empty") << QString() << QString() << 0;
        QTest::newRow("one empty") << QStringLiteral("abc") << QString() << 3;
        QTest::newRow("other empty") << QString() << QStringLiteral("ab") << 2;
        QTest::newRow("equal") << QStringLiteral("shepherd") << QStringLiteral("shepherd") << 0;
        // Remove "a" and "t", then replace "r" with "n": three edits.
        QTest::newRow("saturday") << QStringLiteral("saturday") << QStringLiteral("sunday") << 3;
        // Remove the second "h" and replace the "e" after it with "a": two edits.
        QTest::newRow("shepherd") << QStringLiteral("shepherd") << QStringLiteral("shepard") << 2;
        // No letter is shared, so one is replaced and two are removed.
        QTest::newRow("the/a") << QStringLiteral("the") << QStringLiteral("a") << 3;
        QTest::newRow("case counts") << QStringLiteral("Lord") << QStringLiteral("lord") << 1;
        // A character outside the BMP is two code units.
        QTest::newRow("surrogate pair") << QStringLiteral("a\U0001F600") << QStringLiteral("a") << 2;
    }

    void levenshtein()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, distance);
        // The leading :: is needed because the test method of the same name hides the free
        // function inside this class.
        QCOMPARE(::levenshtein(a, b), distance);
        // The distance does not depend on the order, so swapping the arguments must give the same
        // number.
        QCOMPARE(::levenshtein(b, a), distance);
    }
};

QTEST_GUILESS_MAIN(WordsTest)
#include "words.test.moc"
