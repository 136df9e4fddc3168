/*
 * Reads typed references with PassageReading and compares the result with a canonical text and
 * version, or with the exact message shown when reading fails. reads_data() lists the cases
 * through two small helpers, one for input that reads and one for input that does not. reads()
 * then runs each case and sends the canonical text through the reader again, which must leave it
 * unchanged.
 */
#include "passage.reference.h"

#include <QTest>

// References as people type them, each with the canonical form it reads as
// (and its version), or the reason it cannot be read.
class PassageReferenceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reads");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("problem");
        // The typed text doubles as the row's name. Failing rows take a separate tag, since blank
        // input would make a useless name.
        const auto ok = [](const char *typed, const char *reads, const char *version = "") {
            QTest::newRow(typed) << QString::fromUtf8(typed) << QString::fromUtf8(reads) << QString::fromUtf8(version)
                                 << QString();
        };
        const auto bad = [](const char *tag, const char *typed, const char *problem) {
            QTest::newRow(tag) << QString::fromUtf8(typed) << QString() << QString() << QString::fromUtf8(problem);
        };
        ok("Romans 8:28", "Romans 8:28");
        ok("rom 8:28", "Romans 8:28");
        ok("Rom. 8:28", "Romans 8:28");
        ok("ROMANS 8:28", "Romans 8:28");
        ok("  romans   8 : 28 ", "Romans 8:28");
        ok("Jn 3:16-18", "John 3:16-18");
        ok("John 3.16", "John 3:16");
        // An en dash is read as a range and written back as a hyphen.
        ok("1 Cor 13:4\u20137", "1 Corinthians 13:4-7");
        ok("1Co 13:4", "1 Corinthians 13:4");
        ok("1Cor 13:4", "1 Corinthians 13:4");
        ok("I Corinthians 13:4", "1 Corinthians 13:4");
        ok("First Corinthians 13:4", "1 Corinthians 13:4");
        ok("2nd Tim 3:16", "2 Timothy 3:16");
        ok("II Kings 2:11", "2 Kings 2:11");
        ok("1 John 4:8", "1 John 4:8");
        // The first number belongs to the book. In a book of one chapter a lone number is a verse,
        // so 4 becomes 1:4.
        ok("3 Jn 4", "3 John 1:4");
        ok("Song of Songs 2:4", "Song of Solomon 2:4");
        ok("Song 2:4", "Song of Solomon 2:4");
        // In a book of several chapters a lone number is a whole chapter and stays without verses.
        ok("Ps 23", "Psalms 23");
        ok("Psalm 23:1", "Psalms 23:1");
        // A number after a comma, without a chapter of its own, is a verse of the chapter before
        // it: 105 is 119:105.
        ok("Psalm 119:9-11, 105", "Psalms 119:9-11, 105");
        ok("Phil 4:6-7,13", "Philippians 4:6-7, 13");
        ok("Gen 1:1-2:3", "Genesis 1:1-2:3");
        ok("Ps 22:30-23:6", "Psalms 22:30-23:6");
        ok("Jude 3", "Jude 1:3");
        ok("Jude 1:3", "Jude 1:3");
        ok("Philemon 4", "Philemon 1:4");
        ok("Obad 1", "Obadiah 1:1");
        ok("Jude 3-5", "Jude 1:3-5");
        // A word after the verses is the version, stored in capitals and kept apart from the
        // canonical text.
        ok("John 3:16 WEB", "John 3:16", "WEB");
        ok("john 3:16 kjv", "John 3:16", "KJV");
        ok("Rev 22:21", "Revelation 22:21");
        ok("Revelations 1:1", "Revelation 1:1");
        ok("Is 53:5", "Isaiah 53:5");
        // A semicolon also separates parts and comes back as a comma; 6:9 names its own chapter.
        ok("Mt 5:3-12; 6:9-13", "Matthew 5:3-12, 6:9-13");
        ok("1 Sam 3:4-10", "1 Samuel 3:4-10");
        // A range of chapters is written out to its last verse, and Psalm 2 has 12.
        ok("Ps 1-2", "Psalms 1:1-2:12");
        // A near miss gets a suggestion; the next row, with no close book, gets none.
        bad("misspelt", "Jhon 3:16", "No book called 'Jhon' — did you mean John?");
        bad("unknown", "Hezekiah 1:1", "No book called 'Hezekiah'");
        bad("chapter", "Romans 17:1", "Romans has 16 chapters");
        bad("Psalm 151", "Ps 151", "Psalms has 150 chapters");
        bad("John 22", "John 22:1", "John has 21 chapters");
        bad("verse", "John 3:37", "John 3 has 36 verses");
        // The message names no chapter, since the number was read as a verse of Jude's single one.
        bad("verse of one chapter", "Jude 26", "Jude has 25 verses");
        bad("backwards", "John 3:16-15", "John 3:16-15 runs backwards");
        bad("zero", "John 0:1", "Chapters and verses start at 1");
        bad("lone number", "3", "A reference starts with a book, as in John 3:16");
        // Blanks alone count as empty input.
        bad("empty", "   ", "Type a reference, as in John 3:16");
        bad("book alone", "Romans", "Add a chapter, as in Romans 1");
        bad("garbled", "John 3::16", "'3::16' is not a chapter and verse, as in 3:16");
    }

    void reads()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reads);
        QFETCH(QString, version);
        QFETCH(QString, problem);
        const PassageReading reading = PassageReading::of(typed);
        QCOMPARE(reading.problem, problem);
        // A reading holds either a reference or a problem: one is there exactly when the other is
        // not.
        QCOMPARE(reading.reference.has_value(), problem.isEmpty());
        if (reading.reference) {
            QCOMPARE(reading.reference->text(), reads);
            QCOMPARE(reading.reference->version, version);
            // The canonical form reads as itself.
            QCOMPARE(PassageReading::of(reads).reference->text(), reads);
        }
    }
};

QTEST_GUILESS_MAIN(PassageReferenceTest)
#include "passage_reference.test.moc"
