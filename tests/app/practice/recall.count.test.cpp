// What a finished run saw of memory, from the counts each mode keeps.
#include "bit_flags.h"
#include "screens/practice/recall.count.h"

#include <QTest>

// Checks the counts and the recall share that RecallCount derives from a finished run, for
// word-based modes and for placements. Each _data slot fills a table, and QTest runs the slot of
// the same name once per row. The two kinds of run fill different detail fields, so each test also
// checks that the other kind's count stays unset.
class RecallCountTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Type and Speak: "supplied" marks each word the timer or the hint gave.
    void ofWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("supplied");
        QTest::addColumn<bool>("firstLetters");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("fromMemory");

        QTest::newRow("perfect run") << "In the beginning God" << "0000" << false << 4 << 4;
        QTest::newRow("one word from the timer") << "In the beginning God" << "0010" << false << 4 << 3;
        QTest::newRow("all from the hint") << "In the beginning God" << "1111" << false << 4 << 0;
        // Four words with the second supplied leave 3 from memory, a recall of 0.75. The
        // apostrophe, colon and hyphen don't split or drop a word.
        QTest::newRow("first letters") << "'Tis 3:16 well-being I" << "0100" << true << 4 << 3;
        QTest::newRow("punctuation counts for neither") << "Amen \u2014 amen" << "010" << false << 2 << 2;
        // Flags go by token, so the dash has one too. Only the flag on the first "Amen" lowers the
        // count: 2 - 1 = 1.
        QTest::newRow("supplied punctuation") << "Amen \u2014 amen" << "110" << false << 2 << 1;
    }
    void ofWords()
    {
        QFETCH(QString, text);
        QFETCH(QString, supplied);
        QFETCH(bool, firstLetters);
        QFETCH(int, words);
        QFETCH(int, fromMemory);
        const PracticeOutcome outcome = RecallCount::ofWords(text.split(QLatin1Char(' ')), flags(supplied), firstLetters);
        QCOMPARE(outcome.detail.words, std::optional<qint64>(words));
        QCOMPARE(outcome.detail.fromMemory, std::optional<qint64>(fromMemory));
        QVERIFY(!outcome.detail.corrections);
        QCOMPARE(outcome.detail.firstLetters, firstLetters);
        // QVERIFY leaves the slot on failure, so an empty optional is not dereferenced below.
        QVERIFY(outcome.recall);
        // The cast comes before the division; as integers 3 / 4 would give 0.
        QCOMPARE(*outcome.recall, double(fromMemory) / words);
    }

    // Nothing to recall: no outcome, as for study.
    void nothingToRecall_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::newRow("no words") << QStringList();
        // The list is not empty, yet its word count is zero and there is nothing to divide by.
        QTest::newRow("a dash") << QStringList{QStringLiteral("\u2014")};
    }
    void nothingToRecall()
    {
        QFETCH(QStringList, words);
        const PracticeOutcome outcome = RecallCount::ofWords(words, QList<bool>(words.size(), false));
        QVERIFY(!outcome.recall);
        QVERIFY(outcome.detail.isEmpty());
    }

    // Rearrange: recall = max(0, 1 − corrections / words).
    void ofPlacements_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("corrections");
        QTest::addColumn<double>("recall");
        QTest::newRow("no corrections") << 50 << 0 << 1.0;
        QTest::newRow("three corrections") << 50 << 3 << 0.94;
        QTest::newRow("as many as words") << 4 << 4 << 0.0;
        // 1 - 9 / 4 is -1.25, which is raised to 0.
        QTest::newRow("more than words") << 4 << 9 << 0.0;
    }
    void ofPlacements()
    {
        QFETCH(int, words);
        QFETCH(int, corrections);
        QFETCH(double, recall);
        const PracticeOutcome outcome = RecallCount::ofPlacements(words, corrections);
        QVERIFY(outcome.recall);
        // QCOMPARE allows doubles a small relative difference, but an expected 0.0 has to match
        // exactly.
        QCOMPARE(*outcome.recall, recall);
        QCOMPARE(outcome.detail.words, std::optional<qint64>(words));
        QCOMPARE(outcome.detail.corrections, std::optional<qint64>(corrections));
        QVERIFY(!outcome.detail.fromMemory);
        QVERIFY(!outcome.detail.firstLetters);
    }
};

QTEST_GUILESS_MAIN(RecallCountTest)
#include "recall.count.test.moc"
