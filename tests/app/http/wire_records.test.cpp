// Reading and writing the wire records: the key rule (camelCase, then
// PascalCase; strict types), the fallbacks for absent members, and the
// PascalCase form the application sends.
#include "http/item.with.tags.h"
#include "http/json.decode.h"
#include "http/practice.with.item.with.tags.h"
#include "http/scripture.reference.h"
#include "row.json.h"
#include "services/user.h"

#include <QJsonArray>
#include <QTest>

// Feeds JSON bodies to the fromJson readers of ItemWithTags, PracticeWithItemWithTags,
// ScriptureReference and User, and compares what toJson writes. Bytes go through object() to the
// decoder, then to a record's fromJson; a body that breaks the type rules must end in
// JsonTypeError. Slots ending in _data fill a table, and the slot of the same name runs once per
// row. Written forms are compared as text where member order or escaping counts, then read back.
// The metatype declared here lets a ScriptureReference be a column of such a table.
Q_DECLARE_METATYPE(ScriptureReference)

namespace {

// Server bodies are read through the application's decoder.
QJsonObject object(const QByteArray &json)
{
    // The refusal tests call this inside the checked expression, so a JsonTypeError counts whether
    // the decoder or fromJson throws it.
    return decodeJsonObject(QString::fromUtf8(json));
}

// Holds the same values as pascalItem, and only the case of the keys differs.
// bothCasesReadIntoEqualRows depends on that, so change the two together.
const QByteArray camelItem = R"({"id":3,"title":"Psalm 23","content":"ESV","lastChange":"2024-05-01","changedBy":2})";
const QByteArray pascalItem = R"({"Id":3,"Title":"Psalm 23","Content":"ESV","LastChange":"2024-05-01","ChangedBy":2})";
const QByteArray bibleTag = R"({"id":1,"title":"Bible","lastChange":"2024","changedBy":0,"count":4})";

} // namespace

// Holds no fields and has no init or cleanup, so each slot can run alone or in another order.
class WireRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The title column shows which key won, and the tags column shows that an absent or null list
    // reads as an empty one.
    void itemWithTagsReads_data()
    {
        // Values are streamed into a row in the order the columns are added, and QFETCH finds them
        // by name and exact type, so the expected count must stay an int.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("tags");

        QTest::newRow("camelCase") << "{\"item\":" + camelItem + ",\"tags\":[" + bibleTag + "]}"
                                   << QStringLiteral("Psalm 23") << 1;
        // Only the members inside are PascalCase; the wrapper key is still "item". With no tags
        // key the list is empty, hence 0.
        QTest::newRow("PascalCase members") << "{\"item\":" + pascalItem + "}" << QStringLiteral("Psalm 23") << 0;
        // Without an "item" key the outer object itself is read as the item.
        QTest::newRow("bare item") << camelItem << QStringLiteral("Psalm 23") << 0;
        // A null counts as absent: the title "T" is taken from the outer object, and null tags
        // give an empty list instead of a type error.
        QTest::newRow("null item is the bare item") << QByteArray(R"({"item":null,"id":3,"title":"T","content":"c","lastChange":"","changedBy":0,"tags":null})")
                                                    << QStringLiteral("T") << 0;
        QTest::newRow("null title falls back to Title")
            << QByteArray(R"({"id":3,"title":null,"Title":"Pascal","content":"c","lastChange":"","changedBy":0})")
            << QStringLiteral("Pascal") << 0;
        // Once unescaped the title reads a "id": 7.0, which looks just like a refused member. A
        // search of the raw body for real-valued ids would wrongly refuse it.
        QTest::newRow("a real inside a text is text")
            << QByteArray("{\"id\":3,\"title\":\"a \\\"id\\\": 7.0\",\"content\":\"c\",\"lastChange\":\"\",\"changedBy\":0}")
            << QStringLiteral("a \"id\": 7.0") << 0;
        // An empty string is a present value, so the PascalCase key is not tried. QString()
        // matches it because Qt compares null and empty strings as equal.
        QTest::newRow("empty title wins over Title")
            << QByteArray(R"({"id":3,"title":"","Title":"Pascal","content":"c","lastChange":"","changedBy":0})")
            << QString() << 0;
    }
    void itemWithTagsReads()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(int, tags);
        const ItemWithTags read = ItemWithTags::fromJson(object(json));
        QCOMPARE(read.item.title(), title);
        QCOMPARE(read.tags.size(), tags);
        QCOMPARE(read.scripture, std::nullopt);
        QCOMPARE(read.copyright, std::nullopt);
    }

    void bothCasesReadIntoEqualRows()
    {
        // Compares whole records, so a field that only one spelling manages to fill makes them
        // differ.
        QCOMPARE(ItemWithTags::fromJson(object(camelItem)), ItemWithTags::fromJson(object(pascalItem)));
    }

    void itemWithTagsRefuses_data()
    {
        QTest::addColumn<QByteArray>("json");
        // 7.0 is a whole number in value, but the way it is written decides: an id must have no
        // fraction part.
        QTest::newRow("id written as a real") << QByteArray(R"({"id":7.0,"title":"T","content":"c","lastChange":"","changedBy":0})");
        // 1e0 equals 1 and is still refused. The key is PascalCase here, so the strict rule is
        // also checked on the second key tried.
        QTest::newRow("changedBy with an exponent") << QByteArray(R"({"id":7,"title":"T","content":"c","lastChange":"","ChangedBy":1e0})");
        QTest::newRow("id as text") << QByteArray(R"({"id":"7","title":"T","content":"c","lastChange":"","changedBy":0})");
        QTest::newRow("missing content") << QByteArray(R"({"id":7,"title":"T","lastChange":"","changedBy":0})");
        // Only null or an absent key falls back to the bare item; a value of another type is an
        // error.
        QTest::newRow("item not an object") << QByteArray(R"({"item":[1]})");
        // An empty object is not taken for an empty list, although null is.
        QTest::newRow("tags not an array") << "{\"item\":" + camelItem + ",\"tags\":{}}";
        QTest::newRow("tag not an object") << "{\"item\":" + camelItem + ",\"tags\":[1]}";
    }
    void itemWithTagsRefuses()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, ItemWithTags::fromJson(object(json)));
    }

    void practiceEntryReads()
    {
        // Mixes the cases: the outer keys are camelCase and the practice members PascalCase. Ease
        // is written as the integer 2, which a real-valued field accepts.
        const QByteArray json = R"({"practice":{"UserId":0,"ItemId":3,"Grade":1,"Interval":2,"Repetition":1,"Ease":2,"LastChange":"2024-05-01T00:00:00Z"},"itemWithTags":{"item":)"
            + camelItem + "}}";
        const PracticeWithItemWithTags entry = PracticeWithItemWithTags::fromJson(object(json));
        QCOMPARE(entry.practice.schedule().ease, 2.0);
        QCOMPARE(entry.practice.itemId(), 3);
        QCOMPARE(entry.itemWithTags.item.content(), QStringLiteral("ESV"));
        // The practice part is written in camelCase and the nested item in PascalCase. Ease 2
        // comes out as 2.0, stability and difficulty, absent from the input, as 0.0, and the
        // missing tags as an empty array.
        QCOMPARE(entry.toJson(), QStringLiteral(R"({"practice":{"userId":0,"itemId":3,"grade":1,"interval":2,"repetition":1,)"
                                                R"("ease":2.0,"lastChange":"2024-05-01T00:00:00Z","stability":0.0,"difficulty":0.0},)"
                                                R"("itemWithTags":{"Item":{"Id":3,)"
                                                R"("Title":"Psalm 23","Content":"ESV","LastChange":"2024-05-01","ChangedBy":2,"CreatedBy":0},"Tags":[]}})"));
    }

    // Each row is sound in the one member it has, so the refusal can only come from the absent
    // one.
    void practiceEntryNeedsBothMembers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no itemWithTags") << QByteArray(R"({"practice":{"userId":0,"itemId":3,"grade":1,"interval":2,"repetition":1,"ease":2.5,"lastChange":""}})");
        QTest::newRow("no practice") << "{\"itemWithTags\":" + camelItem + "}";
    }
    void practiceEntryNeedsBothMembers()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, PracticeWithItemWithTags::fromJson(object(json)));
    }

    // Written texts are JSON strings that read back as the same text.
    void textsAreEscaped_data()
    {
        // The title column is the text in memory; the written column is the whole JSON literal,
        // its outer quotes included.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("written");
        QTest::newRow("quotes and backslash") << QStringLiteral("say \"hi\" \\ bye") << QStringLiteral("\"say \\\"hi\\\" \\\\ bye\"");
        QTest::newRow("line breaks and tab") << QStringLiteral("a\nb\r\tc") << QStringLiteral("\"a\\nb\\r\\tc\"");
        QTest::newRow("other control") << QStringLiteral("x\x01y\x1f") << QStringLiteral("\"x\\u0001y\\u001f\"");
        QTest::newRow("beyond ASCII") << QStringLiteral("Psalm \u00e9\u2014\U0001F600") << QStringLiteral("\"Psalm \u00e9\u2014\U0001F600\"");
        // A lone surrogate has no UTF-8 form and would be replaced on the way to bytes. Written as
        // an ASCII escape it survives toUtf8 and reads back unchanged.
        QTest::newRow("lone high surrogate") << QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b") << QStringLiteral("\"a\\ud800b\"");
        QTest::newRow("lone low surrogate at the end") << QStringLiteral("a") + QChar(0xdc00) << QStringLiteral("\"a\\udc00\"");
        // A low surrogate followed by a high one is no pair, so each half is escaped by itself.
        QTest::newRow("pair in the wrong order") << QString(QChar(0xde00)) + QChar(0xd83d) << QStringLiteral("\"\\ude00\\ud83d\"");
    }
    void textsAreEscaped()
    {
        QFETCH(QString, title);
        QFETCH(QString, written);
        const ItemWithTags itemWithTags{Item(1, title, QStringLiteral("C"), QStringLiteral("L"), 0), {}, {}, {}};
        const QString json = itemWithTags.toJson();
        // The key before and the comma after pin down the whole literal, so a stray character at
        // either end fails the check. The comma is there because Content follows Title.
        QVERIFY2(json.contains(QStringLiteral("\"Title\":") + written + QLatin1Char(',')), qPrintable(json));
        QCOMPARE(object(json.toUtf8()).value(QStringLiteral("Item")).toObject().value(QStringLiteral("Title")).toString(), title);
    }

    void sentFormIsPascalCase()
    {
        const ItemWithTags itemWithTags{Item(3, QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("2024"), 2),
                                        {Tag(1, QStringLiteral("Bible"), QStringLiteral("2024"), 0, 4),
                                         Tag(2, QStringLiteral("Poems"), QStringLiteral("2023"), 1, 9)},
                                        ScriptureReference{},
                                        QStringLiteral("notice")};
        // Members in the order of the wire format, each object ending in "CreatedBy".
        const QString json = itemWithTags.toJson();
        // Compared as text because QJsonObject keeps its keys sorted and would hide a change in
        // member order.
        QCOMPARE(json, QStringLiteral(R"({"Item":{"Id":3,"Title":"T","Content":"C","LastChange":"2024","ChangedBy":2,"CreatedBy":0},)"
                                      R"("Tags":[{"Id":1,"Title":"Bible","LastChange":"2024","ChangedBy":0,"Count":4,"CreatedBy":0},)"
                                      R"({"Id":2,"Title":"Poems","LastChange":"2023","ChangedBy":1,"Count":9,"CreatedBy":0}]})"));
        const QJsonObject sent = object(json.toUtf8());
        const QJsonObject item = sent.value(QStringLiteral("Item")).toObject();
        const QJsonArray tags = sent.value(QStringLiteral("Tags")).toArray();
        // Sent forms read back into the same record, without the local parts.
        ItemWithTags local = itemWithTags;
        // The sent form carries neither part, so the expected record must drop them before the
        // comparison.
        local.scripture.reset();
        local.copyright.reset();
        QCOMPARE(ItemWithTags::fromJson(QJsonObject{{QStringLiteral("item"), item}, {QStringLiteral("tags"), tags}}), local);
    }

    void contentIsTheVersesOnceResolved()
    {
        // With no scripture set, content() gives the item's own content, here "KJV".
        ItemWithTags itemWithTags{Item(3, QStringLiteral("John 3:16"), QStringLiteral("KJV"), QStringLiteral(""), 0), {}, {}, {}};
        QCOMPARE(itemWithTags.content(), QStringLiteral("KJV"));
        itemWithTags.scripture = ScriptureReference{{}, {}, {}, {QStringLiteral("16"), QStringLiteral("17")},
                                                    {QStringLiteral("For God"), QStringLiteral("For God sent")}};
        // The verses are joined by one space, "For God" + " " + "For God sent", and the verse
        // numbers do not appear.
        QCOMPARE(itemWithTags.content(), QStringLiteral("For God For God sent"));
    }

    void scriptureReferenceReads_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<ScriptureReference>("expected");
        // The numbers 16 and 17 are stored as the texts "16" and "17", so both spellings of a list
        // give equal records.
        QTest::newRow("verse numbers as numbers")
            << QByteArray(R"({"reference":"John 3:16-17","version":"KJV","title":"John 3","verseNumbers":[16,17],"verses":["For God","For God sent"]})")
            << ScriptureReference{QStringLiteral("John 3:16-17"), QStringLiteral("KJV"), QStringLiteral("John 3"),
                                  {QStringLiteral("16"), QStringLiteral("17")}, {QStringLiteral("For God"), QStringLiteral("For God sent")}};
        // A missing title reads as an empty text, where a missing content makes an item refuse.
        QTest::newRow("PascalCase, no title")
            << QByteArray(R"({"Reference":"Jude 1:2","Version":"WEB","VerseNumbers":["2"],"Verses":["Mercy"]})")
            << ScriptureReference{QStringLiteral("Jude 1:2"), QStringLiteral("WEB"), QString(), {QStringLiteral("2")}, {QStringLiteral("Mercy")}};
        // Unlike the item's strict members, scalars are converted here: 1.5 becomes "1.5". The
        // absent lists read as empty.
        QTest::newRow("any value becomes text")
            << QByteArray(R"({"reference":3,"version":true,"title":1.5})")
            << ScriptureReference{QStringLiteral("3"), QStringLiteral("true"), QStringLiteral("1.5"), {}, {}};
    }
    void scriptureReferenceReads()
    {
        QFETCH(QByteArray, json);
        QFETCH(ScriptureReference, expected);
        const ScriptureReference read = ScriptureReference::fromJson(object(json));
        QCOMPARE(read, expected);
        // Equal records must hash alike, or lookups in a QHash would miss them.
        QCOMPARE(qHash(read), qHash(expected));
        QCOMPARE(ScriptureReference::fromJson(object(read.toJson().toUtf8())), read);
    }

    void scriptureListsMustBeArrays()
    {
        // The conversion to text stops at lists: a single string is not wrapped into a list of
        // one.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, ScriptureReference::fromJson(object(R"({"verses":"For God"})")));
    }

    void userReads_data()
    {
        // For rows that are not valid the name column is never compared.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        QTest::newRow("full") << QByteArray(R"({"id":5,"name":"Ann","email":"a@b.c"})") << true << QStringLiteral("Ann");
        QTest::newRow("no name") << QByteArray(R"({"id":5,"email":"a@b.c"})") << true << QString();
        QTest::newRow("null name") << QByteArray(R"({"id":5,"name":null,"email":"a@b.c"})") << true << QString();
        QTest::newRow("id 5.0") << QByteArray(R"({"id":5.0,"email":"a@b.c"})") << false << QString();
        QTest::newRow("no email") << QByteArray(R"({"id":5})") << false << QString();
        // A name may be absent or null, but one that is present must be a string.
        QTest::newRow("name a number") << QByteArray(R"({"id":5,"name":1,"email":"a@b.c"})") << false << QString();
    }
    void userReads()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QFETCH(QString, name);
        // Refused rows end here, since the plain fromJson call below would throw out of the slot.
        if (!valid) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, User::fromJson(object(json)));
            return;
        }
        const User user = User::fromJson(object(json));
        QCOMPARE(user.id, 5);
        QCOMPARE(user.name, name);
        QCOMPARE(user.email, QStringLiteral("a@b.c"));
    }
};

QTEST_GUILESS_MAIN(WireRecordsTest)
#include "wire_records.test.moc"
