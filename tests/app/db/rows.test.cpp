/*
 * Checks the values that pass between the database, JSON and the rest of the program, without
 * opening a database. It covers text and JSON forms, reading JSON objects, the integrity check
 * before a write, the SuperMemo 2 scheduling steps, time stamps and the packed lists of a
 * scripture. Most cases are table driven: a _data function supplies rows and the test of the same
 * name fetches them. The tests share no state, so their order does not matter.
 */
#include "db/copyright.db.h"
#include "db/db.exception.h"
#include "db/items.db.h"
#include "db/practicechanges.db.h"
#include "db/practices.dao.h"
#include "db/practices.db.h"
#include "db/scriptures.db.h"
#include "db/tags.db.h"
#include "row.json.h"

#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Malformed JSON, or JSON whose top level is no object, gives an empty object and no error. A slip
// in a literal therefore shows up as a missing member in the reader under test.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class RowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textForm()
    {
        QCOMPARE(Tag(3, u"Bible"_s, u"2024-05-01T09:30:12Z"_s, 0, 12).toString(),
                 u"Tag(id: 3, title: Bible, lastChange: 2024-05-01T09:30:12Z, changedBy: 0, count: 12)"_s);
        // As a double, 2.7 + 0.1 is not 2.8. The text has to carry enough digits to read back as
        // the same value, hence 2.8000000000000003, while whole reals keep one decimal, as in 0.0.
        QCOMPARE(Practice(0, 7, {5, 16, 3, 2.7 + 0.1, u"t"_s}).toString(),
                 u"Practice(userId: 0, itemId: 7, grade: 5, interval: 16, repetition: 3, "
                 "ease: 2.8000000000000003, lastChange: t, stability: 0.0, difficulty: 0.0)"_s);
        QCOMPARE(PracticeChange(1, 7, {4, 1, 1, 3.0, u"t"_s}).toString(),
                 u"PracticeChange(id: 1, itemId: 7, grade: 4, interval: 1, repetition: 1, ease: 3.0, lastChange: t, "
                 "stability: 0.0, difficulty: 0.0)"_s);
    }

    // Members in field order; reals always with a fraction.
    void practiceJson_data()
    {
        QTest::addColumn<Practice>("practice");
        QTest::addColumn<QString>("json");
        QTest::newRow("fresh") << Practice(0, 7, {0, 0, 0, 2.5, u"2024-05-01T09:30:12Z"_s})
                               << uR"({"userId":0,"itemId":7,"grade":0,"interval":0,"repetition":0,"ease":2.5,"lastChange":"2024-05-01T09:30:12Z","stability":0.0,"difficulty":0.0})"_s;
        QTest::newRow("whole ease") << Practice(0, 9, {5, 6, 2, 3.0, u"t"_s})
                                    << uR"({"userId":0,"itemId":9,"grade":5,"interval":6,"repetition":2,"ease":3.0,"lastChange":"t","stability":0.0,"difficulty":0.0})"_s;
        // The last two arguments are stability and difficulty. The rows above leave them out and
        // expect 0.0 for both.
        QTest::newRow("adaptive memory") << Practice(0, 9, {4, 11, 2, 2.5, u"t"_s, 10.96433194, 2.0})
                                         << uR"({"userId":0,"itemId":9,"grade":4,"interval":11,"repetition":2,"ease":2.5,"lastChange":"t","stability":10.96433194,"difficulty":2.0})"_s;
    }
    void practiceJson()
    {
        QFETCH(Practice, practice);
        QFETCH(QString, json);
        // Compared as text, because a parsed QJsonObject sorts its keys and would hide both the
        // member order and the ".0" of whole reals.
        QCOMPARE(practice.toJson(), json);
        // The same text must read back as an equal practice, which closes the round trip.
        QCOMPARE(Practices::fromJson(QJsonDocument::fromJson(json.toUtf8()).object()), practice);
    }

    void valueEquality()
    {
        const Item a(1, u"T"_s, u"C"_s, u"L"_s, 0);
        QCOMPARE(a, Item(1, u"T"_s, u"C"_s, u"L"_s, 0));
        // Differs in changedBy alone, so that field takes part in equality.
        QVERIFY(a != Item(1, u"T"_s, u"C"_s, u"L"_s, 2));
        QCOMPARE(qHash(a), qHash(Item(1, u"T"_s, u"C"_s, u"L"_s, 0)));
        // Three entries, of which two are equal, leave a set of size 2. That works only while
        // qHash and == agree, so a field added to one must not contradict the other.
        QCOMPARE((QSet<Item>{a, Item(1, u"T"_s, u"C"_s, u"L"_s, 0), Item(2, u"T"_s, u"C"_s, u"L"_s, 0)}).size(), 2);
    }

    void readItem_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title"); // empty: the read fails
        QTest::newRow("camelCase")
            << QByteArray(R"({"id":1,"title":"A","content":"C","lastChange":"L","changedBy":0})") << u"A"_s;
        QTest::newRow("PascalCase")
            << QByteArray(R"({"Id":1,"Title":"A","Content":"C","LastChange":"L","ChangedBy":0,"CreatedBy":0})")
            << u"A"_s;
        // A JSON null counts as absent, so the reader goes on to the PascalCase name.
        QTest::newRow("null camelCase falls back")
            << QByteArray(R"({"id":1,"title":null,"Title":"A","content":"C","lastChange":"L","changedBy":0})")
            << u"A"_s;
        // An empty string is a value, unlike null, so it is kept and "Title" is not consulted.
        QTest::newRow("empty camelCase wins")
            << QByteArray(R"({"id":1,"title":"","Title":"A","content":"C","lastChange":"L","changedBy":0})")
            << QString();
        // Qt's parser keeps 1.0 as the integer 1, so only a true fraction is refused.
        QTest::newRow("id with a fraction")
            << QByteArray(R"({"id":1.5,"title":"A","content":"C","lastChange":"L","changedBy":0})") << QString();
        QTest::newRow("id as text")
            << QByteArray(R"({"id":"1","title":"A","content":"C","lastChange":"L","changedBy":0})") << QString();
        // changedBy is required and has no fallback value. createdBy is optional: the camelCase
        // rows above lack it and still read.
        QTest::newRow("changedBy missing") << QByteArray(R"({"id":1,"title":"A","content":"C","lastChange":"L"})")
                                           << QString();
    }

    void readItem()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        // This row also has an empty expected title, yet its read succeeds. It is picked out by
        // its JSON before the check below, which takes an empty title to mean failure.
        if (json.contains(R"("title":"")")) {
            QCOMPARE(Items::fromJson(object).title(), QString());
            return;
        }
        if (title.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, Items::fromJson(object));
            return;
        }
        // The rows that read differ only in how their members are named or chosen, so they all
        // yield the same item.
        QCOMPARE(Items::fromJson(object), Item(1, title, u"C"_s, u"L"_s, 0));
    }

    void readTagAndPractice()
    {
        QCOMPARE(Tags::fromJson(parse(R"({"Id":3,"Title":"Bible","LastChange":"L","ChangedBy":1,"Count":12})")),
                 Tag(3, u"Bible"_s, u"L"_s, 1, 12));
        // The whole number 2 is accepted for the real ease and becomes 2.0. stability and
        // difficulty are missing here and the read still succeeds.
        QCOMPARE(Practices::fromJson(parse(R"({"userId":0,"itemId":7,"grade":0,"interval":0,"repetition":0,)"
                                           R"("ease":2,"lastChange":"L"})"))
                     .schedule().ease,
                 2.0);
        // grade and the members after it are missing. The read throws instead of filling in a
        // schedule.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, Practices::fromJson(parse(R"({"userId":0,"itemId":7})")));
    }

    void integrity_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("withContent");
        QTest::addColumn<QStringList>("failures");
        // The title may have 1 to 100 characters. This row and the next sit on either side of the
        // upper end.
        QTest::newRow("100 characters") << true << QString(100, u'x') << true << QStringList();
        QTest::newRow("101 characters") << true << QString(101, u'x') << true
                                        << QStringList{u"• title: Must at most be 100 characters long."_s};
        QTest::newRow("empty") << true << QString() << true
                               << QStringList{u"• title: Must at least be 1 characters long."_s};
        // The check gathers its failures instead of stopping at the first: the short title and the
        // missing content arrive in one exception, in that order.
        QTest::newRow("insert without content, empty title")
            << true << QString() << false
            << QStringList{u"• title: Must at least be 1 characters long."_s,
                           u"• content: This value was required, but isn't present"_s};
        // An update may leave columns out, while an insert must bring the required ones. The
        // length limit holds for both, as the next row shows.
        QTest::newRow("update of the title only") << false << u"T"_s << false << QStringList();
        QTest::newRow("update with long title")
            << false << QString(101, u'x') << false << QStringList{u"• title: Must at most be 100 characters long."_s};
    }

    void integrity()
    {
        QFETCH(bool, insert);
        QFETCH(QString, title);
        QFETCH(bool, withContent);
        QFETCH(QStringList, failures);
        ColumnValues values{{u"title"_s, title}};
        // An insert needs last_change as well. It is supplied here so that its absence adds no
        // failure to the expected ones.
        if (insert)
            values << ColumnValue{u"last_change"_s, u"L"_s};
        if (withContent)
            values << ColumnValue{u"content"_s, u"C"_s};
        const WriteKind kind = insert ? WriteKind::insert : WriteKind::update;
        try {
            checkIntegrity(Items::info(), values, kind);
            // Reached only when nothing was thrown, which is right just for rows that expect no
            // failure.
            QVERIFY(failures.isEmpty());
        } catch (const InvalidDataException &error) {
            // The first line of the message is a heading, so mid(1) leaves the failure lines. An
            // exception in a row that expects none fails here, as its list is empty.
            QCOMPARE(error.message().split(u'\n').mid(1), failures);
        }
    }

    void unknownColumnIsRefused()
    {
        // Unlike values, column names can't be bound as SQL parameters, so a name that is not one
        // of the table's columns has to be refused.
        QVERIFY_THROWS_EXCEPTION(InvalidDataException,
                                 checkIntegrity(Items::info(), {{u"title = 'x' --"_s, 1}}, WriteKind::update));
    }

    void superMemo2Sequences_data()
    {
        QTest::addColumn<QList<int>>("grades");
        QTest::addColumn<QList<qint64>>("intervals");
        QTest::addColumn<QList<qint64>>("repetitions");
        QTest::addColumn<QList<double>>("eases");
        // Grade 5 adds 0.1 to the ease each time: 2.5, 2.6, 2.7, 2.8. The first two intervals are
        // fixed at 1 and 6; the third is 6 × 2.7 = 16.2, rounded to 16. It uses the ease from
        // before the step, since 6 × 2.8 = 16.8 would give 17.
        QTest::newRow("grade 5 three times") << QList<int>{5, 5, 5} << QList<qint64>{1, 6, 16}
                                             << QList<qint64>{1, 2, 3} << QList<double>{2.6, 2.7, 2.8};
        QTest::newRow("grade 6 three times") << QList<int>{6, 6, 6} << QList<qint64>{1, 6, 17}
                                             << QList<qint64>{1, 2, 3} << QList<double>{2.66, 2.82, 2.98};
        // Grade 1 takes 0.54 off the ease: 2.5, 1.96, 1.42. The next result would be 0.88, and the
        // floor of 1.3 holds it there. The repetition stays 0 and the interval 1.
        QTest::newRow("grade 1 to the floor") << QList<int>{1, 1, 1, 1} << QList<qint64>{1, 1, 1, 1}
                                              << QList<qint64>{0, 0, 0, 0} << QList<double>{1.96, 1.42, 1.3, 1.3};
        // Grade 2 is a lapse: repetition falls to 0 and the interval to 1, but the ease is only
        // lowered, from 2.8 to 2.48. The next two passes run through 1 and 6 again.
        QTest::newRow("lapse after successes")
            << QList<int>{5, 5, 5, 2, 5, 5} << QList<qint64>{1, 6, 16, 1, 1, 6} << QList<qint64>{1, 2, 3, 0, 1, 2}
            << QList<double>{2.6, 2.7, 2.8, 2.48, 2.58, 2.68};
        // Grade 3 still passes: the repetition counts up although the ease drops by 0.14 each
        // time. The third interval is 6 × 2.22 = 13.32, rounded to 13.
        QTest::newRow("grade 3") << QList<int>{3, 3, 3} << QList<qint64>{1, 6, 13} << QList<qint64>{1, 2, 3}
                                 << QList<double>{2.36, 2.22, 2.08};
    }

    void superMemo2Sequences()
    {
        QFETCH(QList<int>, grades);
        QFETCH(QList<qint64>, intervals);
        QFETCH(QList<qint64>, repetitions);
        QFETCH(QList<double>, eases);
        // The default schedule must be that of an item never practised, with ease 2.5 and no
        // repetitions. The first expected row in each sequence builds on it.
        Schedule state;
        for (qsizetype i = 0; i < grades.size(); ++i) {
            // Each result is the input of the next step, so an error carries forward. The step
            // number in the messages tells where it began.
            state = superMemo2(state, grades[i], u"t"_s);
            const QByteArray step = "step " + QByteArray::number(i + 1);
            QVERIFY2(state.grade == grades[i], step);
            QVERIFY2(state.interval == intervals[i], step);
            QVERIFY2(state.repetition == repetitions[i], step);
            // The expected eases are plain decimals, while the computed ones are sums of doubles,
            // hence the tolerance.
            QVERIFY2(qAbs(state.ease - eases[i]) < 1e-9, step + " ease " + QByteArray::number(state.ease));
        }
    }

    void superMemo2Steps()
    {
        // 5 × 2.5 = 12.5 rounds away from zero; the grade and time are the step's.
        QCOMPARE(superMemo2({1, 5, 2, 2.5, u"before"_s}, 4, u"now"_s), (Schedule{4, 13, 3, 2.5, u"now"_s}));
        // Grade 4 leaves the ease exactly as it was.
        QCOMPARE(superMemo2({0, 6, 2, 2.7 + 0.1, {}}, 4, {}).ease, 2.7 + 0.1);
        // Compared without a tolerance: the step must yield the very double that 2.7 + 0.1 gives.
        QCOMPARE(superMemo2({0, 6, 2, 2.7, {}}, 5, {}).ease, 2.7 + 0.1);
    }

    void utcTimeStamp_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("text");
        // 2024-03-05T14:07:09.123 UTC
        const qint64 base = 1709647629123LL * 1000;
        // With no microseconds beyond the millisecond, the text stops at three decimals.
        QTest::newRow("milliseconds only") << base << u"2024-03-05T14:07:09.123Z"_s;
        QTest::newRow("microseconds") << base + 456 << u"2024-03-05T14:07:09.123456Z"_s;
        // The microsecond part is padded to three digits. Without the zeros, 5 µs would give
        // .1235, which is a different time.
        QTest::newRow("leading zeros") << base + 5 << u"2024-03-05T14:07:09.123005Z"_s;
    }

    void utcTimeStamp()
    {
        QFETCH(qint64, micros);
        QFETCH(QString, text);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(::utcTimeStamp(std::chrono::system_clock::time_point(std::chrono::microseconds(micros))), text);
    }

    void scriptureLists()
    {
        const Scripture passage = Scripture::fromLists(u"John 3:16-17"_s, u"KJV"_s, u"John 3"_s, {u"16"_s, u"17"_s},
                                                       {u"For God"_s, u"For God sent"_s});
        // The two lists are packed into single texts, the numbers joined by "," and the verses by
        // "###".
        QCOMPARE(passage.verseNumbers(), u"16,17"_s);
        QCOMPARE(passage.verses(), u"For God###For God sent"_s);
        QCOMPARE(passage.verseNumberList(), (QStringList{u"16"_s, u"17"_s}));
        QCOMPARE(passage.verseList(), (QStringList{u"For God"_s, u"For God sent"_s}));

        // A separator inside an element splits it on reading: one number "1,2" and one verse
        // "a###b" each come back as two.
        const Scripture odd = Scripture::fromLists(u"r"_s, u"v"_s, u"t"_s, {u"1,2"_s}, {u"a###b"_s});
        QCOMPARE(odd.verseNumberList().size(), 2);
        QCOMPARE(odd.verseList().size(), 2);
        // An empty list is packed as an empty text, which splits into one empty string. A reader
        // gets one element, not none.
        QCOMPARE(Scripture::fromLists(u"r"_s, u"v"_s, u"t"_s, {}, {}).verseList(), QStringList{QString()});
    }

    void bibleTag_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("bible");
        QTest::newRow("Bible") << u"Bible"_s << true;
        QTest::newRow("lower case") << u"bible"_s << false;
        QTest::newRow("trailing blank") << u"Bible "_s << false;
    }

    void bibleTag()
    {
        QFETCH(QString, title);
        QFETCH(bool, bible);
        // The title must match exactly: another case or a trailing blank makes it an ordinary tag.
        QCOMPARE(isBibleTag(Tag(1, title, u"L"_s, 0, 0)), bible);
    }
};

QTEST_GUILESS_MAIN(RowsTest)
#include "rows.test.moc"
