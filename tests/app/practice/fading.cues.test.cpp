// Look Over's fading cues: how many words each step hides, that the same
// words hide on every visit and each step keeps the last one's, and how a
// hidden word is drawn with the text around it kept.
#include "screens/practice/fading.cues.h"

#include <QSet>
#include <QTest>

namespace {

QStringList wordsOf(const QString &text)
{
    return WordService::getBySpace(text);
}

// n words "w0 w1 …".
QString numbered(int n)
{
    QStringList words;
    for (int i = 0; i < n; ++i)
        words << QStringLiteral("w%1").arg(i);
    return words.join(QLatin1Char(' '));
}

} // namespace

class FadingCuesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A quarter, a half, three quarters (rounded up) and all of the words
    // with a letter or digit; punctuation is never hidden.
    void fractionHidden_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("counts"); // at steps 0…4

        QTest::newRow("fifty words") << numbered(50) << QList<int>{0, 13, 25, 38, 50};
        QTest::newRow("eight words") << numbered(8) << QList<int>{0, 2, 4, 6, 8};
        QTest::newRow("three words") << numbered(3) << QList<int>{0, 1, 2, 3, 3};
        QTest::newRow("one word") << QStringLiteral("Jesus") << QList<int>{0, 1, 1, 1, 1};
        QTest::newRow("dashes not counted") << QStringLiteral("a \u2014 b \u2014 c d") << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("no words") << QString() << QList<int>{0, 0, 0, 0, 0};
    }
    void fractionHidden()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, counts);
        const QStringList words = wordsOf(text);
        for (int step = 0; step <= FadingCues::lastStep; ++step) {
            const QList<int> hidden = FadingCues::hiddenWords(11, words, step);
            QCOMPARE(hidden.size(), counts.at(step));
            for (int index : hidden)
                QVERIFY2(words.at(index) != QStringLiteral("\u2014"), "punctuation hidden");
            QVERIFY(std::is_sorted(hidden.begin(), hidden.end()));
            QCOMPARE(QSet<int>(hidden.begin(), hidden.end()).size(), hidden.size());
        }
    }

    // The same words on a second visit, each step holding the one before,
    // and another item fading in another order.
    void sameWordsInStages_data()
    {
        QTest::addColumn<qint64>("itemId");
        QTest::newRow("item 1") << qint64(1);
        QTest::newRow("item 42") << qint64(42);
        QTest::newRow("a large id") << qint64(9007199254740991);
    }
    void sameWordsInStages()
    {
        QFETCH(qint64, itemId);
        const QStringList words = wordsOf(numbered(40));
        QSet<int> before;
        for (int step = 0; step <= FadingCues::lastStep; ++step) {
            const QList<int> hidden = FadingCues::hiddenWords(itemId, words, step);
            QCOMPARE(FadingCues::hiddenWords(itemId, words, step), hidden);
            const QSet<int> now(hidden.begin(), hidden.end());
            QVERIFY(now.contains(before));
            before = now;
        }
        QVERIFY(FadingCues::hiddenWords(itemId, words, 2) != FadingCues::hiddenWords(itemId + 1, words, 2));
    }

    // Fixed across runs and builds: a learner who comes back next week
    // finds the same gaps.
    void theOrderIsFixed()
    {
        const QStringList genesis = wordsOf(QStringLiteral("In the beginning God created the heaven and the earth."));
        QCOMPARE(FadingCues::hiddenWords(7, genesis, 1), (QList<int>{1, 7, 8}));
        QCOMPARE(FadingCues::hiddenWords(7, genesis, 2), (QList<int>{1, 2, 3, 7, 8}));
        QCOMPARE(FadingCues::hiddenWords(7, genesis, 3), (QList<int>{1, 2, 3, 4, 5, 7, 8, 9}));
    }

    // Drawn as the first letter or digit and a line over the rest, up to the
    // last letter or digit; what stands around a word stays, and so do the
    // line breaks.
    void drawing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("hidden");
        QTest::addColumn<QString>("shown");

        QTest::newRow("comma kept") << "In the beginning, God" << QList<int>{2} << "In the b________, God";
        QTest::newRow("apostrophe before") << "'Tis the season" << QList<int>{0} << "'T__ the season";
        QTest::newRow("quotes around") << "\u201CBehold!\u201D he said" << QList<int>{0} << "\u201CB_____!\u201D he said";
        QTest::newRow("chapter and verse") << "John 3:16" << QList<int>{1} << "John 3___";
        QTest::newRow("thousands") << "144,000 sealed" << QList<int>{0} << "1______ sealed";
        QTest::newRow("hyphenated") << "well-being, friend" << QList<int>{0} << "w_________, friend";
        QTest::newRow("one letter") << "I am" << QList<int>{0, 1} << "I a_";
        QTest::newRow("line breaks kept") << "The Lord is my shepherd;\nI shall not want."
                                          << QList<int>{4, 5, 8} << "The Lord is my s_______;\nI shall not w___.";
        QTest::newRow("blank line kept") << "Amen.\n\nAmen." << QList<int>{0, 1} << "A___.\n\nA___.";
        QTest::newRow("none") << "Jesus wept." << QList<int>{} << "Jesus wept.";
    }
    void drawing()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, hidden);
        QFETCH(QString, shown);
        QCOMPARE(FadingCues::maskedPlainText(text, FadingCues::maskedSpans(text, hidden)), shown);
    }

    void stepLabels()
    {
        QCOMPARE(FadingCues::stepLabel(0), QStringLiteral("Off"));
        QCOMPARE(FadingCues::stepLabel(1), QStringLiteral("1/4"));
        QCOMPARE(FadingCues::stepLabel(2), QStringLiteral("1/2"));
        QCOMPARE(FadingCues::stepLabel(3), QStringLiteral("3/4"));
        QCOMPARE(FadingCues::stepLabel(FadingCues::lastStep), QStringLiteral("All but first letters"));
    }
};

QTEST_GUILESS_MAIN(FadingCuesTest)
#include "fading.cues.test.moc"
