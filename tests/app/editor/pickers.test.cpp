// The reference and version pickers: sequences of picks as one table of steps
// and the references (or language and version codes) each field reported.
#include "helpers/frame.scheduler.h"
#include "bible.books.h"
#include "scripture/bible.translation.field.h"
#include "scripture/bible.translations.h"
#include "scripture/scripture.reference.field.h"

#include <QSignalSpy>
#include <QTest>

// The served rows pass through the test data table as QList<ServedVersion>, so the element type
// has to be known to Qt's meta-type system. The macro must stand at global scope, outside the
// unnamed namespace below.
Q_DECLARE_METATYPE(ServedVersion)

namespace {

// The name must match exactly, case included. An unknown name gives -1, which step() hands to
// pickBook unchecked.
int bookIndex(const QString &name)
{
    const QList<BibleBook> &books = bibleBooks();
    for (int i = 0; i < books.size(); ++i) {
        if (books.at(i).name == name)
            return i;
    }
    return -1;
}

int languageIndex(const QString &code)
{
    const QList<BibleTranslation> &languages = bibleTranslations();
    for (int i = 0; i < languages.size(); ++i) {
        if (languages.at(i).code == code)
            return i;
    }
    return -1;
}

// The index counts within one language's own versions, not across the whole table. The language
// code must be in the table: languageIndex would otherwise give -1, which QList::at does not
// accept.
int versionIndex(const QString &languageCode, const QString &code)
{
    const QList<BibleVersion> &versions = bibleTranslations().at(languageIndex(languageCode)).versions;
    for (int i = 0; i < versions.size(); ++i) {
        if (versions.at(i).code == code)
            return i;
    }
    return -1;
}

} // namespace

class PickersTest : public QObject
{
    Q_OBJECT

    // One step on the reference field: "book NAME", "startChapter N",
    // "startVerse N", "endChapter N", "endVerse N", "range", or a check:
    // "isRange" or "endVerses FIRST-LAST".
    static void step(ScriptureReferenceField &field, const QString &step)
    {
        // The text is cut at the first space only, so "book 1 Samuel" becomes the verb "book" and
        // the argument "1 Samuel".
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString argument = step.section(QLatin1Char(' '), 1);
        // A name such as "John" converts to 0 here, which does no harm because the verbs that take
        // a name or a verse span read the argument instead.
        const int n = argument.toInt();
        if (verb == QStringLiteral("book"))
            field.pickBook(bookIndex(argument));
        else if (verb == QStringLiteral("startChapter"))
            field.pickStartChapter(n);
        else if (verb == QStringLiteral("startVerse"))
            field.pickStartVerse(n);
        else if (verb == QStringLiteral("endChapter"))
            field.pickEndChapter(n);
        else if (verb == QStringLiteral("endVerse"))
            field.pickEndVerse(n);
        else if (verb == QStringLiteral("range"))
            field.addRange();
        else if (verb == QStringLiteral("isRange"))
            QVERIFY(field.isRange());
        else if (verb == QStringLiteral("endVerses")) {
            // Only the two ends of the offered verses are compared, written as "1-24". The list
            // must not be empty, since first() and last() need an element.
            const QList<int> verses = field.endVerses();
            QCOMPARE(QString::number(verses.first()) + QLatin1Char('-') + QString::number(verses.last()), argument);
        } else
            QFAIL(qPrintable(step));
    }

    // "frame", "language CODE", "version CODE" on the translation field.
    static void step(BibleTranslationField &field, const QString &step)
    {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString code = step.section(QLatin1Char(' '), 1);
        // A version is looked up in the language the field holds at that moment, so the order of
        // steps matters: "version KJV" can be found after "language ENG", but not while the field
        // is still on LBLA.
        if (verb == QStringLiteral("frame"))
            FrameScheduler::instance().frameDrawn();
        else if (verb == QStringLiteral("language"))
            field.pickLanguage(languageIndex(code));
        else if (verb == QStringLiteral("version"))
            field.pickVersion(versionIndex(field.languageCode(), code));
        else
            QFAIL(qPrintable(step));
    }

private Q_SLOTS:
    // The reports column lists every change signal from the start onwards, not just the final
    // value. A step that must stay silent therefore shows as a step without an entry of its own.
    void sequences_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("start"); // a reference, or "LANGUAGE VERSION"
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("reports");

        QTest::newRow("a new field reports the first verse of Genesis once")
            << "reference" << "" << QStringList{} << QStringList{"Genesis 1:1"};
        // Five steps give four reports after the initial one. "range" is silent because the end
        // begins at the start verse, so the reference still reads 1 Samuel 3:4 until the end verse
        // moves to 10.
        QTest::newRow("1 Samuel 3:4-10")
            << "reference" << "" << QStringList{"book 1 Samuel", "startChapter 3", "startVerse 4", "range", "endVerse 10"}
            << QStringList{"Genesis 1:1", "1 Samuel 1:1", "1 Samuel 3:1", "1 Samuel 3:4", "1 Samuel 3:4-10"};
        // Picking another end chapter puts the end verse at 1, so 23:1 is reported before the last
        // step makes it 23:6.
        QTest::newRow("Psalms 22:30-23:6")
            << "reference" << ""
            << QStringList{"book Psalms", "startChapter 22", "startVerse 30", "range", "endChapter 23", "endVerse 6"}
            << QStringList{"Genesis 1:1", "Psalms 1:1", "Psalms 22:1", "Psalms 22:30", "Psalms 22:30-23:1",
                           "Psalms 22:30-23:6"};
        // Moving the start to chapter 5 takes the end along, since it would otherwise lie before
        // the start. Moving it to 6 keeps the later end chapter 7 but drops its verse from 2 to 1.
        // With both ends at 6:1 the reference is written as one verse.
        QTest::newRow("range across chapters, start chapter moved, end chapter back")
            << "reference" << ""
            << QStringList{"range", "startChapter 5", "endChapter 7", "endVerse 2", "startChapter 6", "endChapter 6"}
            << QStringList{"Genesis 1:1", "Genesis 5:1", "Genesis 5:1-7:1", "Genesis 5:1-7:2", "Genesis 6:1-7:1",
                           "Genesis 6:1"};
        // The end has to follow the start downwards as well. If it stayed at chapter 5, the second
        // pick would read as Genesis 2:1-5:1.
        QTest::newRow("without a range a lower start chapter stays one verse")
            << "reference" << "" << QStringList{"startChapter 5", "startChapter 2"}
            << QStringList{"Genesis 1:1", "Genesis 5:1", "Genesis 2:1"};
        // In a later chapter the end may be any verse, 1 to 24 for Genesis 3. Back in chapter 1
        // the choices begin at the start verse 12 and run to the chapter's last, 31, so the end
        // cannot precede the start.
        QTest::newRow("end chapter back to the start chapter restores the start verse")
            << "reference" << ""
            << QStringList{"startVerse 12", "range", "endChapter 3", "endVerses 1-24", "endChapter 1", "endVerses 12-31"}
            << QStringList{"Genesis 1:1", "Genesis 1:12", "Genesis 1:12-3:1", "Genesis 1:12"};
        // The end collapses onto John 1:1, so the text shows no range, yet isRange() must still
        // hold.
        QTest::newRow("a new book resets to its first verse and keeps the range pickers")
            << "reference" << "" << QStringList{"range", "endVerse 5", "book John", "isRange"}
            << QStringList{"Genesis 1:1", "Genesis 1:1-5", "John 1:1"};
        // Genesis has 50 chapters and its first chapter 31 verses, so 51 and 32 lie just past the
        // end and 0 just before the beginning. Each pick is ignored without a report.
        QTest::newRow("choices not offered change nothing")
            << "reference" << "" << QStringList{"startChapter 51", "startVerse 0", "endVerse 32", "endChapter 0"}
            << QStringList{"Genesis 1:1"};
        QTest::newRow("starts from a stored range")
            << "reference" << "Psalms 22:30-23:6" << QStringList{"isRange", "endVerse 3"}
            << QStringList{"Psalms 22:30-23:6", "Psalms 22:30-23:3"};
        QTest::newRow("starts from a stored verse")
            << "reference" << "1 Samuel 3:4" << QStringList{"startVerse 10"}
            << QStringList{"1 Samuel 3:4", "1 Samuel 3:10"};
        // A start that cannot be read gives no report at all, not even Genesis 1:1. The empty list
        // also makes sequences() skip its getRef() comparison.
        QTest::newRow("an unknown book is not reported")
            << "reference" << "Hezekiah 1:1" << QStringList{} << QStringList{};
        // John 3 ends at verse 36, so 37 is the first number that must be refused.
        QTest::newRow("a verse past the chapter is not reported")
            << "reference" << "John 3:37" << QStringList{} << QStringList{};
        // The refused start leaves the field on Genesis 1:1 without saying so, which is why
        // picking verse 2 yields Genesis 1:2 and nothing from John.
        QTest::newRow("a backwards range is not reported, the first pick is")
            << "reference" << "John 3:16-3:10" << QStringList{"startVerse 2"} << QStringList{"Genesis 1:2"};

        // The translation rows begin with "frame" because this field holds back its first report
        // until a frame has been drawn.
        QTest::newRow("version: the given codes, after the first frame")
            << "translation" << "ENG ESV" << QStringList{"frame"} << QStringList{"ENG ESV"};
        // Picking the current language again is silent, while picking the current version again
        // reports a second time. Hence four reports from five steps.
        QTest::newRow("version: another language takes its first version")
            << "translation" << "ENG KJV"
            << QStringList{"frame", "language CN", "language CN", "version CUVMPS", "version CUVMPS"}
            << QStringList{"ENG KJV", "CN CNVS", "CN CUVMPS", "CN CUVMPS"};
        QTest::newRow("version: from Spanish back to English")
            << "translation" << "LBLA RVA" << QStringList{"frame", "language ENG", "version KJV"}
            << QStringList{"LBLA RVA", "ENG ESV", "ENG KJV"};
    }

    void sequences()
    {
        QFETCH(QString, field);
        QFETCH(QString, start);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, reports);

        QStringList reported;
        if (field == QStringLiteral("reference")) {
            ScriptureReferenceField picker;
            // The connection is made before the start value is set, so the very first report is
            // caught. The list lives outside this block and so outlives the picker that writes to
            // it.
            connect(&picker, &ScriptureReferenceField::changed, this, [&](const QString &r) { reported << r; });
            picker.setInitialReference(start);
            picker.start();
            for (const QString &s : steps)
                step(picker, s);
            // The getter has to agree with the last signal. Rows that expect no report have no
            // last entry to compare with.
            if (!reports.isEmpty())
                QCOMPARE(picker.getRef(), reports.last());
        } else {
            BibleTranslationField picker;
            connect(&picker, &BibleTranslationField::changed, this,
                    [&](const QString &language, const QString &version) { reported << language + u' ' + version; });
            picker.setLanguageCode(start.section(u' ', 0, 0));
            picker.setVersionCode(start.section(u' ', 1));
            picker.start();
            QVERIFY(reported.isEmpty()); // not before the frame
            for (const QString &s : steps)
                step(picker, s);
        }
        // Comparing whole lists catches a doubled or surplus report as well as a missing one.
        QCOMPARE(reported, reports);
    }

    // LBLA is the code of a language and also of a version in it, so both lookups give LBLA. An
    // unknown version gives no value, not an empty code.
    void languageOfAVersion()
    {
        QCOMPARE(languageOfVersion(QStringLiteral("KJV")), QStringLiteral("ENG"));
        QCOMPARE(languageOfVersion(QStringLiteral("RVA")), QStringLiteral("LBLA"));
        QCOMPARE(languageOfVersion(QStringLiteral("LBLA")), QStringLiteral("LBLA"));
        QCOMPARE(languageOfVersion(QStringLiteral("XYZ")), std::nullopt);
    }

    // The version picker built from what the server serves: the table's
    // order and names; a version the table lacks under the server's names.
    void servedVersionsOnly_data()
    {
        QTest::addColumn<QList<ServedVersion>>("served");
        QTest::addColumn<QStringList>("languages"); // "Name: code code …"
        // This name differs from the table's "King James Version" on purpose, so the check on
        // versionNames() can tell which source won.
        const ServedVersion kjv{QStringLiteral("KJV"), QStringLiteral("KJV on the server"), QStringLiteral("English")};
        const ServedVersion rva{QStringLiteral("RVA"), QStringLiteral("Reina-Valera 1909"), QStringLiteral("Español")};
        const ServedVersion web{QStringLiteral("WEB"), QStringLiteral("World English Bible"), QStringLiteral("English")};
        const ServedVersion xyz{QStringLiteral("XYZ"), QStringLiteral("Unheard-of Version"), QStringLiteral("Klingon")};
        QTest::newRow("none") << QList<ServedVersion>{} << QStringList{};
        QTest::newRow("table order, not the server's")
            << QList<ServedVersion>{rva, kjv} << QStringList{QStringLiteral("English: KJV"), QStringLiteral("Español: RVA")};
        // WEB is served first but listed last: versions from the table come before the added ones.
        // It is placed by its language name, "English".
        QTest::newRow("unknown version joins its language")
            << QList<ServedVersion>{web, kjv} << QStringList{QStringLiteral("English: KJV WEB")};
        QTest::newRow("unknown language follows")
            << QList<ServedVersion>{xyz, kjv} << QStringList{QStringLiteral("English: KJV"), QStringLiteral("Klingon: XYZ")};
    }

    void servedVersionsOnly()
    {
        QFETCH(QList<ServedVersion>, served);
        QFETCH(QStringList, languages);
        QStringList shown;
        for (const BibleTranslation &language : servedTranslations(served)) {
            QStringList codes;
            for (const BibleVersion &version : language.versions)
                codes << version.code;
            shown << language.name + QStringLiteral(": ") + codes.join(QLatin1Char(' '));
        }
        QCOMPARE(shown, languages);

        // The table's names, not the server's; the server's for what the table lacks.
        BibleTranslationField field;
        // The field takes the same rows as a list of maps, keyed "code", "name" and "language".
        QVariantList list;
        for (const ServedVersion &version : served)
            list << QVariantMap{{QStringLiteral("code"), version.code}, {QStringLiteral("name"), version.name},
                                {QStringLiteral("language"), version.language}};
        field.setServedVersions(list);
        field.setLanguageCode(QStringLiteral("ENG"));
        // The name check fits only the rows where English is served, and there KJV is the first
        // version.
        if (!languages.isEmpty() && languages.first().startsWith(QLatin1String("English")))
            QCOMPARE(field.versionNames().first(), QStringLiteral("King James Version"));
        // For the row "none" both counts are 0: an empty served list must leave no languages, not
        // bring back the whole table.
        QCOMPARE(field.languageNames().size(), languages.size());
    }
};

QTEST_MAIN(PickersTest)
#include "pickers.test.moc"
