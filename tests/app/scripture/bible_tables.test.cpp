// The compiled-in Bible tables: the verse counts agree with SWORD's King
// James versification, and the translations table has its known shape.
#include "bible.books.h"
#include "scripture/bible.translations.h"

#include <versificationmgr.h>

#include <QSet>
#include <QTest>
#include <numeric>

// The tables are checked in two ways: against the SWORD library book by book, and against totals
// and sample rows written out here, which do not depend on that library.
class BibleTablesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versesAgreeWithSword()
    {
        // The lookup gives a pointer, so it is checked before use; a failed check ends the test.
        const auto *kjv = sword::VersificationMgr::getSystemVersificationMgr()->getVersificationSystem("KJV");
        QVERIFY(kjv);
        const QList<BibleBook> &books = bibleBooks();
        // Comparing the sizes first keeps the index below within both tables. Books are matched by
        // position, so their order is tested too, though not their names.
        QCOMPARE(books.size(), kjv->getBookCount());
        for (qsizetype i = 0; i < books.size(); ++i) {
            const auto *book = kjv->getBook(int(i));
            QCOMPARE(books[i].chapterCount, book->getChapterMax());
            // The list must have one entry per chapter before the loop indexes it.
            QCOMPARE(books[i].versesPerChapter.size(), books[i].chapterCount);
            // SWORD counts chapters from 1 and the list from 0, so chapter 1 is entry 0.
            for (int chapter = 1; chapter <= book->getChapterMax(); ++chapter)
                QCOMPARE(books[i].versesPerChapter[chapter - 1], book->getVerseMax(chapter));
        }
    }

    // Totals alone would miss two errors that cancel out, such as a verse too many in one chapter
    // and one too few in another. The comparison chapter by chapter covers that.
    void totals()
    {
        int chapters = 0;
        int verses = 0;
        for (const BibleBook &book : bibleBooks()) {
            chapters += book.chapterCount;
            verses += std::accumulate(book.versesPerChapter.cbegin(), book.versesPerChapter.cend(), 0);
        }
        QCOMPARE(chapters, 1189);
        QCOMPARE(verses, 31102);
    }

    // Indices start at 0, so Ruth, the eighth book, is 7. The rows take both ends of the table,
    // the longest book by chapters and the five books of a single chapter. Names must match to the
    // letter.
    void books_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("chapters");
        QTest::newRow("first") << 0 << QStringLiteral("Genesis") << 50;
        QTest::newRow("Ruth") << 7 << QStringLiteral("Ruth") << 4;
        QTest::newRow("Psalms") << 18 << QStringLiteral("Psalms") << 150;
        QTest::newRow("Song of Solomon") << 21 << QStringLiteral("Song of Solomon") << 8;
        QTest::newRow("Obadiah") << 30 << QStringLiteral("Obadiah") << 1;
        QTest::newRow("Philemon") << 56 << QStringLiteral("Philemon") << 1;
        QTest::newRow("2 John") << 62 << QStringLiteral("2 John") << 1;
        QTest::newRow("3 John") << 63 << QStringLiteral("3 John") << 1;
        QTest::newRow("Jude") << 64 << QStringLiteral("Jude") << 1;
        QTest::newRow("last") << 65 << QStringLiteral("Revelation") << 22;
    }
    void books()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(int, chapters);
        // Checked before indexing: the highest index used below is 65.
        QCOMPARE(bibleBooks().size(), 66);
        QCOMPARE(bibleBooks()[index].name, name);
        QCOMPARE(bibleBooks()[index].chapterCount, chapters);
    }

    void tellingRows()
    {
        // The brackets around the list are needed, because the macro would otherwise take the
        // commas inside the braces as separators between its arguments.
        QCOMPARE(bibleBooks()[7].versesPerChapter, (QList<int>{22, 23, 18, 22}));
        // Leviticus, with all 27 chapters, so a dropped or swapped number shows.
        QCOMPARE(bibleBooks()[2].versesPerChapter,
                 (QList<int>{17, 16, 17, 35, 19, 30, 38, 36, 24, 20, 47, 8, 59, 57, 33, 34, 16, 30, 37, 27, 24, 33, 44, 23, 55, 46, 34}));
    }

    void translations()
    {
        const QList<BibleTranslation> &languages = bibleTranslations();
        QCOMPARE(languages.size(), 67);
        // Sets drop repeats. If two languages or two versions shared a code, the set would be
        // smaller than the plain count, so the sizes below prove the codes unique.
        QSet<QString> languageCodes;
        QSet<QString> versionCodes;
        qsizetype versions = 0;
        for (const BibleTranslation &language : languages) {
            // No language may be without versions; translations_defaults() takes the first one
            // without asking.
            QVERIFY(!language.versions.isEmpty());
            languageCodes.insert(language.code);
            for (const BibleVersion &version : language.versions)
                versionCodes.insert(version.code);
            versions += language.versions.size();
        }
        QCOMPARE(versions, 148);
        QCOMPARE(languageCodes.size(), 67);
        QCOMPARE(versionCodes.size(), 148);
    }

    // Order matters in both tables: a language is found by its index and its first version by
    // position. A language's code is often that of its first version, as with LBLA, but English
    // has ENG and ESV.
    void translations_defaults_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("versions");
        QTest::addColumn<QString>("first");
        QTest::newRow("English") << 0 << QStringLiteral("ENG") << 6 << QStringLiteral("ESV");
        QTest::newRow("Spanish") << 2 << QStringLiteral("LBLA") << 19 << QStringLiteral("LBLA");
        QTest::newRow("Tagalog") << 60 << QStringLiteral("FSV") << 8 << QStringLiteral("FSV");
        QTest::newRow("last") << 66 << QStringLiteral("BYO") << 1 << QStringLiteral("BYO");
    }
    void translations_defaults()
    {
        QFETCH(int, index);
        QFETCH(QString, code);
        QFETCH(int, versions);
        QFETCH(QString, first);
        const BibleTranslation &language = bibleTranslations()[index];
        QCOMPARE(language.code, code);
        QCOMPARE(language.versions.size(), versions);
        QCOMPARE(language.versions.first().code, first);
    }

    void namesKeptAsWritten()
    {
        // The language's name ends in "Occidenta" and its version's in "Occidental". Each is
        // pinned as it stands, so making them alike fails here.
        QCOMPARE(bibleTranslations()[49].name, QStringLiteral("Quiché, Centro Occidenta"));
        QCOMPARE(bibleTranslations()[49].versions.first().name, QStringLiteral("Quiché, Centro Occidental"));
        // The mark in the name is a curved quotation mark, not a plain apostrophe.
        QCOMPARE(bibleTranslations()[26].name, QStringLiteral("Hawai‘i Pidgin"));
        // Two Spanish versions share one name, so a version must be told apart by its code, not
        // its name.
        QCOMPARE(bibleTranslations()[2].versions[6].name, bibleTranslations()[2].versions[7].name);
    }
};

QTEST_GUILESS_MAIN(BibleTablesTest)
#include "bible_tables.test.moc"
