/*
 * Compares the bytes WireJson writes with what QJsonDocument makes of the same value. Strings,
 * numbers and grade events come as table rows; the records test builds its expected objects by
 * hand. viaQt() supplies the expected side, except for the empty list, which is checked against a
 * literal. The comparison is exact, so key order, escaping and number format all have to agree.
 */
#include "wire.json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// Lets a GradeEvent travel through the QTest table, in addColumn and QFETCH; it has to stand at
// global scope ahead of both.
Q_DECLARE_METATYPE(GradeEvent)

// The answers are written without QJsonDocument; they must read, and even
// be byte for byte, what QJsonDocument makes of the same records.
class WireJsonTest : public QObject
{
    Q_OBJECT

private:
    static QByteArray viaQt(const QJsonValue &value)
    {
        // A document holds an array or an object: strip the array around it.
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        // Compact output has no spaces or final newline, so dropping one byte at each end is
        // enough: [2.5] gives 2.5.
        return array.mid(1, array.size() - 2);
    }

private Q_SLOTS:
    void stringsAreEscapedAsQtDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << QStringLiteral("John 3:16");
        QTest::newRow("quotes and backslash") << QStringLiteral("say \"hi\" \\ bye / end");
        QTest::newRow("short escapes") << QStringLiteral("\b\f\n\r\t");
        // The length is passed because of the embedded NUL, where fromUtf16 would otherwise stop
        // and lose the x.
        QTest::newRow("other controls") << QString::fromUtf16(u"\x01\x1f\x7f\x00x", 5);
        QTest::newRow("two-byte") << QStringLiteral("Génesis ñ ß");
        QTest::newRow("three-byte") << QString::fromUtf16(u"€ \u2028 \ufeff \uffff");
        QTest::newRow("four-byte") << QString::fromUtf16(u"praise 😀 𝄞");
        // Split in two literals, or the b would be read as another hex digit of the escape.
        QTest::newRow("lone high surrogate") << QString::fromUtf16(u"a\xd83d" "b");
        QTest::newRow("lone low surrogate") << QString::fromUtf16(u"a\xde00");
        QTest::newRow("high surrogate at the end") << QString::fromUtf16(u"end\xd83d");
    }

    void stringsAreEscapedAsQtDoes()
    {
        QFETCH(QString, text);
        QByteArray written;
        WireJson::writeString(written, text);
        QCOMPARE(written, viaQt(text));
    }

    void numbersAreWrittenAsQtDoes_data()
    {
        QTest::addColumn<double>("number");
        // %g keeps six digits, so the row of 0.1 + 0.2 is named 0.3 although the value tested is
        // 0.30000000000000004.
        for (const double number : {2.5, 1.3, 1.96, 3.0, 0.1 + 0.2, 123456789.125, 1e21, 2.5e-7, -0.0})
            QTest::addRow("%g", number) << number;
    }

    void numbersAreWrittenAsQtDoes()
    {
        QFETCH(double, number);
        QByteArray written;
        WireJson::writeNumber(written, number);
        QCOMPARE(written, viaQt(number));
    }

    void recordsAsQtWritesThem()
    {
        const Tag tag{7, QStringLiteral("Faith \"deep\""), QStringLiteral("2024-01-02T03:04:05.678Z"), 3, 12};
        Item item{42, QStringLiteral("Psalms 23"), QStringLiteral("KJV"), QStringLiteral("2024-02-03T04:05:06Z"), 3};
        item.setCreatedBy(9);
        const PracticeWithItem entry{
            {5, 42, {4, 6, 2, 2.36, QStringLiteral("2024-03-05T14:07:09.123456Z"), 7.31530068, 2.11810397}},
            {item, {tag, tag}}};
        const User user{5, QStringLiteral("Ann"), QStringLiteral("ann@example.org")};

        // The order written here does not matter, as QJsonObject sorts its keys: the tag comes out
        // as changedBy, count, id, lastChange, title, and WireJson has to write them in that
        // order.
        const QJsonObject tagObject{{"id", 7}, {"title", tag.title()}, {"lastChange", tag.lastChange()},
                                    {"changedBy", 3}, {"count", 12}};
        const QJsonObject itemObject{{"id", 42}, {"title", item.title()}, {"content", item.content()},
                                     {"lastChange", item.lastChange()}, {"changedBy", 3}, {"createdBy", 9}};
        // due is not among the values given to the practice: it is the day of lastChange plus the
        // interval, 2024-03-05 and 6 days giving 2024-03-11.
        const QJsonObject entryObject{
            {"practice", QJsonObject{{"userId", 5}, {"itemId", 42}, {"grade", 4}, {"interval", 6}, {"repetition", 2},
                                     {"ease", 2.36}, {"lastChange", entry.practice.schedule().lastChange},
                                     {"stability", 7.31530068}, {"difficulty", 2.11810397}, {"due", "2024-03-11"}}},
            {"itemWithTags", QJsonObject{{"item", itemObject}, {"tags", QJsonArray{tagObject, tagObject}}}}};
        const QJsonObject userObject{{"id", 5}, {"name", "Ann"}, {"email", "ann@example.org"}};

        QCOMPARE(WireJson::toJson(tag), viaQt(tagObject));
        QCOMPARE(WireJson::toJson(user), viaQt(userObject));
        QCOMPARE(WireJson::toJsonArray(QList<PracticeWithItem>{entry, entry}), viaQt(QJsonArray{entryObject, entryObject}));
        QCOMPARE(WireJson::toJsonArray(QList<Tag>()), QByteArray("[]"));
    }

    void gradeEventsAsQtWritesThem_data()
    {
        QTest::addColumn<GradeEvent>("event");
        // Sets no recall, rating or detail. The other rows start as copies, so they differ from it
        // just in those fields.
        const GradeEvent study{QStringLiteral("6f1c2d3e-4a5b-4c6d-8e7f-000000000001"), 42, 3,
                               QStringLiteral("2026-03-01T08:00:00.000Z")};
        QTest::newRow("study") << study;
        GradeEvent typed = study;
        typed.recall = 0.875;
        typed.detail = {8, 7, std::nullopt, true};
        QTest::newRow("typed from first letters") << typed;
        GradeEvent rated = study;
        rated.rating = 4;
        rated.recall = 1;
        rated.detail.corrections = 0;
        QTest::newRow("rated, no mistakes") << rated;
    }

    void gradeEventsAsQtWritesThem()
    {
        QFETCH(GradeEvent, event);
        // The expected text comes from the event's own toJson(), so a field added there has to be
        // added to WireJson too.
        QCOMPARE(WireJson::toJson(event), viaQt(event.toJson()));
        QCOMPARE(WireJson::toJson(event.detail), viaQt(event.detail.toJson()));
    }
};

QTEST_GUILESS_MAIN(WireJsonTest)
#include "tst_wire_json.moc"
