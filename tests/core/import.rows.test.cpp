/*
 * Feeds raw bytes to ImportReading::of and checks what comes back. For accepted input each row is
 * flattened to one string, so a whole reading compares as a list, together with the delimiter
 * chosen and whether a header was found. Refused input is tried under the three formats and must
 * give the same reason and no rows. The last test covers how a file name selects the format.
 */
#include "import.rows.h"
#include "import.text.h"

#include <QTest>

// Lists to import as a user brings them (typed lines, spreadsheets saved as
// CSV or TSV, pasted text), each with the rows it gives, or the reason the
// whole input is refused.
class ImportRowsTest : public QObject
{
    Q_OBJECT

    // "2: Romans 8:28 (KJV) []", "3: “Grace” Amazing grace [Hymns;Grace]"
    // or "line 4: Psalms has 150 chapters".
    static QString describe(const ImportRow &row)
    {
        // Checked first, because a row with a problem is shown by its message alone, which already
        // carries its own "line N: ".
        if (!row.readable())
            return row.problemText();
        const QString tags = u'[' + row.tags.join(u';') + u']';
        // A row with a reference is shown without its title or text, so these cases do not check
        // what became of a text beside a passage. A missing version shows as "-".
        if (row.reference) {
            const QString version = row.reference->version.isEmpty() ? QStringLiteral("-") : row.reference->version;
            return QStringLiteral("%1: %2 (%3) %4").arg(row.line).arg(row.reference->text(), version, tags);
        }
        // The last three values go in through one arg call, which replaces in a single pass: a
        // "%1" inside a title or text stays as it is.
        return QStringLiteral("%1: \u201c%2\u201d %3 %4").arg(row.line).arg(row.title, row.text, tags);
    }

private Q_SLOTS:
    void rows_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<ImportFormat>("format");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("delimiter"); // "none", "comma" or "tab"
        QTest::addColumn<bool>("header");
        const auto add = [](const char *name, const QByteArray &bytes, ImportFormat format, const QStringList &rows,
                            const char *delimiter, bool header = false) {
            QTest::newRow(name) << bytes << format << rows << QString::fromLatin1(delimiter) << header;
        };

        add("typed lines, good and bad mixed",
            "Romans 8:28\nrom 8:28 WEB\n\nPs 151\n  Jhon 3:16  \nJohn 3:16-15\nPhil 4:6-7,13 kjv\n",
            ImportFormat::detect,
            {"1: Romans 8:28 (-) []", "2: Romans 8:28 (WEB) []", "line 4: Psalms has 150 chapters",
             "line 5: No book called 'Jhon' \u2014 did you mean John?", "line 6: John 3:16-15 runs backwards",
             "7: Philippians 4:6-7, 13 (KJV) []"},
            "none");
        // The mark must not stick to "title", or the header would not be recognised. Tags are
        // trimmed and repeats dropped without regard to case, the first spelling staying: "Hymns;
        // Grace;hymns" gives Hymns and Grace. A title that is no passage needs a text, hence the
        // complaint about Love.
        add("UTF-8 with a byte order mark, CRLF, a header",
            "\xEF\xBB\xBFtitle,text,tags\r\nGrace,\"Amazing grace, how sweet\",Hymns; Grace;hymns\r\n"
            "John 3:16,,\r\n\r\nLove,,\r\n",
            ImportFormat::csv,
            {"2: \u201cGrace\u201d Amazing grace, how sweet [Hymns;Grace]", "3: John 3:16 (-) []",
             "line 5: the text is empty"},
            "comma", true);
        add("lines ended by CR alone", "John 3:16\rRom 8:28\r", ImportFormat::detect,
            {"1: John 3:16 (-) []", "2: Romans 8:28 (-) []"}, "none");
        add("a quoted field over several lines keeps the line numbers after it",
            "Psalm 23,\"The Lord is my shepherd;\r\nI shall not want.\"\"\"\r\nJohn 3:16\r\n\"Jude 3\"\n",
            ImportFormat::csv,
            {"1: \u201cPsalm 23\u201d The Lord is my shepherd;\nI shall not want.\" []", "3: John 3:16 (-) []",
             "4: Jude 1:3 (-) []"},
            "comma");
        add("a quote left open loses its own line only", "\"Grace,Amazing grace\nJohn 3:16\n", ImportFormat::csv,
            {"line 1: a quoted field is not closed (a \" is missing)", "2: John 3:16 (-) []"}, "comma");
        // The second cell is taken as a version for "KJV" and as a text for "Amazing grace". The
        // literal is split before "7" because a hex escape would otherwise swallow that digit; the
        // three bytes are an en dash, read as a hyphen in the verse range.
        add("TSV with versions and tags", "John 3:16\tKJV\tFaith; Love\n1 Cor 13:4\xE2\x80\x93" "7\tweb\nGrace\tAmazing grace\n",
            ImportFormat::tsv,
            {"1: John 3:16 (KJV) [Faith;Love]", "2: 1 Corinthians 13:4-7 (WEB) []", "3: \u201cGrace\u201d Amazing grace []"},
            "tab");
        add("pasted: a tab anywhere splits by tabs", "Grace\tAmazing grace\nPs 23\n", ImportFormat::detect,
            {"1: \u201cGrace\u201d Amazing grace []", "2: Psalms 23 (-) []"}, "tab");
        // The psalm is a passage despite its comma, so it neither decides the delimiter nor gets
        // cut in two once commas are chosen.
        add("pasted: commas split when every line that is no passage holds one",
            "Psalm 119:9-11, 105\nLove,Love is patient,Virtues\n", ImportFormat::detect,
            {"1: Psalms 119:9-11, 105 (-) []", "2: \u201cLove\u201d Love is patient [Virtues]"}, "comma");
        add("pasted: a line that is no passage and holds no comma keeps lines whole",
            "Psalm 119:9-11, 105\nAmazing grace\n", ImportFormat::detect,
            {"1: Psalms 119:9-11, 105 (-) []", "line 2: No book called 'Amazing grace'"}, "none");
        add("pasted: a header names the columns", "Reference,Version\nJohn 3:16,web\nGen 1:1-2:3,\n",
            ImportFormat::detect, {"2: John 3:16 (WEB) []", "3: Genesis 1:1-2:3 (-) []"}, "comma", true);
        add("a spreadsheet's own columns are passed over",
            "Title,Reference,Version,Text,Tags,Due date,Interval\n"
            "John 3:16,John 3:16,KJV,For God so loved,Bible,2025-01-01,3\n"
            "Grace,,,Amazing grace,Hymns,2025-01-02,1\n",
            ImportFormat::csv, {"2: John 3:16 (KJV) [Bible]", "3: \u201cGrace\u201d Amazing grace [Hymns]"}, "comma",
            true);
        add("cells that cannot be added",
            "a,b,c,d\n" + QByteArray(101, 'x') + ",text\nTitle,Text,Bible\nJohn 3:16 KJV,WEB\nJohn 22:1,KJV\n"
                ",Text only\nTitle,Text," + QByteArray(101, 't') + "\n",
            ImportFormat::csv,
            {"line 1: 4 columns, but a row holds at most 3: a title, a text and its tags (put a text that holds a "
             "comma in double quotes)",
             "line 2: the title is longer than 100 characters",
             "line 3: the Bible tag is for passages: give the reference instead, as in John 3:16",
             "line 4: two versions, KJV and WEB", "line 5: John has 21 chapters", "line 6: the title is empty",
             "line 7: the tag 'ttttttttttttttttttttttttttttttttttttttt\u2026' is longer than 100 characters"},
            "comma");
        add("a version column that names no version", "reference,version\nJohn 3:16,New International\n",
            ImportFormat::csv, {"line 2: 'New International' is not a version code, as in KJV"}, "comma", true);
        // The third line holds a tab, so tabs are chosen even though no row results. An input
        // without rows is not a refusal.
        add("only blank lines", QByteArray("\n \n\t\n"), ImportFormat::detect, {}, "tab");
        // Lines of 10,000 characters up to exactly 5 MiB: read, each line a text that is no passage.
        QByteArray fiveMiB;
        QStringList longLines;
        while (fiveMiB.size() < ImportText::maxBytes) {
            // The extra 1 leaves room for the newline, so the total lands exactly on maxBytes: 524
            // full lines of 10,001 bytes make 5,240,524, and the last one takes the remaining
            // 2,356 with its newline.
            const qsizetype length = std::min<qsizetype>(ImportText::maxLineLength, ImportText::maxBytes - fiveMiB.size() - 1);
            fiveMiB += QByteArray(length, 'a') + '\n';
            // The message quotes the name cut to 39 characters and an ellipsis, so the shorter
            // last line reads like the others.
            longLines.append(QStringLiteral("line %1: No book called '%2\u2026'")
                                 .arg(countText(longLines.size() + 1), QString(39, u'a')));
        }
        add("exactly 5 MiB", fiveMiB, ImportFormat::detect, longLines, "none");
        // The limit itself is allowed, and a last line without a newline still counts as a line.
        add("a line of exactly 10,000 characters", "John 3:16\n" + QByteArray(ImportText::maxLineLength, 'a'),
            ImportFormat::detect,
            {"1: John 3:16 (-) []",
             "line 2: No book called 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\u2026'"},
            "none");
    }

    void rows()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(ImportFormat, format);
        QFETCH(QStringList, rows);
        QFETCH(QString, delimiter);
        QFETCH(bool, header);
        const ImportReading reading = ImportReading::of(bytes, format);
        // Compared before the rows, so an unexpected refusal fails with its reason instead of an
        // empty list.
        QCOMPARE(reading.refusal, QString());
        QStringList described;
        for (const ImportRow &row : reading.rows)
            described.append(describe(row));
        QCOMPARE(described, rows);
        // Anything other than a comma or tab is reported as "none".
        const QString read = reading.delimiter == u',' ? QStringLiteral("comma")
                             : reading.delimiter == u'\t' ? QStringLiteral("tab")
                                                          : QStringLiteral("none");
        QCOMPARE(read, delimiter);
        QCOMPARE(reading.header, header);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QString save = QStringLiteral(" Save it as UTF-8 text and open it again.");
        const QString list = QStringLiteral("John 3:16\nRom 8:28\n");
        QByteArray utf16le("\xFF\xFE");
        QByteArray bare16;
        // Low byte first gives little-endian. Taking just the low byte and adding a zero works
        // because the list is plain ASCII.
        for (const QChar c : list) {
            utf16le.append(char(c.unicode()));
            utf16le.append('\0');
            bare16.append(char(c.unicode()));
            bare16.append('\0');
        }
        QTest::newRow("UTF-16 with its mark") << utf16le << QStringLiteral("The file is not UTF-8 text (it is UTF-16).") + save;
        // The explicit length is needed because the bytes include NULs, at which a plain C string
        // would end.
        QTest::newRow("UTF-16 big-endian") << QByteArray("\xFE\xFF\0J\0o", 6)
                                          << QStringLiteral("The file is not UTF-8 text (it is UTF-16).") + save;
        // Half of these bytes are NUL, yet the answer must name UTF-16 and not the stray NUL byte
        // reported for a picture.
        QTest::newRow("UTF-16 without a mark")
            << bare16 << QStringLiteral("The file is not UTF-8 text (it looks like UTF-16).") + save;
        // This mark begins with the same FF FE as little-endian UTF-16, so the longer mark has to
        // win.
        QTest::newRow("UTF-32") << QByteArray("\xFF\xFE\0\0J\0\0\0", 8)
                                << QStringLiteral("The file is not UTF-8 text (it is UTF-32).") + save;
        QTest::newRow("Latin-1") << QByteArray("John 3:16\nCaf\xE9,Un caf\xE9 cr\xE8me\n")
                                 << QStringLiteral("The file is not UTF-8 text: line 2 holds bytes UTF-8 does not "
                                                   "allow (it may be Latin-1 or Windows-1252).")
                                        + save;
        // ED A0 80 follows the three-byte pattern but encodes U+D800, a surrogate, which UTF-8
        // does not permit.
        QTest::newRow("an encoded surrogate") << QByteArray("John 3:16 \xED\xA0\x80\n")
                                              << QStringLiteral("The file is not UTF-8 text: line 1 holds bytes UTF-8 "
                                                                "does not allow (it may be Latin-1 or Windows-1252).")
                                                     + save;
        QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x01\0", 20)
                                   << QStringLiteral("The file is not text: line 3 holds a NUL byte, as a program, "
                                                     "picture or document file does. Open a plain text, CSV or TSV file.");
        QTest::newRow("a control character") << QByteArray("John 3:16\n\x1B[31mred\n")
                                             << QStringLiteral("The file is not text: line 2 holds a control character "
                                                               "(0x1b), as a program or document file does. Open a "
                                                               "plain text, CSV or TSV file.");
        // One byte over the limit. The content is nothing but blank lines, so size alone is the
        // reason to refuse.
        QTest::newRow("over 5 MiB") << QByteArray(ImportText::maxBytes + 1, '\n')
                                    << QStringLiteral("The file is larger than 5 MiB, the most a list to import may "
                                                      "be. Split it into smaller files.");
        QTest::newRow("a line over 10,000 characters")
            << "John 3:16\r\n" + QByteArray(ImportText::maxLineLength + 1, 'a') + "\r\nRom 8:28"
            << QStringLiteral("Line 2 is longer than 10,000 characters; a line holds one passage or one text.");
    }

    // Refused whole: no row is read, so nothing of it can be added.
    void refused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // Refusal must not depend on the format, so the same bytes go through all three.
        for (const ImportFormat format : {ImportFormat::detect, ImportFormat::csv, ImportFormat::tsv}) {
            const ImportReading reading = ImportReading::of(bytes, format);
            QCOMPARE(reading.refusal, reason);
            QVERIFY(reading.rows.isEmpty());
        }
    }

    void formatOfFileName()
    {
        // The extension is matched without regard to case, and any directory before the name does
        // not matter. A .txt name or one without an extension leaves the format to be found from
        // the content.
        QCOMPARE(importFormatOf(QStringLiteral("verses.CSV")), ImportFormat::csv);
        QCOMPARE(importFormatOf(QStringLiteral("/home/ann/verses.tsv")), ImportFormat::tsv);
        QCOMPARE(importFormatOf(QStringLiteral("verses.txt")), ImportFormat::detect);
        QCOMPARE(importFormatOf(QStringLiteral("verses")), ImportFormat::detect);
    }
};

// No application object is created, so these tests run without an event loop.
QTEST_APPLESS_MAIN(ImportRowsTest)
#include "import.rows.test.moc"
