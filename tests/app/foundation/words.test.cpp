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
        QTest::newRow("punctuation stays") << QStringLiteral("Let there be light. (Selah)")
                                           << QStringList{u"Let"_qs, u"there"_qs, u"be"_qs, u"light."_qs, u"(Selah)"_qs};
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
        QTest::newRow("accented capital") << QStringLiteral("ÉL") << QStringLiteral("l");
        QTest::newRow("dash only") << QStringLiteral("—") << QString();
        QTest::newRow("diaeresis") << QStringLiteral("Ünïcode") << QStringLiteral("ncode");
        QTest::newRow("digits kept") << QStringLiteral("3:16,") << QStringLiteral("316");
        QTest::newRow("trailing dot") << QStringLiteral("Amen.") << QStringLiteral("amen");
    }

    void normalize()
    {
        QFETCH(QString, word);
        QFETCH(QString, normalized);
        QCOMPARE(WordService::normalize(word), normalized);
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
        QTest::newRow("saturday") << QStringLiteral("saturday") << QStringLiteral("sunday") << 3;
        QTest::newRow("shepherd") << QStringLiteral("shepherd") << QStringLiteral("shepard") << 2;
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
        QCOMPARE(::levenshtein(a, b), distance);
        QCOMPARE(::levenshtein(b, a), distance);
    }
};

QTEST_GUILESS_MAIN(WordsTest)
#include "words.test.moc"
